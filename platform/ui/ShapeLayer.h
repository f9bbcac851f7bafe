#pragma once
// A layer that shows one path, filled and then stroked. The view that holds
// it renders it from its drawRect, in the order its layers stack, and marks
// itself for redrawing when a path changes. Main thread only.

#include <memory>
#include <optional>
#include <vector>

#include "ui/Color.h"
#include "ui/GraphicsContext.h"

namespace qvb::ui {

class ShapeLayer {
 public:
  // In the coordinates of the view whose layer holds it.
  Path path;
  // No colour: that part is not drawn. A new layer fills black and does not
  // stroke.
  std::optional<Color> fillColor = Color::black();
  std::optional<Color> strokeColor;
  double lineWidth = 1;
  LineCap lineCap = LineCap::Butt;
  // Dash lengths, on and off; empty for a solid line.
  std::vector<double> lineDashPattern;
  double lineDashPhase = 0;
  bool hidden = false;

  static std::shared_ptr<ShapeLayer> make() { return std::make_shared<ShapeLayer>(); }
  // Draws the path into `context`, leaving its state as it was.
  void render(GraphicsContext& context) const;
};

}  // namespace qvb::ui
