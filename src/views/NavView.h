#pragma once
// The navigation bar of the native pages: a title below the status-bar
// allowance and two 20-point image buttons whose taps go to the delegate.
// The page sizes the bar and sets its colours and images. Main thread.

#include <memory>
#include <optional>
#include <string>

#include "ui/Button.h"
#include "ui/Image.h"
#include "ui/Label.h"
#include "ui/View.h"

namespace qvb {

class NavViewDelegate {
 public:
  virtual ~NavViewDelegate() = default;
  virtual void leftBtnAction() {}
  virtual void rightBtnAction() {}
};

class NavView : public ui::View {
 public:
  // The application delegate's design scale factors.
  NavView(double scaleW, double scaleH);
  std::string className() const override { return "NavView"; }

  ui::Label& titleLabel() { return *titleLabel_; }
  ui::Button& leftButton() { return *leftButton_; }
  ui::Button& rightButton() { return *rightButton_; }

  void setTitle(std::string title) { titleLabel_->setText(std::move(title)); }
  // None leaves the colour as it is.
  void setTitleColor(std::optional<ui::Color> color);
  void setLeftBtnImage(ui::ImagePtr image) { leftButton_->setImage(std::move(image)); }
  void setRightBtnImage(ui::ImagePtr image) { rightButton_->setImage(std::move(image)); }
  // Held weakly; a tap without one does nothing.
  void setDelegate(std::weak_ptr<NavViewDelegate> delegate) { delegate_ = std::move(delegate); }

  // The status-bar allowance: sH(44) on a notched screen, else sH(20).
  double top() const;
  // Also traces the bar as a person sees it ("native bar title=… hidden=…")
  // whenever that changed.
  void layoutSubviews() override;

 private:
  double scaleW_, scaleH_;
  std::shared_ptr<ui::Label> titleLabel_;
  std::shared_ptr<ui::Button> leftButton_;
  std::shared_ptr<ui::Button> rightButton_;
  std::weak_ptr<NavViewDelegate> delegate_;
  // The last bar traced, so a layout that changes nothing traces nothing.
  std::string traced_;
};

}  // namespace qvb
