/*
 * Collects an alert's buttons and text fields, writes them into one trace event for the
 * presentation, and plays a person's tap. Both ways of tapping meet in tapActionAt, which checks
 * that the alert is shown and the button enabled, dismisses the alert and then calls the handler.
 * A refused call is logged and changes nothing.
 */
#include "ui/AlertController.h"

#include <algorithm>

#include "foundation/Log.h"
#include "ui/TraceText.h"

namespace qvb::ui {

// The base class's style setter has to be named in full: the override in this class ignores its
// argument, so a plain call would leave the style unset.
AlertController::AlertController(std::string title, std::string message, Style style)
    : message_(std::move(message)), style_(style) {
  setTitle(std::move(title));
  // The alert floats over its presenter, which stays on screen.
  ViewController::setModalPresentationStyle(ModalPresentationStyle::OverFullScreen);
}

void AlertController::addAction(AlertAction action) {
  if (action.style == AlertAction::Style::Cancel &&
      std::any_of(actions_.begin(), actions_.end(),
                  [](const AlertAction& a) { return a.style == AlertAction::Style::Cancel; })) {
    fnd::log("alert: a second cancel button \"" + action.title + "\" is refused");
    return;
  }
  actions_.push_back(std::move(action));
}

std::vector<std::string> AlertController::actionTitles() const {
  std::vector<std::string> out;
  for (const auto& a : actions_) out.push_back(a.title);
  return out;
}

void AlertController::addTextField(const std::function<void(TextField&)>& configure) {
  if (style_ != Style::Alert) {
    fnd::log("alert: text fields only go in the alert style");
    return;
  }
  auto field = std::make_shared<TextField>();
  if (configure) configure(*field);
  textFields_.push_back(std::move(field));
}

std::string AlertController::presentationEvent(bool animated) const {
  std::string event = style_ == Style::Alert ? "alert " : "sheet ";
  event += traceQuote(title()) + " " + traceQuote(message_);
  for (const auto& a : actions_) event += " " + traceButton(a.title);
  return event;
}

// The first match wins, even when it is disabled; a later button with the same title can only be
// reached by index.
bool AlertController::tapAction(std::string_view title) {
  for (std::size_t i = 0; i < actions_.size(); ++i)
    if (actions_[i].title == title) return tapActionAt(i);
  fnd::log("alert: no button \"" + std::string(title) + "\"");
  return false;
}

bool AlertController::tapActionAt(std::size_t index) {
  if (!presentingViewController()) {
    fnd::log("alert: tapped while not shown");
    return false;
  }
  if (index >= actions_.size() || !actions_[index].enabled) {
    fnd::log("alert: button " + std::to_string(index) + " cannot be tapped");
    return false;
  }
  // Dismissing may drop the last other owner, so this keeps the alert alive until the handler has
  // returned.
  auto self = shared_from_this();
  // A copy, so that a handler which adds actions cannot move the one being run.
  AlertAction action = actions_[index];
  fnd::trace((style_ == Style::Alert ? "alert tap " : "sheet tap ") + traceButton(action.title));
  dismissViewControllerAnimated(false);
  if (action.handler) action.handler(action);
  return true;
}

}  // namespace qvb::ui
