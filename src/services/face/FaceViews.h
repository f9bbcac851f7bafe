#pragma once
// The small views of the face screens' frame: the guide circle, the wave
// under it, the "请正对手机" badge, and the image helpers. Main thread.

#include <memory>
#include <string>
#include <vector>

#include "ui/Color.h"
#include "ui/DisplayLink.h"
#include "ui/Geometry.h"
#include "ui/GraphicsContext.h"
#include "ui/Image.h"
#include "ui/ShapeLayer.h"
#include "ui/View.h"

namespace qvb {

// The face screens' orange.
inline ui::Color faceOrange() { return ui::Color::rgb255(246, 166, 35); }

// The guide circle: solid orange when the face meets the conditions, else
// white under an orange dash.
class CircleView : public ui::View {
 public:
  ui::Rect circleRect;
  bool conditionStatusFit() const { return fit_; }
  // Marks the circle for redrawing only when the value changes.
  void setConditionStatusFit(bool fit);
  // Line width 4, radius half the circle's width minus 1.
  void drawRect(ui::GraphicsContext& context, const ui::Rect& rect) override;

 private:
  bool fit_ = false;
};

// The wave: two filled shape layers whose paths move each display frame
// while animating.
class AIPWaterView : public ui::View {
 public:
  std::shared_ptr<ui::DisplayLink> displayLink;
  // White at alpha 0.5 and 0.6.
  std::shared_ptr<ui::ShapeLayer> shapeLayer, shapeLayer2;
  double offset = 0, speed = 3, waveWidth = 0, waveHeight = 10, h = 20;
  explicit AIPWaterView(const ui::Rect& frame);
  ~AIPWaterView() override { stopAnimation(); }
  // On the current run loop; starting twice keeps one link.
  void startAnimation();
  void stopAnimation();
  bool isAnimating() const { return displayLink != nullptr; }
  // One display frame: advances the offset and rebuilds both paths.
  void doAnimation();
  // Both layers, the first below.
  void drawRect(ui::GraphicsContext& context, const ui::Rect& rect) override;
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
