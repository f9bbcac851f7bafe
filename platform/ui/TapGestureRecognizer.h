#pragma once
// A tap: recognised at once (state Ended) when the begin checks pass.

#include "ui/GestureRecognizer.h"

namespace qvb::ui {

class TapGestureRecognizer : public GestureRecognizer {
 public:
  using GestureRecognizer::GestureRecognizer;
  std::string className() const override { return "UITapGestureRecognizer"; }

  int numberOfTapsRequired() const { return taps_; }
  void setNumberOfTapsRequired(int n) { taps_ = n < 1 ? 1 : n; }

  // A tap at a root point; true when it was recognised and the targets ran.
  bool testTap(Point location);

 private:
  int taps_ = 1;
};

}  // namespace qvb::ui
