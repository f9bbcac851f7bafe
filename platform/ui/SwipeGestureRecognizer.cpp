/*
 * Simulates a swipe, testing the direction mask before startTouch, so a direction outside it
 * starts no touch.
 */
#include "ui/SwipeGestureRecognizer.h"

namespace qvb::ui {

bool SwipeGestureRecognizer::testSwipe(Point location, SwipeDirection direction) {
  if (!(direction_ & static_cast<unsigned>(direction))) return false;
  if (!startTouch(location)) return false;
  setState(GestureState::Ended);
  return true;
}

}  // namespace qvb::ui
