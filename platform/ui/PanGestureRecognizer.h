#pragma once
// A pan: Began at the touch, Changed with each move, Ended or Cancelled at
// release. Translations and velocities are given in root coordinates and read
// back in any view's coordinates (a scaled view sees them scaled).

#include "ui/GestureRecognizer.h"

namespace qvb::ui {

class PanGestureRecognizer : public GestureRecognizer {
 public:
  using GestureRecognizer::GestureRecognizer;
  std::string className() const override { return "UIPanGestureRecognizer"; }

  Point translationInView(const View* view) const;
  void setTranslation(Point translation, const View* view);
  Point velocityInView(const View* view) const;

  int maximumNumberOfTouches() const { return maxTouches_; }
  void setMaximumNumberOfTouches(int n) { maxTouches_ = n; }

  // A pan begins once the finger has moved: the delegate, asked whether it
  // should begin, already sees that first translation and velocity.
  // Each returns false when the gesture is not (or no longer) under way.
  bool testBegin(Point location, Point translation = {}, Point velocity = {});
  bool testChange(Point translation, Point velocity = {});
  bool testEnd(Point translation, Point velocity = {});

 private:
  void move(Point translation, Point velocity);

  Point raw_;
  Point adjust_;
  Point velocity_;
  int maxTouches_ = 1 << 30;
};

}  // namespace qvb::ui
