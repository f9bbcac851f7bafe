/*
 * Keeps a button's per-state values and shows the ones that fit its current state. The setters for
 * values and for the enabled, selected and highlighted flags end in refresh(), which copies the
 * current title, colour and image into the label and image view and asks for layout.
 * layoutSubviews() then places both through the overridable rect methods.
 */
#include "ui/Button.h"

#include "foundation/Log.h"
#include "ui/Image.h"
#include "ui/TraceText.h"

namespace qvb::ui {

Button::Button(ButtonType type)
    : type_(type), titleLabel_(std::make_shared<Label>()), imageView_(std::make_shared<ImageView>()) {
  titleLabel_->setTextAlignment(TextAlignment::Center);
  titleLabel_->setFont(Font::systemFont(15));
  addSubview(imageView_);
  addSubview(titleLabel_);
  refresh();
}

Button::Button(Rect frame, ButtonType type) : Button(type) { setFrame(frame); }

// No title removes the state's entry, so the normal title shows through; an empty string is an
// entry of its own and shows as blank.
void Button::setTitle(std::optional<std::string> title, ControlState state) {
  // Read before the change so that the trace can tell whether the shown title differs. A new
  // highlighted title on a button at rest changes nothing shown and is not traced.
  std::string before = currentTitle();
  if (title)
    titles_[state] = std::move(*title);
  else
    titles_.erase(state);
  refresh();
  // A traced button tells what its title now reads: "view NAME title=TEXT".
  if (!traceName().empty() && currentTitle() != before)
    fnd::trace("view " + traceName() + " title=" + currentTitle());
}

void Button::setTitleColor(std::optional<Color> color, ControlState state) {
  if (color)
    titleColors_[state] = *color;
  else
    titleColors_.erase(state);
  refresh();
}

void Button::setImage(ImagePtr image, ControlState state) {
  // The picture a person sees at rest, by its file, under the trace name.
  if (!traceName().empty() && state == ControlState::Normal)
    fnd::trace("view " + traceName() +
               " image=" + traceQuote(image ? image->path().filename().string() : std::string()));
  // A null image is not stored but removes the entry, so a missing entry is what makes
  // currentImage() fall back to the normal one.
  if (image)
    images_[state] = std::move(image);
  else
    images_.erase(state);
  refresh();
}

void Button::setBackgroundImage(ImagePtr image, ControlState state) {
  if (image)
    backgrounds_[state] = std::move(image);
  else
    backgrounds_.erase(state);
  refresh();
}

std::optional<std::string> Button::titleForState(ControlState s) const { return pick(titles_, s); }
std::optional<Color> Button::titleColorForState(ControlState s) const { return pick(titleColors_, s); }
ImagePtr Button::imageForState(ControlState s) const { return pick(images_, s).value_or(nullptr); }
ImagePtr Button::backgroundImageForState(ControlState s) const {
  return pick(backgrounds_, s).value_or(nullptr);
}

// The first match wins: a button both disabled and selected counts as Disabled, and without a
// disabled title it shows the normal one, not the selected one.
ControlState Button::currentState() const {
  if (!isEnabled()) return ControlState::Disabled;
  if (isHighlighted()) return ControlState::Highlighted;
  if (isSelected()) return ControlState::Selected;
  return ControlState::Normal;
}

std::string Button::currentTitle() const {
  return pick(titles_, currentState()).value_or(pick(titles_, ControlState::Normal).value_or(""));
}

Color Button::currentTitleColor() const {
  Color fallback = type_ == ButtonType::System ? Color::rgb255(0, 122, 255) : Color::white();
  return pick(titleColors_, currentState())
      .value_or(pick(titleColors_, ControlState::Normal).value_or(fallback));
}

ImagePtr Button::currentImage() const {
  if (auto img = imageForState(currentState())) return img;
  return imageForState(ControlState::Normal);
}

ImagePtr Button::currentBackgroundImage() const {
  if (auto img = backgroundImageForState(currentState())) return img;
  return backgroundImageForState(ControlState::Normal);
}

void Button::setEnabled(bool e) {
  // The base class takes the flag first, because refresh() works out the current state from it.
  Control::setEnabled(e);
  refresh();
}
void Button::setSelected(bool s) {
  Control::setSelected(s);
  refresh();
}
void Button::setHighlighted(bool h) {
  Control::setHighlighted(h);
  refresh();
}

Rect Button::imageRectForContentRect(const Rect& content) const {
  auto img = currentImage();
  if (!img) return {content.midX(), content.midY(), 0, 0};
  Size s = img->size();
  // The image is centred and not scaled: 20 by 20 in a 100 by 40 content at the origin lands at
  // (40,10), while 60 by 60 starts at y -10.
  return {content.midX() - s.width / 2, content.midY() - s.height / 2, s.width, s.height};
}

void Button::refresh() {
  titleLabel_->setText(currentTitle());
  titleLabel_->setTextColor(currentTitleColor());
  imageView_->setImage(currentImage());
  // A new image may have another size, and with it another rect.
  setNeedsLayout();
}

void Button::layoutSubviews() {
  Rect content = contentRectForBounds(bounds());
  imageView_->setFrame(imageRectForContentRect(content));
  titleLabel_->setFrame(titleRectForContentRect(content));
}

}  // namespace qvb::ui
