#include "services/face/FaceViews.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "shell/AppContext.h"
#include "ui/ImageView.h"
#include "ui/Label.h"

namespace qvb {

void CircleView::setConditionStatusFit(bool fit) {
  if (fit == fit_ && draws_ > 0) return;
  fit_ = fit;
  drawRect();
}

void CircleView::drawRect() {
  ++draws_;
  if (fit_) {
    strokes_ = {{faceOrange(), {}}};
  } else {
    strokes_ = {{ui::Color::white(), {}}, {faceOrange(), {12, 10}}};
  }
}

AIPWaterView::AIPWaterView(const ui::Rect& frame) : ui::View(frame), waveWidth(frame.width()) {}

void AIPWaterView::startAnimation() {
  if (displayLink_) return;
  // About one call a display frame.
  displayLink_ = fnd::Timer::scheduled(AppContext::current().runLoop(), 1.0 / 60, true,
                                       [this](fnd::Timer&) { doAnimation(); });
}

void AIPWaterView::stopAnimation() {
  if (!displayLink_) return;
  displayLink_->invalidate();
  displayLink_.reset();
}

void AIPWaterView::doAnimation() {
  offset += speed;
  const double pi = std::numbers::pi;
  auto build = [&](double firstPhase, double phase, double xFactor) {
    std::vector<ui::Point> path{{0, waveHeight * std::sin(firstPhase)}};
    for (int i = 0; i < waveWidth; ++i) {
      const double x = i;
      path.push_back({x, h + waveHeight * std::sin(2.5 * pi * x / waveWidth +
                                                   xFactor * pi * offset / waveWidth + phase)});
    }
    path.push_back({bounds().width(), bounds().height()});
    path.push_back({0, bounds().height()});
    return path;
  };
  path1_ = build(pi * offset / waveWidth, 0, 1);
  path2_ = build(pi * offset / waveWidth + pi / 4, pi / 4, 3);
}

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

ui::Point ImageUtils::convertPointFrom(ui::Point point, ui::Size imageSize, ui::Size detectSize) {
  double scale = std::max(detectSize.width / imageSize.width, detectSize.height / imageSize.height);
  return {point.x * scale + (detectSize.width - imageSize.width * scale) / 2,
          point.y * scale + (detectSize.height - imageSize.height * scale) / 2};
}

ui::Rect ImageUtils::convertRectFrom(const ui::Rect& rect, ui::Size imageSize, const ui::Rect& detectRect) {
  ui::Point a = convertPointFrom({rect.minX(), rect.minY()}, imageSize, detectRect.size);
  ui::Point b = convertPointFrom({rect.maxX(), rect.maxY()}, imageSize, detectRect.size);
  return {a.x, a.y, b.x - a.x, b.y - a.y};
}

}  // namespace qvb
