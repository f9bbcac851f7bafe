/*
 * Keeps a pan's movement in root coordinates beside a correction, and converts their sum to the
 * asking view's coordinates, while the test calls drive the gesture from state to state.
 */
#include "ui/PanGestureRecognizer.h"

namespace qvb::ui {

Point PanGestureRecognizer::translationInView(const View* view) const {
  return vectorInView({raw_.x + adjust_.x, raw_.y + adjust_.y}, view);
}

void PanGestureRecognizer::setTranslation(Point translation, const View* view) {
  Point r = rootVectorFrom(translation, view);
  // The finger's own movement stays untouched and the correction makes up the difference. Set to 0
  // at a raw 30, it becomes -30, so a later raw 50 reads as 20.
  adjust_ = {r.x - raw_.x, r.y - raw_.y};
}

Point PanGestureRecognizer::velocityInView(const View* view) const { return vectorInView(velocity_, view); }

bool PanGestureRecognizer::testBegin(Point location, Point translation, Point velocity) {
  // A correction left by an earlier pan would shift this one's translation.
  adjust_ = {};
  raw_ = translation;
  velocity_ = velocity;
  if (!startTouch(location)) return false;
  location_ = {location.x + translation.x, location.y + translation.y};
  setState(GestureState::Began);
  return true;
}

void PanGestureRecognizer::move(Point translation, Point velocity) {
  raw_ = translation;
  velocity_ = velocity;
  location_ = {startLocation_.x + translation.x, startLocation_.y + translation.y};
}

bool PanGestureRecognizer::testChange(Point translation, Point velocity) {
  if (!underWay()) return false;
  move(translation, velocity);
  setState(GestureState::Changed);
  return true;
}

bool PanGestureRecognizer::testEnd(Point translation, Point velocity) {
  if (!underWay()) return false;
  move(translation, velocity);
  setState(GestureState::Ended);
  return true;
}

}  // namespace qvb::ui
