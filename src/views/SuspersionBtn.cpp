/*
 * Makes a button that follows a pan and then settles at an edge. Each pan event moves the centre
 * and zeroes the translation; the end of the pan requests a layout pass, which works out the
 * resting origin and animates to it.
 */
#include "views/SuspersionBtn.h"

#include "ui/Animation.h"
#include "ui/Screen.h"

namespace qvb {

namespace {

constexpr double kEdge = 5;

// Keeps the button inside the screen sideways.
double clampSide(double x, double w, double W) {
  // Only a frame beyond the screen is pulled in to the margin: x = -3 becomes 5, but x = 2 stays.
  if (x < 0) return kEdge;
  if (x + w > W) return W - w - kEdge;
  return x;
}

}  // namespace

SuspersionBtn::SuspersionBtn() : ui::Button(ui::ButtonType::Custom) {
  setAccessibilityIdentifier(kIdentifier);
  // Where a person sees it go as it is dragged and snaps to a side.
  setTraceName(kIdentifier);
}

std::shared_ptr<SuspersionBtn> SuspersionBtn::buttonWithType(ui::ButtonType) {
  return std::make_shared<SuspersionBtn>();
}

void SuspersionBtn::addPanGestureRecognizer() {
  if (pan_) return;
  pan_ = std::make_shared<ui::PanGestureRecognizer>([this](ui::GestureRecognizer& r) { dragged(r); },
                                                    "changePostion:");
  addGestureRecognizer(pan_);
}

void SuspersionBtn::dragged(ui::GestureRecognizer& recognizer) {
  auto& pan = static_cast<ui::PanGestureRecognizer&>(recognizer);
  ui::Point t = pan.translationInView(superView_.get());
  setCenter({center().x + t.x, center().y + t.y});
  // Zeroed so that the next event reports only new movement; otherwise earlier movement would be
  // added again.
  pan.setTranslation({0, 0}, superView_.get());
  if (pan.state() == ui::GestureState::Ended) setNeedsLayout();
}

ui::Point SuspersionBtn::snappedOrigin(const ui::Rect& f, ui::Size screen, bool notched) {
  double W = screen.width, H = screen.height;
  double x = f.x(), y = f.y(), w = f.width(), h = f.height();
  double top = notched ? 46 : 20;
  if (y < top) return {clampSide(x, w, W), notched ? 30.0 : kEdge};
  if (y + h + 70 > H) return {clampSide(x, w, W), notched ? H - h - 45 : H - h - kEdge};
  // The centre decides the side: 60 wide on a 375-point screen, x = 100 goes to 5 and x = 200 to
  // 310.
  return {x + w / 2 < W / 2 ? kEdge : W - w - kEdge, y};
}

void SuspersionBtn::layoutSubviews() {
  ui::Rect f = frame();
  ui::Point to = snappedOrigin(f, ui::Screen::main().bounds().size, ui::isNotchedScreen());
  // A settled origin maps to itself, so this ends the cycle; without it every layout pass would
  // start another animation.
  if (to == f.origin) return;
  std::weak_ptr<ui::View> weak = weak_from_this();
  ui::Animation::animate(kSnapDuration, [weak, to] {
    if (auto self = weak.lock()) self->setFrame({to, self->size()});
  });
}

}  // namespace qvb
