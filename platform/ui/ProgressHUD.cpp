#include "ui/ProgressHUD.h"

#include <algorithm>

#include "foundation/Log.h"
#include "ui/Animation.h"
#include "ui/TraceText.h"

namespace qvb::ui {

namespace {
// The box: its margin to the view's edges and around its one line, in points.
constexpr double kMargin = 20;
constexpr double kLineHeight = 20;
}  // namespace

ProgressHUD::ProgressHUD(Rect frame) : View(frame), label_(std::make_shared<Label>()) {
  label_->setTextAlignment(TextAlignment::Center);
  label_->setTextColor(Color::white());
  label_->setNumberOfLines(0);
  label_->setBackgroundColor(Color::black().withAlpha(0.8));
  label_->setCornerRadius(5);
  addSubview(label_);
}

std::shared_ptr<ProgressHUD> ProgressHUD::showText(View& view, std::string text, bool animated) {
  auto hud = std::make_shared<ProgressHUD>(view.bounds());
  hud->label_->setText(std::move(text));
  view.addSubview(hud);
  hud->layoutIfNeeded();
  if (animated) {
    hud->setAlpha(0);
    Animation::animate(kFadeDuration, [weak = std::weak_ptr<ProgressHUD>(hud)] {
      if (auto shown = weak.lock()) shown->setAlpha(1);
    });
  }
  fnd::trace("hud " + traceQuote(hud->text()));
  return hud;
}

void ProgressHUD::layoutSubviews() {
  const Rect b = bounds();
  double w = std::max(0.0, b.width() - 2 * kMargin);
  double h = kLineHeight + 2 * kMargin;
  label_->setFrame({(b.width() - w) / 2, (b.height() - h) / 2, w, h});
}

void ProgressHUD::hideAnimated(bool animated, double afterDelay) {
  std::weak_ptr<ProgressHUD> weak = std::static_pointer_cast<ProgressHUD>(shared_from_this());
  Animation::after(afterDelay, [weak, animated] {
    if (auto hud = weak.lock()) hud->hideNow(animated);
  });
}

void ProgressHUD::hideNow(bool animated) {
  if (hiding_ || isHidden() || !superview()) return;
  hiding_ = true;
  fnd::trace("hud hide " + traceQuote(text()));
  std::weak_ptr<ProgressHUD> weak = std::static_pointer_cast<ProgressHUD>(shared_from_this());
  Animation::animate(
      animated ? kFadeDuration : 0, [this] { setAlpha(0); },
      [weak](bool) {
        auto hud = weak.lock();
        if (!hud) return;
        hud->setHidden(true);
        hud->hiding_ = false;
        if (hud->removeOnHide_) hud->removeFromSuperview();
      });
}

}  // namespace qvb::ui
