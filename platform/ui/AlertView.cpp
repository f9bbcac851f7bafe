/*
 * Shows an alert that has no presenter and turns a tap into a click report. show() hands the view
 * to the UI context, and a tap makes the context let go of it again; visible_ guards both ends.
 */
#include "ui/AlertView.h"

#include "foundation/Log.h"
#include "ui/TraceText.h"
#include "ui/UIContext.h"

namespace qvb::ui {

AlertView::AlertView(std::string title, std::string message, std::string cancelButtonTitle,
                     std::vector<std::string> otherButtonTitles)
    : title_(std::move(title)),
      message_(std::move(message)),
      cancel_(std::move(cancelButtonTitle)),
      others_(std::move(otherButtonTitles)) {}

// The order here defines the button index for taps and the click handler. Cancel "No" with others
// "A" and "B" gives 0, 1 and 2; with an empty cancel title "A" becomes 0.
std::vector<std::string> AlertView::buttonTitles() const {
  std::vector<std::string> out;
  if (!cancel_.empty()) out.push_back(cancel_);
  out.insert(out.end(), others_.begin(), others_.end());
  return out;
}

void AlertView::show() {
  if (visible_) return;
  auto* ctx = UIContext::currentOrNull();
  // Gives null for a view that no shared pointer owns, where shared_from_this() would throw.
  auto self = weak_from_this().lock();
  if (!ctx || !self) {
    fnd::log("alert view \"" + title_ + "\" cannot be shown without a UI context and a shared owner");
    return;
  }
  visible_ = true;
  ctx->retainAlertView(self);
  std::string event = "alert " + traceQuote(title_) + " " + traceQuote(message_);
  for (const auto& t : buttonTitles()) event += " " + traceButton(t);
  fnd::trace(event);
}

bool AlertView::tapButtonAt(int index) {
  auto titles = buttonTitles();
  if (!visible_ || index < 0 || static_cast<std::size_t>(index) >= titles.size()) {
    fnd::log("alert view: button " + std::to_string(index) + " cannot be tapped");
    return false;
  }
  // Holds the view through the handler, since the context's reference may be the last.
  auto self = shared_from_this();
  // Hidden and released before the handler runs, so a handler may call show() again without that
  // being undone here.
  visible_ = false;
  fnd::trace("alert tap " + traceButton(titles[static_cast<std::size_t>(index)]));
  if (auto* ctx = UIContext::currentOrNull()) ctx->releaseAlertView(this);
  if (onClick_) onClick_(*this, index);
  return true;
}

bool AlertView::tapButton(std::string_view title) {
  auto titles = buttonTitles();
  for (std::size_t i = 0; i < titles.size(); ++i)
    if (titles[i] == title) return tapButtonAt(static_cast<int>(i));
  fnd::log("alert view: no button \"" + std::string(title) + "\"");
  return false;
}

}  // namespace qvb::ui
