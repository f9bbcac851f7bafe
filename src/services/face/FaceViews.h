#pragma once
// The small views of the face screens' frame: the guide circle, the wave
// under it, the "请正对手机" badge, and the image helpers. Main thread.

#include <memory>
#include <string>
#include <vector>

#include "foundation/Timer.h"
#include "ui/Color.h"
#include "ui/Geometry.h"
#include "ui/Image.h"
#include "ui/View.h"

namespace qvb {

// The face screens' orange.
inline ui::Color faceOrange() { return ui::Color::rgb255(246, 166, 35); }

// The guide circle: solid orange when the face meets the conditions, else
// white under an orange dash.
class CircleView : public ui::View {
 public:
  struct Stroke {
    ui::Color color;
    // Dash lengths on and off; empty for a solid line.
    std::vector<double> dash;
  };
  ui::Rect circleRect;
  bool conditionStatusFit() const { return fit_; }
  // Redraws only when the value changes.
  void setConditionStatusFit(bool fit);
  // What the last drawing stroked, in order (line width 4, radius half the
  // circle's width minus 1).
  void drawRect();
  const std::vector<Stroke>& strokes() const { return strokes_; }
  int drawCount() const { return draws_; }

 private:
  bool fit_ = false;
  std::vector<Stroke> strokes_;
  int draws_ = 0;
};

// The wave: two paths moved each display frame while animating.
class AIPWaterView : public ui::View {
 public:
  double offset = 0, speed = 3, waveWidth = 0, waveHeight = 10, h = 20;
  explicit AIPWaterView(const ui::Rect& frame);
  ~AIPWaterView() override { stopAnimation(); }
  void startAnimation();
  void stopAnimation();
  bool isAnimating() const { return displayLink_ != nullptr; }
  // One display frame: advances the offset and rebuilds both paths.
  void doAnimation();
  // The outlines of the two layers (white at alpha 0.5 and 0.6).
  const std::vector<ui::Point>& firstPath() const { return path1_; }
  const std::vector<ui::Point>& secondPath() const { return path2_; }

 private:
  std::shared_ptr<fnd::Timer> displayLink_;
  std::vector<ui::Point> path1_, path2_;
};

// The badge asking the user to face the phone.
class RemindView : public ui::View {
 public:
  explicit RemindView(const ui::Rect& frame);
};

class ImageUtils {
 public:
  ImageUtils() = delete;
  // A picture of the face library's resources; null when missing.
  static ui::ImagePtr getImageResourceForName(const std::string& name);
  // From an image's space into a view it fills aspect-fill.
  static ui::Point convertPointFrom(ui::Point point, ui::Size imageSize, ui::Size detectSize);
  static ui::Rect convertRectFrom(const ui::Rect& rect, ui::Size imageSize, const ui::Rect& detectRect);
};

}  // namespace qvb
