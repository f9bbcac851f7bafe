#pragma once
// A swipe: recognised at once (state Ended) when the finger moves in one of
// the allowed directions and the begin checks pass.

#include "ui/GestureRecognizer.h"

namespace qvb::ui {

enum class SwipeDirection : unsigned { Right = 1, Left = 2, Up = 4, Down = 8 };

class SwipeGestureRecognizer : public GestureRecognizer {
 public:
  using GestureRecognizer::GestureRecognizer;
  std::string className() const override { return "UISwipeGestureRecognizer"; }

  // A mask of SwipeDirection values; right by default.
  unsigned direction() const { return direction_; }
  void setDirection(SwipeDirection d) { direction_ = static_cast<unsigned>(d); }
  void setDirectionMask(unsigned mask) { direction_ = mask; }

  // A swipe from a root point; true when it was recognised and the targets ran.
  bool testSwipe(Point location, SwipeDirection direction);

 private:
  unsigned direction_ = static_cast<unsigned>(SwipeDirection::Right);
};

}  // namespace qvb::ui
