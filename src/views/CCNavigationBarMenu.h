#pragma once
// A small pop-over menu meant to hang below a navigation-bar button: a white
// pointer triangle above a table of rows (picture and title), over a lightly
// dimmed screen; the chosen row goes to a block. Main thread.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/Color.h"
#include "ui/Font.h"
#include "ui/Image.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/TableView.h"

namespace qvb {

struct CCNavigationBarMenuItem {
  CCNavigationBarMenuItem(ui::ImagePtr image, std::string title)
      : image(std::move(image)), title(std::move(title)) {}
  static std::shared_ptr<CCNavigationBarMenuItem> navigationBarMenuItemWithImage(ui::ImagePtr image,
                                                                                 std::string title) {
    return std::make_shared<CCNavigationBarMenuItem>(std::move(image), std::move(title));
  }
  ui::ImagePtr image;
  std::string title;
  ui::Color titleColor{1, 0, 0, 1};
  ui::Font titleFont = ui::Font::systemFont(13);
};

using CCNavigationBarMenuItemPtr = std::shared_ptr<CCNavigationBarMenuItem>;

class CCNavigationBarMenuTableViewCell : public ui::TableViewCell {
 public:
  static constexpr const char* kReuseIdentifier = "CCNavigationBarMenuTableViewCell";
  explicit CCNavigationBarMenuTableViewCell(std::string reuseIdentifier = kReuseIdentifier);
  std::string className() const override { return "CCNavigationBarMenuTableViewCell"; }

  ui::ImageView& itemImageView() { return *itemImageView_; }
  ui::Label& itemTitleLabel() { return *itemTitleLabel_; }
  // Shows the item's image, title, title font and colour.
  void setModel(const CCNavigationBarMenuItem& item);

  void layoutSubviews() override;

 private:
  std::shared_ptr<ui::ImageView> itemImageView_;
  std::shared_ptr<ui::Label> itemTitleLabel_;
};

class CCNavigationBarMenu : public ui::TableViewDataSource,
                            public ui::TableViewDelegate,
                            public std::enable_shared_from_this<CCNavigationBarMenu> {
 public:
  using SelectBlock = std::function<void(CCNavigationBarMenu& menu, const CCNavigationBarMenuItemPtr& item)>;
  static constexpr double kDefaultRowHeight = 60;

  // The menu with its top-left corner at `origin` (screen points), `width`
  // wide, no rows yet; not shown.
  static std::shared_ptr<CCNavigationBarMenu> initWithOrigin(ui::Point origin, double width);

  ui::Point origin() const { return origin_; }
  double width() const { return width_; }
  const std::vector<CCNavigationBarMenuItemPtr>& items() const { return items_; }
  // Both reload the table and size it and the content view again.
  void setItems(std::vector<CCNavigationBarMenuItemPtr> items);
  double rowHeight() const { return rowHeight_; }
  void setRowHeight(double height);
  const ui::Color& separatorColor() const { return separatorColor_; }
  void setSeparatorColor(const ui::Color& color);
  const ui::Rect& triangleFrame() const { return triangleFrame_; }
  void setDidSelectMenuItem(SelectBlock block) { didSelectMenuItem_ = std::move(block); }

  const ui::ViewPtr& maskView() const { return maskView_; }
  const ui::ViewPtr& contentView() const { return contentView_; }
  const ui::ViewPtr& triangleView() const { return triangleView_; }
  const std::shared_ptr<ui::TableView>& tableView() const { return tableView_; }

  // Adds the dimming and the menu to the key window, fading in over 0.35 s.
  void show();
  // Fades both out over 0.15 s, then takes them off the window.
  void dismiss();

  std::int64_t tableViewNumberOfRowsInSection(ui::TableView& tableView, std::int64_t section) override;
  ui::TableViewCellPtr tableViewCellForRowAtIndexPath(ui::TableView& tableView,
                                                      const ui::IndexPath& indexPath) override;
  double tableViewHeightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
  void tableViewWillDisplayCell(ui::TableView& tableView, ui::TableViewCell& cell,
                                const ui::IndexPath& indexPath) override;
  void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

  CCNavigationBarMenu(ui::Point origin, double width);

 private:
  void build();
  void resize();

  ui::Point origin_;
  double width_;
  std::vector<CCNavigationBarMenuItemPtr> items_;
  double rowHeight_ = kDefaultRowHeight;
  ui::Color separatorColor_{1, 1, 0, 1};
  ui::Rect triangleFrame_;
  SelectBlock didSelectMenuItem_;
  ui::ViewPtr maskView_;
  ui::ViewPtr contentView_;
  ui::ViewPtr triangleView_;
  std::shared_ptr<ui::TableView> tableView_;
};

}  // namespace qvb
