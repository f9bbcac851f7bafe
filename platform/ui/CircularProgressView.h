#pragma once
// A ring that fills clockwise with progress from 0 to 1: its line, the
// border around it and whether a touch fills it.

#include <algorithm>
#include <cmath>

#include "ui/View.h"

namespace qvb::ui {

class CircularProgressView : public View {
 public:
  using View::View;
  std::string className() const override { return "CircularProgressView"; }

  double progress() const { return progress_; }
  // Clamped to 0..1; NaN leaves it as it was.
  void setProgress(double p) {
    if (!std::isnan(p)) progress_ = std::clamp(p, 0.0, 1.0);
  }
  double lineWidth() const { return lineWidth_; }
  void setLineWidth(double w) { lineWidth_ = w; }
  double borderWidth() const { return borderWidth_; }
  void setBorderWidth(double w) { borderWidth_ = w; }
  bool fillOnTouch() const { return fillOnTouch_; }
  void setFillOnTouch(bool f) { fillOnTouch_ = f; }
  const Color& borderColor() const { return borderColor_; }
  void setBorderColor(Color c) { borderColor_ = c; }
  const Color& tintColor() const { return tint_; }
  void setTintColor(Color c) { tint_ = c; }

 private:
  double progress_ = 0;
  double lineWidth_ = 1;
  double borderWidth_ = 1;
  bool fillOnTouch_ = true;
  Color borderColor_ = Color::black();
  Color tint_ = Color::rgb255(0, 122, 255);
};

}  // namespace qvb::ui
