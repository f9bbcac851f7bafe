/*
 * Lays out the native bar and forwards its button taps to a weakly held delegate. The constructor
 * builds the title and both buttons; each layout pass places them from the bar's bounds and the
 * scale factors, then describes the bar in one line and traces it if it differs from the last.
 */
#include "views/NavView.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/AppContext.h"
#include "foundation/Log.h"
#include "ui/Screen.h"

namespace qvb {

namespace {

// "RRGGBBAA", as the configuration writes colours.
std::string hexColor(const ui::Color& c) {
  // Clamping first keeps a channel within 0 to 255, so two digits are enough and eight digits plus
  // the terminator fill text exactly. 0.5 gives 127.5, rounded to 128, written 80.
  auto byte = [](double v) { return static_cast<unsigned>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
  char text[9];
  std::snprintf(text, sizeof text, "%02X%02X%02X%02X", byte(c.red), byte(c.green), byte(c.blue),
                byte(c.alpha));
  return text;
}

std::string imageText(const ui::Button& button) {
  if (button.isHidden()) return "hidden";
  auto image = button.imageForState(ui::ControlState::Normal);
  if (!image) return "none";
  return std::to_string(std::lround(image->size().width)) + "x" +
         std::to_string(std::lround(image->size().height));
}

}  // namespace

NavView::NavView(double scaleW, double scaleH)
    : scaleW_(scaleW),
      scaleH_(scaleH),
      titleLabel_(std::make_shared<ui::Label>()),
      leftButton_(std::make_shared<ui::Button>()),
      rightButton_(std::make_shared<ui::Button>()) {
  titleLabel_->setTextAlignment(ui::TextAlignment::Center);
  titleLabel_->setTextColor(ui::Color::black());
  addSubview(titleLabel_);
  ui::ImagePtr back;
  // Without an app context the image stays null, and both buttons are built without a picture.
  if (auto* ctx = AppContext::currentOrNull())
    back = ui::Image::named(ctx->bundle(), "back", ui::Screen::main().scale());
  for (const auto& button : {leftButton_, rightButton_}) {
    button->setImage(back);
    addSubview(button);
  }
  leftButton_->addTarget(ui::ControlEvent::TouchUpInside, [this](ui::Control&) {
    if (auto delegate = delegate_.lock()) delegate->leftBtnAction();
  });
  rightButton_->addTarget(ui::ControlEvent::TouchUpInside, [this](ui::Control&) {
    if (auto delegate = delegate_.lock()) delegate->rightBtnAction();
  });
}

void NavView::setTitleColor(std::optional<ui::Color> color) {
  if (color) titleLabel_->setTextColor(*color);
}

double NavView::top() const { return (ui::isNotchedScreen() ? 44 : 20) * scaleH_; }

void NavView::layoutSubviews() {
  const double w = bounds().width(), h = bounds().height();
  titleLabel_->setFrame({0, top(), w, std::max(0.0, h - top())});
  // The offsets scale but the buttons stay 20 points: at scale 1 on a notched screen, 375 wide, y
  // is 56 and the right button starts at 340.
  const double y = top() + 12 * scaleH_;
  leftButton_->setFrame({15 * scaleW_, y, 20, 20});
  rightButton_->setFrame({w - 15 * scaleW_ - 20, y, 20, 20});
  // A bar without height counts as hidden too. Its colours and images are then left out, so
  // changing them traces nothing.
  const bool hidden = isHidden() || h <= 0;
  std::string line = "native bar title=" + titleLabel_->text() + " hidden=" + (hidden ? "1" : "0");
  if (!hidden)
    line += " color=" + hexColor(backgroundColor()) + " titleColor=" + hexColor(titleLabel_->textColor()) +
            " left=" + imageText(*leftButton_) + " right=" + imageText(*rightButton_);
  if (line == traced_) return;
  traced_ = line;
  fnd::trace(line);
}

}  // namespace qvb
