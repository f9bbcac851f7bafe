/*
 * Draws one path into a graphics context, with the stroke after the fill so that it lies on top.
 */
#include "ui/ShapeLayer.h"

namespace qvb::ui {

void ShapeLayer::render(GraphicsContext& context) const {
  if (hidden || path.isEmpty()) return;
  // Saved so that colours, line width and dashes do not carry over to later drawing.
  context.saveGState();
  if (fillColor && fillColor->alpha > 0) {
    context.setFillColor(*fillColor);
    context.fillPath(path);
  }
  if (strokeColor && strokeColor->alpha > 0 && lineWidth > 0) {
    context.setStrokeColor(*strokeColor);
    context.setLineWidth(lineWidth);
    context.setLineCap(lineCap);
    context.setLineDash(lineDashPhase, lineDashPattern);
    context.strokePath(path);
  }
  context.restoreGState();
}

}  // namespace qvb::ui
