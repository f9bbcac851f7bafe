#pragma once
// The About page: the app's icon, its display name and version, and the
// configured build text under a bar coloured like the app's navigation bar.
// Page function "2" pushes it; the side menu presents it full screen. Its
// back button dismisses a presented page and pops a pushed one; the bar's
// height and the back button's inset follow the status bar's orientation.
// Main thread.

#include <memory>
#include <string>

#include "foundation/NotificationCenter.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/LayoutConstraint.h"
#include "ui/ViewController.h"

namespace qvb {

class AboutViewController : public ui::ViewController {
 public:
  AboutViewController();
  ~AboutViewController() override;
  std::string className() const override { return "AboutViewController"; }

  // The nib's outlets, laid out in code.
  const std::shared_ptr<ui::View>& navView() const { return navView_; }
  const std::shared_ptr<ui::Label>& titleLabel() const { return titleLabel_; }
  const std::shared_ptr<ui::Button>& backBtn() const { return backBtn_; }
  const std::shared_ptr<ui::Label>& appNameLabel() const { return appNameLabel_; }
  const std::shared_ptr<ui::ImageView>& appIcon() const { return appIcon_; }
  const std::shared_ptr<ui::Label>& buildLabel() const { return buildLabel_; }
  ui::LayoutConstraint& navBarH() { return navBarH_; }
  ui::LayoutConstraint& leftBtnL() { return leftBtnL_; }

  void viewDidLoad() override;
  void viewDidLayoutSubviews() override;

  // The back button's action.
  void back();
  // Leaves the page: dismissed when it is not on a stack of two or more,
  // popped when it is the top of one.
  void did();
  void statusBarOrientationChange();

 private:
  std::shared_ptr<ui::View> navView_;
  std::shared_ptr<ui::Label> titleLabel_;
  std::shared_ptr<ui::Button> backBtn_;
  std::shared_ptr<ui::Label> appNameLabel_;
  std::shared_ptr<ui::ImageView> appIcon_;
  std::shared_ptr<ui::Label> buildLabel_;
  // The nib's constants: a 64-point bar, the back button at the bar's edge.
  ui::LayoutConstraint navBarH_{64, "navBarH"};
  ui::LayoutConstraint leftBtnL_{0, "leftBtnL"};
  fnd::NotificationCenter* notifications_ = nullptr;
  fnd::NotificationCenter::Token token_ = 0;
};

}  // namespace qvb
