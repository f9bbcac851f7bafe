/*
 * Steps a long press by hand through Began, Changed and Ended, refusing a move or an end unless a
 * press is already under way.
 */
#include "ui/LongPressGestureRecognizer.h"

namespace qvb::ui {

bool LongPressGestureRecognizer::testBegin(Point location) {
  if (!startTouch(location)) return false;
  setState(GestureState::Began);
  return true;
}

bool LongPressGestureRecognizer::testMove(Point location) {
  if (!underWay()) return false;
  location_ = location;
  setState(GestureState::Changed);
  return true;
}

bool LongPressGestureRecognizer::testEnd() {
  if (!underWay()) return false;
  setState(GestureState::Ended);
  return true;
}

}  // namespace qvb::ui
