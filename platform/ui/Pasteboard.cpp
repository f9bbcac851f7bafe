/*
 * Holds one item as a kind with a text or an image, where each setter traces the change, switches
 * the kind and empties the field that the new kind does not use.
 */
#include "ui/Pasteboard.h"

#include "foundation/Log.h"
#include "ui/TraceText.h"
#include "ui/UIContext.h"

namespace qvb::ui {

Pasteboard& Pasteboard::general() { return UIContext::current().pasteboard(); }

std::optional<std::string> Pasteboard::string() const {
  // Texts and addresses share one field, so the kind alone tells them apart.
  if (kind_ == Kind::Text || kind_ == Kind::Url) return text_;
  return std::nullopt;
}

std::optional<std::string> Pasteboard::url() const {
  if (kind_ == Kind::Url) return text_;
  return std::nullopt;
}

void Pasteboard::setString(std::string text) {
  // Traced before the move below, which leaves the parameter's content unspecified.
  fnd::trace("pasteboard text " + traceQuote(text));
  kind_ = Kind::Text;
  text_ = std::move(text);
  image_.reset();
  ++changeCount_;
}

void Pasteboard::setURL(std::string url) {
  fnd::trace("pasteboard url " + traceQuote(url));
  kind_ = Kind::Url;
  text_ = std::move(url);
  image_.reset();
  ++changeCount_;
}

void Pasteboard::setImage(ImagePtr image) {
  // A null image empties the pasteboard: it is traced as a clear and still raises the change
  // count.
  if (!image) return clear();
  fnd::trace("pasteboard image " + std::to_string(image->pixelWidth()) + "x" +
             std::to_string(image->pixelHeight()));
  kind_ = Kind::Image;
  text_.clear();
  image_ = std::move(image);
  ++changeCount_;
}

void Pasteboard::clear() {
  fnd::trace("pasteboard clear");
  kind_ = Kind::None;
  text_.clear();
  image_.reset();
  ++changeCount_;
}

}  // namespace qvb::ui
