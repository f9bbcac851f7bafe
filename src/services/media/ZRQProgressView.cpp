/*
 * Draws loading progress as a ring, a disc or a pie, styled by an appearance object. setProgress
 * stores a clamped value and asks for a redraw; drawRect then looks up the appearance, which may
 * be shared by the whole app, and picks the drawing by its type. Filled parts grow from the top by
 * progress times a full turn.
 */
#include "services/media/ZRQProgressView.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/AppContext.h"
#include "ui/TextMeasure.h"

namespace qvb {

namespace {

// Angle 0 points right, so a quarter turn back is the top, where the progress begins.
constexpr double kTop = -M_PI / 2;

ui::Rect inset(const ui::Rect& r, double by) { return ui::insetRect(r, {by, by, by, by}); }

}  // namespace

std::shared_ptr<ZRQProgressAppearance> ZRQProgressAppearance::progressAppearance() {
  // shared_from_this throws unless a shared_ptr already owns the object, so the context has to
  // keep it in one.
  return AppContext::current().shared<ZRQProgressAppearance>().shared_from_this();
}

void ZRQProgressAppearance::setSchemeColor(const ui::Color& color) {
  schemeColor_ = color;
  progressTintColor = color.withAlpha(1);
  backgroundTintColor = color.withAlpha(0.1);
  percentageTextColor = color.withAlpha(1);
}

ZRQProgressView::ZRQProgressView(ui::Rect frame) : ui::View(frame) { setBackgroundColor(ui::Color::clear()); }

void ZRQProgressView::setProgress(double progress) {
  // The NaN test comes first because clamp would hand NaN through: its comparisons are all false.
  // 1.2 becomes 1 and -0.5 becomes 0.
  progress_ = std::isnan(progress) ? 0 : std::clamp(progress, 0.0, 1.0);
  setNeedsDisplay();
}

const std::shared_ptr<ZRQProgressAppearance>& ZRQProgressView::progressAppearance() {
  if (!appearance_) appearance_ = ZRQProgressAppearance::progressAppearance();
  return appearance_;
}

void ZRQProgressView::setProgressAppearance(std::shared_ptr<ZRQProgressAppearance> appearance) {
  appearance_ = std::move(appearance);
  setNeedsDisplay();
}

void ZRQProgressView::drawRect(ui::GraphicsContext& context, const ui::Rect&) {
  // The reference stays valid through the drawing because appearance_ holds the object.
  const ZRQProgressAppearance& look = *progressAppearance();
  switch (look.type) {
    case 0:
      drawRing(context, look);
      break;
    case 1:
      drawDisc(context, look);
      break;
    default:
      drawPie(context, look);
      break;
  }
}

void ZRQProgressView::drawRing(ui::GraphicsContext& context, const ZRQProgressAppearance& look) const {
  ui::Point center = bounds().center();
  // A stroke lies half on each side of its path. For a width of 40 the radius is 17.5, so the 5
  // wide line ends at 20, just inside the bounds.
  double radius = (bounds().width() - 5) / 2;
  context.setLineWidth(5);
  context.setLineCap(ui::LineCap::Round);
  ui::Path whole;
  whole.addArc(center, radius, 0, 2 * M_PI);
  context.setStrokeColor(look.backgroundTintColor);
  context.strokePath(whole);
  ui::Path done;
  // A progress of 0.25 ends the arc at angle 0, on the right.
  done.addArc(center, radius, kTop, kTop + 2 * M_PI * progress_);
  context.setStrokeColor(look.progressTintColor);
  context.strokePath(done);
  if (look.showPercentage) drawPercentage(context, look);
}

void ZRQProgressView::drawDisc(ui::GraphicsContext& context, const ZRQProgressAppearance& look) const {
  ui::Rect r = inset(bounds(), 2);
  context.setLineWidth(2);
  context.setFillColor(look.backgroundTintColor.withAlpha(0.05));
  context.fillEllipse(r);
  context.setStrokeColor(look.progressTintColor.withAlpha(0.2));
  context.strokeEllipse(r);
  // Nothing of the full disc shows through an empty sector.
  if (progress_ > 0) {
    // The saved state is restored below so that the clip does not cut the percentage text.
    context.saveGState();
    // The inset took 2 from each side, so adding 4 gives back the full width. At 40 wide the clip
    // radius is 20, past the outline's outer edge at 19, and the sector leaves the stroke whole.
    context.clip(ui::Path::sector(r.center(), (r.width() + 4) / 2, kTop, kTop + 2 * M_PI * progress_));
    context.setFillColor(look.backgroundTintColor);
    context.fillEllipse(r);
    context.setStrokeColor(look.progressTintColor);
    context.strokeEllipse(r);
    context.restoreGState();
  }
  if (look.showPercentage) drawPercentage(context, look);
}

void ZRQProgressView::drawPie(ui::GraphicsContext& context, const ZRQProgressAppearance& look) const {
  ui::Rect r = inset(bounds(), 2);
  context.setLineWidth(2);
  context.setFillColor(look.backgroundTintColor.withAlpha(0.1));
  context.fillEllipse(r);
  context.setStrokeColor(look.progressTintColor);
  context.strokeEllipse(r);
  if (progress_ > 0) {
    context.setFillColor(look.progressTintColor);
    // At 40 wide the sector's radius is 15 while the outline's inner edge is at 17, which leaves a
    // gap of 2.
    context.fillPath(ui::Path::sector(bounds().center(), (bounds().width() - 4) / 2 - 3, kTop,
                                      kTop + 2 * M_PI * progress_));
  }
}

void ZRQProgressView::drawPercentage(ui::GraphicsContext& context, const ZRQProgressAppearance& look) const {
  // Truncated: 0.999 is still "99%"; the nudge keeps 29 / 100 from reading 28.
  std::string text = std::to_string(static_cast<int>(std::floor(progress_ * 100 + 1e-9))) + "%";
  double w = ui::TextMeasure::widthOf(text, look.percentageTextFont);
  // Half the text's width is taken off to centre it, with a fixed shift of 3: in a 40 wide view a
  // 20 wide text starts at 13, plus the appearance's offset.
  double x = look.percentageTextOffset.x + std::floor(bounds().width() / 2) + 3 - w / 2;
  double y = look.percentageTextOffset.y + std::floor(bounds().height() / 2) - 6;
  context.drawText(text, {x, y}, look.percentageTextFont, look.percentageTextColor);
}

}  // namespace qvb
