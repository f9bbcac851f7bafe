/*
 * Draws the guide circle and the moving wave, lays out the warning badge, and maps image
 * coordinates into a view. The wave is driven by a display link: each tick moves the offset,
 * rebuilds the two layer paths and asks for a redraw, and drawRect then renders the layers. The
 * circle has a single state, fit or not, which decides whether its orange line is dashed.
 */
#include "services/face/FaceViews.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/AppContext.h"
#include "ui/ImageView.h"
#include "ui/Label.h"

namespace qvb {

void CircleView::setConditionStatusFit(bool fit) {
  if (fit == fit_) return;
  fit_ = fit;
  setNeedsDisplay();
}

void CircleView::drawRect(ui::GraphicsContext& context, const ui::Rect&) {
  ui::Path circle;
  // The line of width 4 is centred on the radius: a circleRect 200 wide gives radius 99 and a ring
  // from 97 to 101.
  circle.addArc(circleRect.center(), circleRect.width() / 2 - 1, 0, 2 * std::numbers::pi);
  context.setLineWidth(4);
  // The white ring must be stroked before the dash is set, or it would be broken as well. The
  // orange dashes of 12 then leave white showing in the gaps of 10.
  if (!fit_) {
    context.setStrokeColor(ui::Color::white());
    context.strokePath(circle);
    context.setLineDash(0, {12, 10});
  }
  context.setStrokeColor(faceOrange());
  context.strokePath(circle);
}

AIPWaterView::AIPWaterView(const ui::Rect& frame)
    : ui::View(frame),
      shapeLayer(ui::ShapeLayer::make()),
      shapeLayer2(ui::ShapeLayer::make()),
      waveWidth(frame.width()) {
  shapeLayer->fillColor = ui::Color::white().withAlpha(0.5);
  shapeLayer2->fillColor = ui::Color::white().withAlpha(0.6);
}

void AIPWaterView::drawRect(ui::GraphicsContext& context, const ui::Rect&) {
  shapeLayer->render(context);
  shapeLayer2->render(context);
}

void AIPWaterView::startAnimation() {
  if (displayLink) return;
  // The link's callback holds a bare this pointer, so the link must not outlive the view; the
  // destructor calls stopAnimation for that reason.
  displayLink = ui::DisplayLink::make([this](ui::DisplayLink&) { doAnimation(); });
  displayLink->addToRunLoop(AppContext::current().runLoop());
}

void AIPWaterView::stopAnimation() {
  if (!displayLink) return;
  displayLink->setPaused(true);
  displayLink->invalidate();
  displayLink.reset();
}

void AIPWaterView::doAnimation() {
  offset += speed;
  const double pi = std::numbers::pi;
  // Builds the wave's edge one unit at a time and closes it along the bottom corners, so the fill
  // lies below the curve. The factor 2.5 pi puts one and a quarter waves across the width; with h
  // 20 and waveHeight 10 the curve runs between 10 and 30.
  auto build = [&](double firstPhase, double phase, double xFactor) {
    ui::Path path;
    path.moveTo({0, waveHeight * std::sin(firstPhase)});
    for (int i = 0; i < waveWidth; ++i) {
      const double x = i;
      path.addLineTo({x, h + waveHeight * std::sin(2.5 * pi * x / waveWidth +
                                                   xFactor * pi * offset / waveWidth + phase)});
    }
    path.addLineTo({bounds().width(), bounds().height()});
    path.addLineTo({0, bounds().height()});
    path.closeSubpath();
    return path;
  };
  // The layers differ in phase and pace so that they don't move as one. With waveWidth 300 and
  // speed 3, a tick shifts the first by pi/100 and the second by three times that.
  shapeLayer->path = build(pi * offset / waveWidth, 0, 1);
  shapeLayer2->path = build(pi * offset / waveWidth + pi / 4, pi / 4, 3);
  setNeedsDisplay();
}

// Icon and label are 27 high and centred vertically. The icon spans x 20 to 47, and after a gap of
// 15 the label spans 62 to 182, so the frame should be wider than that.
RemindView::RemindView(const ui::Rect& frame) : ui::View(frame) {
  layer().borderWidth = 1;
  layer().borderColor = faceOrange();
  layer().cornerRadius = 17;
  auto icon = std::make_shared<ui::ImageView>(ui::Rect(20, (frame.height() - 27) / 2, 27, 27));
  icon->setImage(ImageUtils::getImageResourceForName("warning"));
  addSubview(icon);
  auto label = std::make_shared<ui::Label>(ui::Rect(20 + 27 + 15, (frame.height() - 27) / 2, 120, 27));
  label->setTextColor(faceOrange());
  label->setFont(ui::Font::systemFont(22));
  label->setText("请正对手机");
  addSubview(label);
}

ui::ImagePtr ImageUtils::getImageResourceForName(const std::string& name) {
  return ui::Image::named(AppContext::current().bundle(), "FaceResource.bundle/" + name, 1);
}

// The larger ratio makes the image cover the view, and the overflow is split evenly between both
// sides. A 100 x 200 image in a 300 x 300 view scales by 3 to 300 x 600 and shifts up by 150, so
// (50, 100) lands on (150, 150). Points in the cut-off margins fall outside the view. The image
// size must not be zero.
ui::Point ImageUtils::convertPointFrom(ui::Point point, ui::Size imageSize, ui::Size detectSize) {
  double scale = std::max(detectSize.width / imageSize.width, detectSize.height / imageSize.height);
  return {point.x * scale + (detectSize.width - imageSize.width * scale) / 2,
          point.y * scale + (detectSize.height - imageSize.height * scale) / 2};
}

// Maps two opposite corners and rebuilds the rectangle from them. Just the size of detectRect is
// used, so the result is relative to its top left corner.
ui::Rect ImageUtils::convertRectFrom(const ui::Rect& rect, ui::Size imageSize, const ui::Rect& detectRect) {
  ui::Point a = convertPointFrom({rect.minX(), rect.minY()}, imageSize, detectRect.size);
  ui::Point b = convertPointFrom({rect.maxX(), rect.maxY()}, imageSize, detectRect.size);
  return {a.x, a.y, b.x - a.x, b.y - a.y};
}

}  // namespace qvb
