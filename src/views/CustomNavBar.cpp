/*
 * Drops a hit on the bar itself while canTouch_ is off; subview hits stand.
 */
#include "views/CustomNavBar.h"

namespace qvb {

ui::View* CustomNavBar::hitTest(ui::Point point) {
  ui::View* hit = ui::View::hitTest(point);
  if (hit == this && !canTouch_) return nullptr;
  return hit;
}

}  // namespace qvb
