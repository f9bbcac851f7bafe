#pragma once
// A long press: Began once held, Changed as the finger moves, Ended at release.

#include "ui/GestureRecognizer.h"

namespace qvb::ui {

class LongPressGestureRecognizer : public GestureRecognizer {
 public:
  using GestureRecognizer::GestureRecognizer;
  std::string className() const override { return "UILongPressGestureRecognizer"; }

  double minimumPressDuration() const { return minimum_; }
  void setMinimumPressDuration(double s) { minimum_ = s; }

  // The press has been held for the minimum duration at a root point.
  bool testBegin(Point location);
  bool testMove(Point location);
  bool testEnd();

 private:
  double minimum_ = 0.5;
};

}  // namespace qvb::ui
