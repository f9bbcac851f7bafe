#pragma once
// The photo browser's loading ring: a small circle drawn by hand with the
// percentage in its middle, and the appearance that styles it. Views without
// an appearance of their own share one per app. Main thread only.

#include <memory>

#include "ui/Color.h"
#include "ui/Font.h"
#include "ui/Geometry.h"
#include "ui/GraphicsContext.h"
#include "ui/View.h"

namespace qvb {

class ZRQProgressAppearance : public std::enable_shared_from_this<ZRQProgressAppearance> {
 public:
  // The shared appearance of the current app, made with the defaults on
  // first use.
  static std::shared_ptr<ZRQProgressAppearance> progressAppearance();

  // 0 ring, 1 disc, anything else pie.
  int type = 1;
  // Drawn by the ring and the disc only.
  bool showPercentage = true;
  ui::Color progressTintColor = ui::Color::white();
  ui::Color backgroundTintColor = ui::Color::white().withAlpha(0.1);
  ui::Color percentageTextColor = ui::Color::white();
  ui::Font percentageTextFont = ui::Font::systemFont(10);
  ui::Point percentageTextOffset;

  const ui::Color& schemeColor() const { return schemeColor_; }
  // Also sets the progress, background and text colours: the colour at
  // alpha 1, 0.1 and 1.
  void setSchemeColor(const ui::Color& color);

 private:
  ui::Color schemeColor_ = ui::Color::white();
};

class ZRQProgressView : public ui::View {
 public:
  ZRQProgressView() : ZRQProgressView(ui::Rect(0, 0, 40, 40)) {}
  explicit ZRQProgressView(ui::Rect frame);
  std::string className() const override { return "ZRQProgressView"; }

  double progress() const { return progress_; }
  // Clamped to 0...1 (not a number: 0); marks the view for redrawing.
  void setProgress(double progress);
  // The view's own appearance, or else the shared one, which it then keeps.
  const std::shared_ptr<ZRQProgressAppearance>& progressAppearance();
  void setProgressAppearance(std::shared_ptr<ZRQProgressAppearance> appearance);

  void drawRect(ui::GraphicsContext& context, const ui::Rect& rect) override;

 private:
  void drawRing(ui::GraphicsContext& context, const ZRQProgressAppearance& look) const;
  void drawDisc(ui::GraphicsContext& context, const ZRQProgressAppearance& look) const;
  void drawPie(ui::GraphicsContext& context, const ZRQProgressAppearance& look) const;
  void drawPercentage(ui::GraphicsContext& context, const ZRQProgressAppearance& look) const;

  double progress_ = 0;
  std::shared_ptr<ZRQProgressAppearance> appearance_;
};

}  // namespace qvb
