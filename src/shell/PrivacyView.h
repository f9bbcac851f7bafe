#pragma once
// The privacy statement card: a title, the statement with two clause links,
// an agree and a refuse button. The card only builds itself and reports
// taps; the root container decides what they do. Main thread only.

#include <memory>
#include <string>

#include "ui/Button.h"
#include "ui/Label.h"
#include "ui/TextView.h"
#include "ui/View.h"

namespace qvb {

class PrivacyView;

class PrivacyViewDelegate {
 public:
  virtual ~PrivacyViewDelegate() = default;
  virtual void didSelectLeftBtn(ui::Button&) {}
  virtual void didSelectRightBtn(ui::Button&) {}
  virtual void didSelectLeftUrl() {}
  virtual void didSelectRightUrl() {}
};

class PrivacyView : public ui::View, public ui::TextViewDelegate {
 public:
  // The link values of the two clauses.
  static constexpr const char* kLeftLink = "2";
  static constexpr const char* kRightLink = "3";
  // The text's least height: a few lines of the statement, scrolled where
  // the screen leaves less room.
  static constexpr double kLeastTextHeight = 60;

  // Builds the card for the frame's width; the height follows the content.
  static std::shared_ptr<PrivacyView> make(ui::Rect frame);
  explicit PrivacyView(ui::Rect frame) : View(frame) {}

  std::weak_ptr<PrivacyViewDelegate> delegate;
  std::shared_ptr<ui::TextView> myContentView;

  const std::shared_ptr<ui::Label>& titleLabel() const { return title_; }
  const std::shared_ptr<ui::Button>& sureButton() const { return sure_; }
  const std::shared_ptr<ui::Button>& refuseButton() const { return refuse_; }

  // The statement text as shown: "\t", "\n" (two characters each) and "[n]"
  // become a tab, a line break and a line break.
  static std::string displayText(std::string_view content);

  // Text view delegate: links only tell the delegate; no editing.
  bool shouldInteractWithURL(ui::TextView&, const std::string& url) override;
  bool shouldBeginEditing(ui::TextView&) override { return false; }

 private:
  void creatView(double width);
  void textViewDidChange();
  void agreementSetupHanle();

  std::shared_ptr<ui::Label> title_;
  std::shared_ptr<ui::Button> sure_;
  std::shared_ptr<ui::Button> refuse_;
};

}  // namespace qvb
