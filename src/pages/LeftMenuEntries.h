#pragma once
// The side menu's entries, one per object of the configuration's
// "leftMenu" list (anything else in the list is skipped), and the row that
// shows one.

#include <string>
#include <vector>

#include "foundation/Value.h"
#include "ui/Color.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/TableView.h"

namespace qvb {

struct sidemenuBtn {
  std::string txt;
  std::string ico;
  std::string url;
  // The text's point size; 0 uses the headline style.
  int titleFont = 0;
  std::string menuType;
  std::string leftStyle;
  // "menuRightImageNull": none.
  std::string menuRightImage = "menuRightImageNull";
  std::string menuTextAlignment = "left";
  ui::Color menuLineColor = ui::Color::clear();

  static sidemenuBtn from(const fnd::Value& dic);
  // The entries of a "leftMenu" value; none when it is not a list.
  static std::vector<sidemenuBtn> list(const fnd::Value* leftMenu);
};

class LeftViewCell : public ui::TableViewCell {
 public:
  explicit LeftViewCell(const std::string& reuseIdentifier);
  std::string className() const override { return "LeftViewCell"; }

  static constexpr double kTitleLeft = 12;

  // Lays the row out from `entry` alone, so a reused cell keeps nothing of
  // its last entry. Right images only from system version 13 on.
  void setEntry(const sidemenuBtn& entry, const ui::Color& textColor, int systemMajorVersion);

  const std::shared_ptr<ui::ImageView>& myImageView() const { return myImageView_; }
  const std::shared_ptr<ui::Label>& nameLabel() const { return nameLabel_; }
  const std::shared_ptr<ui::ImageView>& rightImageView() const { return rightImageView_; }
  const ui::ViewPtr& lineView() const { return lineView_; }
  // The label's leading constant: kTitleLeft beside an icon, -24 without.
  double titleLeft() const { return titleLeft_; }
  // The colour the right image is drawn in.
  const ui::Color& rightImageTint() const { return rightImageTint_; }

  void layoutSubviews() override;

 private:
  std::shared_ptr<ui::ImageView> myImageView_;
  std::shared_ptr<ui::Label> nameLabel_;
  std::shared_ptr<ui::ImageView> rightImageView_;
  ui::ViewPtr lineView_;
  double titleLeft_ = kTitleLeft;
  ui::Color rightImageTint_ = ui::Color::clear();
};

// A title row of the menu: a picture, a name and a right image. No menu
// shows one today; the picture is rounded as the top header's icon is.
class LetfViewTitleCell : public ui::TableViewCell {
 public:
  explicit LetfViewTitleCell(const std::string& reuseIdentifier);
  std::string className() const override { return "LetfViewTitleCell"; }

  const std::shared_ptr<ui::ImageView>& titleImageView() const { return titleImageView_; }
  const std::shared_ptr<ui::Label>& nameLabel() const { return nameLabel_; }
  const std::shared_ptr<ui::ImageView>& rightImageView() const { return rightImageView_; }
  // The picture's left inset.
  double leftCon = 20;

  void layoutSubviews() override;

 private:
  std::shared_ptr<ui::ImageView> titleImageView_;
  std::shared_ptr<ui::Label> nameLabel_;
  std::shared_ptr<ui::ImageView> rightImageView_;
};

}  // namespace qvb
