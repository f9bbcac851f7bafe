/*
 * Keeps a list of event and action pairs and runs the matching ones when an event is sent. The
 * touch helpers ask touchable() first, then set the highlight before sending, so an action sees
 * the new state; sendActions() itself makes no such check.
 */
#include "ui/Control.h"

#include <algorithm>

namespace qvb::ui {

void Control::addTarget(ControlEvent event, Action action, std::string actionName) {
  // An empty action is dropped here, since calling an empty std::function would throw.
  if (action) targets_.push_back({event, std::move(action), std::move(actionName)});
}

void Control::removeTargets(ControlEvent event) {
  std::erase_if(targets_, [&](const Entry& e) { return e.event == event; });
}

std::size_t Control::targetCount(ControlEvent event) const {
  return static_cast<std::size_t>(
      std::count_if(targets_.begin(), targets_.end(), [&](const Entry& e) { return e.event == event; }));
}

void Control::sendActions(ControlEvent event) {
  // An action may release this control; keep it and the list alive.
  auto self = weak_from_this().lock();
  // Actions may add or remove targets while this copy is walked; such changes count from the next
  // send.
  auto targets = targets_;
  for (auto& e : targets)
    if (e.event == event) e.action(*this);
}

bool Control::touchable() const {
  if (!enabled_) return false;
  // Each view's alpha is tested on its own, not multiplied down the chain.
  for (const View* v = this; v; v = v->superview())
    if (v->isHidden() || v->alpha() < 0.01 || !v->isUserInteractionEnabled()) return false;
  return true;
}

void Control::touchDown() {
  if (!touchable()) return;
  setHighlighted(true);
  sendActions(ControlEvent::TouchDown);
}

void Control::touchUpInside() {
  if (!touchable()) return;
  setHighlighted(false);
  sendActions(ControlEvent::TouchUpInside);
}

void Control::touchDragOutside() {
  if (!touchable()) return;
  setHighlighted(false);
  sendActions(ControlEvent::TouchDragOutside);
}

void Control::tap() {
  if (!touchable()) return;
  touchDown();
  touchUpInside();
}

}  // namespace qvb::ui
