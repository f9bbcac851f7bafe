/*
 * Takes a tap from startTouch straight to Ended in one call.
 */
#include "ui/TapGestureRecognizer.h"

namespace qvb::ui {

bool TapGestureRecognizer::testTap(Point location) {
  if (!startTouch(location)) return false;
  setState(GestureState::Ended);
  return true;
}

}  // namespace qvb::ui
