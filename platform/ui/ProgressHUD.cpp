/*
 * Sizes a heads-up box around its contents and times its showing and hiding. Changes to mode,
 * texts, custom view and spacing only ask for layout; layoutSubviews() then measures what is
 * visible, sizes the box and stacks the items in it. Each show that goes ahead raises generation_,
 * and delayed hides and fade completions carry the number they were started with, so one left over
 * from an earlier show does nothing. The heads-up must be held by a shared_ptr and have a
 * superview before it is shown.
 */
#include "ui/ProgressHUD.h"

#include <algorithm>
#include <cmath>

#include "foundation/Log.h"
#include "ui/Animation.h"
#include "ui/ImageView.h"
#include "ui/TraceText.h"

namespace qvb::ui {

namespace {

constexpr double kLabelFontSize = 16;
constexpr double kDetailsFontSize = 12;
constexpr double kLineSpacing = 1.2;

// Headless text has no glyphs to measure: a Latin character counts half the
// font size, any other (CJK among them) the whole of it.
double estimatedWidth(const std::string& text, double fontSize) {
  double width = 0;
  // The bytes are read as UTF-8, where continuation bytes (10xxxxxx) add nothing, so each
  // character counts once: two Latin letters and one CJK character at size 16 give 8 + 8 + 16 =
  // 32. The type must stay unsigned, or a signed char would make every byte above 0x7F negative
  // and count it as Latin.
  for (unsigned char c : text) {
    if (c < 0x80)
      width += fontSize / 2;
    else if ((c & 0xC0) != 0x80)
      width += fontSize;  // the first byte of a longer character
  }
  return width;
}

// Estimates the label's size when wrapped at `widest`. Thirty Latin letters at size 16 are 240
// wide; with 200 available that is ceil(1.2) = 2 lines, so 200 × 38.4. A `widest` of 0 skips the
// division and yields zero width.
Size labelSize(const Label& label, double widest) {
  if (label.text().empty()) return {0, 0};
  double size = label.font().pointSize;
  double width = estimatedWidth(label.text(), size);
  double lines = widest > 0 ? std::max(1.0, std::ceil(width / widest)) : 1;
  return {std::min(width, widest), lines * size * kLineSpacing};
}

std::shared_ptr<Label> makeLabel(double fontSize) {
  auto label = std::make_shared<Label>();
  label->setFont(Font::boldSystemFont(fontSize));
  label->setTextAlignment(TextAlignment::Center);
  label->setTextColor(Color::white());
  label->setNumberOfLines(0);
  return label;
}

}  // namespace

ProgressHUD::ProgressHUD(Rect frame)
    : View(frame),
      box_(std::make_shared<View>()),
      indicator_(std::make_shared<View>(Rect(0, 0, kIndicatorSize, kIndicatorSize))),
      label_(makeLabel(kLabelFontSize)),
      details_(makeLabel(kDetailsFontSize)) {
  box_->setBackgroundColor(Color::black().withAlpha(0.8));
  box_->setCornerRadius(10);
  box_->addSubview(indicator_);
  box_->addSubview(label_);
  box_->addSubview(details_);
  addSubview(box_);
  // Hidden from the start, so isShowing() stays false until showAnimated() has run.
  setHidden(true);
}

std::shared_ptr<ProgressHUD> ProgressHUD::showText(View& view, std::string text, bool animated) {
  auto hud = std::make_shared<ProgressHUD>(view.bounds());
  hud->setMode(Mode::Text);
  hud->setText(std::move(text));
  // Added before showing, because showAnimated() returns at once without a superview; mode and
  // text come earlier so that its trace line already holds them.
  view.addSubview(hud);
  hud->showAnimated(animated);
  return hud;
}

std::shared_ptr<ProgressHUD> ProgressHUD::showHUDAddedTo(View& view, bool animated) {
  auto hud = std::make_shared<ProgressHUD>(view.bounds());
  view.addSubview(hud);
  hud->showAnimated(animated);
  return hud;
}

int ProgressHUD::hideAllHUDsForView(View& view, bool animated) {
  int count = 0;
  // A copy: hiding without animation may take a heads-up out of the list.
  std::vector<std::shared_ptr<View>> subviews = view.subviews();
  for (const auto& sub : subviews) {
    auto hud = std::dynamic_pointer_cast<ProgressHUD>(sub);
    if (!hud || !hud->isShowing()) continue;
    ++count;
    // Passing the heads-up's own current generation makes hideNow()'s check for outdated hides
    // succeed.
    hud->hideNow(animated, hud->generation_);
  }
  return count;
}

void ProgressHUD::setMode(Mode mode) {
  mode_ = mode;
  setNeedsLayout();
}

void ProgressHUD::setText(std::string text) {
  label_->setText(std::move(text));
  setNeedsLayout();
}

void ProgressHUD::setDetailsText(std::string text) {
  details_->setText(std::move(text));
  setNeedsLayout();
}

void ProgressHUD::setCustomView(std::shared_ptr<View> view) {
  // The old view must leave the box here, or it would stay a subview that layout no longer
  // positions or hides.
  if (customView_) customView_->removeFromSuperview();
  customView_ = std::move(view);
  if (customView_) box_->addSubview(customView_);
  setNeedsLayout();
}

void ProgressHUD::setMargin(double margin) {
  margin_ = margin;
  setNeedsLayout();
}

void ProgressHUD::setLabelSpacing(double spacing) {
  spacing_ = spacing;
  setNeedsLayout();
}

void ProgressHUD::setExtraWidth(double width) {
  extraWidth_ = width;
  setNeedsLayout();
}

void ProgressHUD::setMinSize(Size size) {
  minSize_ = size;
  setNeedsLayout();
}

void ProgressHUD::layoutSubviews() {
  const Rect b = bounds();
  // Four margins are kept free: one on either side inside the box and one on either side outside
  // it. In a view 320 wide with margin 20, text wraps at 240 and the box is at most 280 wide
  // before extra or minimum width.
  const double widest = std::max(0.0, b.width() - 4 * margin_);
  View* top = nullptr;
  indicator_->setHidden(mode_ != Mode::Indeterminate);
  if (customView_) customView_->setHidden(mode_ != Mode::CustomView);
  if (mode_ == Mode::Indeterminate) top = indicator_.get();
  if (mode_ == Mode::CustomView && customView_) top = customView_.get();

  // The items top to bottom, each centred, `spacing_` apart.
  std::vector<std::pair<View*, Size>> items;
  // The spinner or custom view keeps the size it already has; only its position is set below.
  if (top) items.emplace_back(top, top->frame().size);
  for (Label* label : {label_.get(), details_.get()}) {
    Size size = labelSize(*label, widest);
    // A label without text is hidden and left out of the items, so it takes up neither height nor
    // a gap.
    label->setHidden(size.isEmpty());
    if (!size.isEmpty()) items.emplace_back(label, size);
  }
  double contentWidth = 0, contentHeight = 0;
  for (const auto& [view, size] : items) {
    contentWidth = std::max(contentWidth, size.width);
    contentHeight += size.height;
  }
  if (items.size() > 1) contentHeight += spacing_ * static_cast<double>(items.size() - 1);

  // The extra width comes on top of the minimum, not within it: content 50 wide with margin 20, a
  // minimum of 100 and 10 extra gives max(100, 90) + 10 = 110. The cap to the view's width comes
  // last and wins over both.
  double width = std::max(minSize_.width, contentWidth + 2 * margin_) + extraWidth_;
  double height = std::max(minSize_.height, contentHeight + 2 * margin_);
  width = std::min(width, b.width());
  box_->setFrame({(b.width() - width) / 2, (b.height() - height) / 2, width, height});

  // Centres the stack when the minimum height exceeds the content: a box 100 high with 60 of
  // content starts at 20. Without a minimum this equals the margin.
  double y = (height - contentHeight) / 2;
  for (const auto& [view, size] : items) {
    view->setFrame({(width - size.width) / 2, y, size.width, size.height});
    y += size.height + spacing_;
  }
}

std::string ProgressHUD::traceText() const {
  std::string out = traceQuote(text());
  if (!detailsText().empty()) out += " details " + traceQuote(detailsText());
  if (mode_ == Mode::CustomView) {
    auto image = std::dynamic_pointer_cast<ImageView>(customView_);
    if (image && image->image() && !image->image()->path().empty())
      out += " image " + traceQuote(image->image()->path().filename().string());
  }
  return out;
}

void ProgressHUD::showAnimated(bool animated) {
  if (!superview()) return;
  ++generation_;
  // Cleared here because the completion of an interrupted fade now sees a different generation and
  // returns before it would reset the flag.
  hiding_ = false;
  setHidden(false);
  layoutIfNeeded();
  if (animated) {
    setAlpha(0);
    Animation::animate(
        kFadeDuration,
        [weak = std::weak_ptr<ProgressHUD>(std::static_pointer_cast<ProgressHUD>(shared_from_this()))] {
          if (auto shown = weak.lock()) shown->setAlpha(1);
        });
  } else {
    setAlpha(1);
  }
  fnd::trace("hud " + traceText());
}

void ProgressHUD::hideAnimated(bool animated, double afterDelay) {
  std::weak_ptr<ProgressHUD> weak = std::static_pointer_cast<ProgressHUD>(shared_from_this());
  // The generation is captured when the hide is requested, not when the delay ends. A hide
  // requested during show 1 that fires after show 2 carries 1, which no longer matches.
  Animation::after(afterDelay, [weak, animated, generation = generation_] {
    if (auto hud = weak.lock()) hud->hideNow(animated, generation);
  });
}

void ProgressHUD::hideNow(bool animated, unsigned generation) {
  // A second hide during a fade also stops here, since hiding_ makes isShowing() false; the trace
  // line is therefore written once per hide.
  if (generation != generation_ || !isShowing()) return;
  hiding_ = true;
  fnd::trace("hud hide " + traceQuote(text()));
  std::weak_ptr<ProgressHUD> weak = std::static_pointer_cast<ProgressHUD>(shared_from_this());
  Animation::animate(
      animated ? kFadeDuration : 0, [this] { setAlpha(0); },
      [weak, generation](bool) {
        // This local owner keeps the heads-up alive to the end of the callback, even if
        // removeFromSuperview() releases the last other reference.
        auto hud = weak.lock();
        // Shown again while it faded: it stays.
        if (!hud || hud->generation_ != generation) return;
        hud->setHidden(true);
        hud->hiding_ = false;
        if (hud->removeOnHide_) hud->removeFromSuperview();
      });
}

}  // namespace qvb::ui
