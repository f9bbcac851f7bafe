#pragma once
// A progress bar: a value from 0 to 1 and its two colours.

#include <algorithm>
#include <cmath>

#include "ui/View.h"

namespace qvb::ui {

class ProgressView : public View {
 public:
  using View::View;
  std::string className() const override { return "UIProgressView"; }

  double progress() const { return progress_; }
  // Clamped to 0..1; an animated change still lands at once.
  void setProgress(double p, bool animated = false) {
    if (!std::isnan(p)) progress_ = std::clamp(p, 0.0, 1.0);
  }
  const Color& progressTintColor() const { return tint_; }
  void setProgressTintColor(Color c) { tint_ = c; }
  const Color& trackTintColor() const { return track_; }
  void setTrackTintColor(Color c) { track_ = c; }

 private:
  double progress_ = 0;
  Color tint_ = Color::rgb255(0, 122, 255);
  Color track_ = Color::clear();
};

}  // namespace qvb::ui
