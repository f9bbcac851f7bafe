#pragma once
// The navigation bar view of a web page. While `canTouch` is off, a touch on
// the bar's own empty area passes through to the views below it (a fully
// see-through bar over the page); a touch on one of its buttons still goes
// to that button.

#include <string>

#include "ui/View.h"

namespace qvb {

class CustomNavBar : public ui::View {
 public:
  CustomNavBar() = default;
  explicit CustomNavBar(ui::Rect frame) : ui::View(frame) {}
  std::string className() const override { return "CustomNavBar"; }

  bool canTouch() const { return canTouch_; }
  void setCanTouch(bool canTouch) { canTouch_ = canTouch; }

  ui::View* hitTest(ui::Point point) override;

 private:
  // On as the scene loads it.
  bool canTouch_ = true;
};

}  // namespace qvb
