#pragma once
// The side menu shown in the root container's drawer. The container and its
// drawer hook move the menu's content view and tell it the drawer style and
// width; the menu rows come later.

#include <memory>
#include <string>

#include "ui/View.h"
#include "ui/ViewController.h"

namespace qvb {

class LeftViewController : public ui::ViewController {
 public:
  LeftViewController();
  ~LeftViewController() override;

  std::string className() const override { return "LeftViewController"; }

  // The menu's content view, shifted and scaled by the drawer hook. Loads the
  // view when needed.
  const ui::ViewPtr& contentView();
  // The content view's x (the hook passes its offset).
  void setContentViewX(double x);
  double contentViewX() const { return contentViewX_; }
  // 1: overlay style (the drawer slides in above the content); 0: push style.
  void setStyle(long style);
  long style() const { return style_; }
  // The width of the menu's content, whole points.
  void setContenViewWidth(long width);
  long contenViewWidth() const { return contenViewWidth_; }

  void viewDidLoad() override;

 private:
  void layoutContentView();

  ui::ViewPtr contentView_;
  double contentViewX_ = 0;
  long style_ = 0;
  long contenViewWidth_ = 0;
};

}  // namespace qvb
