/*
 * Builds the floating popup, wraps its buttons into rows and runs its fades. A popup comes from
 * initWithNewWindow, which calls build; buttons are added next, then showViewController hosts the
 * panel and backdrop in the popup's own window. A button tap or, if enabled, a backdrop tap ends
 * in hideView, which gives the key status back and takes everything down after the fade.
 */
#include "views/SuspersionShowView.h"

#include <algorithm>

#include "ui/Animation.h"
#include "ui/Application.h"
#include "ui/Screen.h"

namespace qvb {

namespace {

constexpr double kButtonSide = 53;
constexpr double kBackdropAlpha = 0.7;

ui::Size keyWindowSize() {
  if (auto key = ui::Application::shared().keyWindow()) return key->bounds().size;
  return ui::Screen::main().bounds().size;
}

}  // namespace

// ---- SuspersionShowButton ----

void SuspersionShowButton::setTitle(std::optional<std::string> title, ui::ControlState state) {
  ui::Button::setTitle(std::move(title), state);
  titleLabel().setNumberOfLines(1);
  // Replaces the 53-point width set when the button is added, so a titled button takes 60 points
  // in its row and an image-only one keeps 53.
  setWidth(kTitleWidth);
}

void SuspersionShowButton::setHighlighted(bool highlighted) {
  ui::Button::setHighlighted(highlighted);
  // parseConfig sets this colour when the style has a background. Without it a highlight leaves
  // the background alone.
  if (!defaultBackgroundColor) return;
  setBackgroundColor(highlighted ? darkerColorForColor(*defaultBackgroundColor) : *defaultBackgroundColor);
}

ui::Color SuspersionShowButton::darkerColorForColor(const ui::Color& c) {
  // The floor matters for dark colours: 0.5 becomes 0.3, while 0.1 becomes 0 instead of going
  // negative.
  return {std::max(c.red - 0.2, 0.0), std::max(c.green - 0.2, 0.0), std::max(c.blue - 0.2, 0.0), c.alpha};
}

void SuspersionShowButton::parseConfig(const SuspersionButtonStyle& style) {
  if (style.backgroundColor) {
    defaultBackgroundColor = style.backgroundColor;
    setBackgroundColor(*style.backgroundColor);
  }
  if (style.textColor) setTitleColor(*style.textColor);
  if (style.cornerRadius) layer().cornerRadius = *style.cornerRadius;
  // A border colour counts only when the same style also gives a width; a width alone keeps the
  // present colour.
  if (style.borderColor && style.borderWidth) layer().borderColor = *style.borderColor;
  if (style.borderWidth) layer().borderWidth = *style.borderWidth;
  if (style.font) titleLabel().setFont(*style.font);
}

// With a title the icon is 40 x 40 in the top four fifths, else 50 x 50 in
// the middle; the title takes the bottom fifth, or all without an icon.
ui::Rect SuspersionShowButton::imageRectForContentRect(const ui::Rect& content) const {
  double w = content.width(), h = content.height();
  // For a 60 x 53 content rect the icon is at (10, 1.2), and the title below it starts at 43.4 and
  // is 10.6 high.
  if (!currentTitle().empty()) return {(w - 40) / 2, (0.8 * h - 40) / 2, 40, 40};
  return {(w - 50) / 2, (h - 50) / 2, 50, 50};
}

ui::Rect SuspersionShowButton::titleRectForContentRect(const ui::Rect& content) const {
  double w = content.width(), h = content.height();
  if (currentImage()) return {0, 0.8 * h + 1, w, 0.2 * h};
  return {0, 0, w, h};
}

// ---- SuspersionShowView ----

std::shared_ptr<SuspersionShowView> SuspersionShowView::initWithNewWindow() {
  auto popup = std::make_shared<SuspersionShowView>();
  popup->build(true);
  return popup;
}

void SuspersionShowView::build(bool ownWindow) {
  windowWidth = 265;
  windowHeight = 70;
  // Without a key window the size falls back to the main screen's.
  ui::Rect keyBounds{{0, 0}, keyWindowSize()};
  view()->setAccessibilityIdentifier(kIdentifier);
  backgroundView_ = std::make_shared<ui::ImageView>(keyBounds);
  backgroundView_->setUserInteractionEnabled(true);

  contentView_ = std::make_shared<ui::View>(ui::Rect{0, 0, windowWidth, windowHeight});
  contentView_->setBackgroundColor({0.1, 0.1, 0.1, 0.5});
  contentView_->setCornerRadius(5);
  contentView_->layer().borderWidth = 0.5;
  contentView_->layer().borderColor = {0.8, 0.8, 0.8, 1};
  view()->addSubview(contentView_);

  usingNewWindow_ = ownWindow;
  if (!ownWindow) return;
  // Remembered before the popup's window becomes key, so that hideView can hand the status back.
  // The hold is weak, so the popup does not prolong that window's life.
  if (auto key = ui::Application::shared().keyWindow()) previousWindow_ = key;
  alertWindow_ = std::make_shared<ui::Window>(keyBounds);
  alertWindow_->setWindowLevel(ui::WindowLevel::Alert);
  alertWindow_->setBackgroundColor(ui::Color::clear());
  // This empty controller is the host that showViewController puts the panel and backdrop into.
  alertWindow_->setRootViewController(std::make_shared<ui::ViewController>());
}

std::shared_ptr<SuspersionShowButton> SuspersionShowView::addCustomButtonTitle(const std::string& title,
                                                                               const ui::ImagePtr& image,
                                                                               std::function<void()> action) {
  auto button = std::make_shared<SuspersionShowButton>();
  // Copied at this moment, so a format block set on the popup later does not reach buttons already
  // added.
  if (buttonFormatBlock) button->buttonFormatBlock = buttonFormatBlock;
  button->setFrame({10, 10, kButtonSide, kButtonSide});
  button->setTitleColor(ui::Color::white());
  long type = SuspersionShowButton::ImageAndTitle;
  if (title.empty()) type = SuspersionShowButton::ImageOnly;
  // Checked last, so a button with neither title nor image ends up title-only.
  if (!image) type = SuspersionShowButton::TitleOnly;
  button->subuttonType = type;
  if (type == SuspersionShowButton::ImageOnly) {
    button->setImage(image);
  } else if (type == SuspersionShowButton::TitleOnly) {
    button->setTitle(title);
  } else {
    button->setTitle(title);
    button->setImage(image);
    button->titleLabel().setFont(ui::Font::systemFont(12));
  }
  button->titleLabel().setTextAlignment(ui::TextAlignment::Center);
  button->setBackgroundColor(ui::Color::clear());
  button->actionBlock = std::move(action);
  // Weak, because the button stores this handler and the popup stores the button; strong captures
  // would form a cycle that keeps both alive.
  std::weak_ptr<SuspersionShowView> weak = self();
  std::weak_ptr<SuspersionShowButton> weakButton = button;
  button->addTarget(
      ui::ControlEvent::TouchUpInside,
      [weak, weakButton](ui::Control&) {
        auto popup = weak.lock();
        auto tapped = weakButton.lock();
        if (!popup || !tapped || !tapped->actionBlock) return;
        // Held: the action may drop the last other hold of the popup.
        auto action = tapped->actionBlock;
        // Runs from a copy because an action that closes the popup itself makes hideView clear
        // actionBlock while the action is still running.
        action();
        popup->hideView();
      },
      "buttonTapped:");
  inputs_.push_back(button);
  contentView_->addSubview(button);
  return button;
}

void SuspersionShowView::setShouldDismissOnTapOutside(bool dismiss) {
  dismissOnTapOutside_ = dismiss;
  if (!dismiss) {
    if (gestureRecognizer_) backgroundView_->removeGestureRecognizer(gestureRecognizer_.get());
    gestureRecognizer_.reset();
    return;
  }
  // Switching it on twice must not add a second recognizer, since only the one kept here can be
  // removed again.
  if (gestureRecognizer_) return;
  std::weak_ptr<SuspersionShowView> weak = self();
  gestureRecognizer_ = std::make_shared<ui::TapGestureRecognizer>(
      [weak](ui::GestureRecognizer&) {
        if (auto popup = weak.lock()) popup->hideView();
      },
      "hideView");
  backgroundView_->addGestureRecognizer(gestureRecognizer_);
}

void SuspersionShowView::showViewController(const std::shared_ptr<ui::ViewController>& controller,
                                            const std::optional<std::string>&, const ui::ImagePtr&, double) {
  std::shared_ptr<ui::ViewController> host;
  // With its own window a popup can be shown only once: hideView drops that window at the end of
  // its fade, and hiding_ is not reset.
  if (usingNewWindow_) {
    host = alertWindow_->rootViewController();
    backgroundView_->setFrame(alertWindow_->bounds());
  } else {
    host = controller;
    rootViewController_ = controller;
  }
  if (!host) return;
  host->addChildViewController(self());
  // Added before the panel, so the backdrop lies beneath it and does not cover the buttons.
  host->view()->addSubview(backgroundView_);
  view()->setAlpha(0);
  host->view()->addSubview(view());

  backgroundView_->setBackgroundColor(ui::Color::clear());
  backgroundView_->setAlpha(kBackdropAlpha);
  // Overwrites any value set earlier; the fade-in ends at this opacity.
  backgroundOpacity = kBackdropAlpha;
  if (usingNewWindow_) alertWindow_->makeKeyAndVisible();

  backgroundView_->setAlpha(0);
  view()->setAlpha(0);
  std::weak_ptr<SuspersionShowView> weak = self();
  ui::Animation::animate(kFade, [weak] {
    if (auto popup = weak.lock()) {
      popup->backgroundView_->setAlpha(popup->backgroundOpacity);
      popup->view()->setAlpha(1);
    }
  });
  // The format blocks are asked now rather than when the buttons were added, so a style can depend
  // on the state at showing time.
  for (const auto& button : inputs_)
    if (button->buttonFormatBlock) button->parseConfig(button->buttonFormatBlock());
  view()->setNeedsLayout();
}

void SuspersionShowView::hideView() {
  // A second call, such as a backdrop tap during the fade, must not run the teardown again.
  if (hiding_) return;
  hiding_ = true;
  // A strong hold, so the popup outlives its owner's release until the completion has run.
  auto held = self();
  ui::Animation::animate(
      kFade,
      [held] {
        held->backgroundView_->setAlpha(0);
        held->view()->setAlpha(0);
      },
      [held](bool) {
        held->backgroundView_->removeFromSuperview();
        held->view()->removeFromSuperview();
        held->removeFromParentViewController();
        // The window goes only after the fade, because the panel and backdrop are shown inside its
        // root view.
        if (held->alertWindow_) {
          held->alertWindow_->setHidden(true);
          held->alertWindow_->setRootViewController(nullptr);
          held->alertWindow_.reset();
        }
      });
  if (auto previous = previousWindow_.lock()) previous->makeKeyAndVisible();
  previousWindow_.reset();
  // Emptied at once, so a tap during the fade does nothing and whatever the actions captured is
  // released.
  for (const auto& button : inputs_) {
    button->actionBlock = {};
    button->removeTargets(ui::ControlEvent::TouchUpInside);
  }
}

void SuspersionShowView::viewWillLayoutSubviews() {
  ui::Size S = keyWindowSize();
  const ui::ViewPtr& root = view();
  root->setFrame({(S.width - windowWidth) / 2, (S.height - windowHeight) / 2, windowWidth, windowHeight});
  backgroundView_->setFrame({backgroundView_->frame().origin, S});
  double x = 0, y = 10;
  for (const auto& button : inputs_) {
    double spacing = button->subuttonType == SuspersionShowButton::ImageOnly ? 12 : 5;
    x += spacing;
    // Spacing is required on both sides. Four 60-point buttons with spacing 5 end at 260 and just
    // fit 265; of the 53-point icons with spacing 12, the fourth would need 272 and wraps.
    if (x + button->width() + spacing > windowWidth) {
      y += button->height() + 10;
      x = spacing;
    }
    button->setFrame({x, y, button->width(), button->height()});
    button->setCornerRadius(3);
    // The last button placed decides the height: one row of 53-point buttons gives 10 + 53 + 10 =
    // 73, two rows give 136. Without buttons the height is left as it was.
    windowHeight = y + button->height() + 10;
    x += button->width();
  }
  contentView_->setFrame({contentView_->frame().origin, {windowWidth, windowHeight}});
  // Zero stands for the default of 5, so square corners cannot be requested through this field.
  contentView_->setCornerRadius(cornerRadius == 0 ? 5 : cornerRadius);
}

}  // namespace qvb
