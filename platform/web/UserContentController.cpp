/*
 * Keeps page scripts in a list and message handlers in a map by name. A separate vector holds the
 * names, because the map sorts by key and would lose the order of adding. Edits end in changed(),
 * which calls the listeners once the new state is in place.
 */
#include "web/UserContentController.h"

#include <algorithm>

namespace qvb::web {

void UserContentController::addUserScript(UserScript script) {
  scripts_.push_back(std::move(script));
  changed();
}

void UserContentController::removeAllUserScripts() {
  scripts_.clear();
  changed();
}

bool UserContentController::addScriptMessageHandler(ScriptMessageHandler handler, const std::string& name) {
  // Without the count() check, emplace() would keep the old handler while names_ gained a
  // duplicate.
  if (name.empty() || !handler || handlers_.count(name)) return false;
  handlers_.emplace(name, std::move(handler));
  names_.push_back(name);
  changed();
  return true;
}

void UserContentController::removeScriptMessageHandler(const std::string& name) {
  if (!handlers_.erase(name)) return;
  names_.erase(std::remove(names_.begin(), names_.end(), name), names_.end());
  changed();
}

void UserContentController::removeAllScriptMessageHandlers() {
  if (handlers_.empty()) return;
  handlers_.clear();
  names_.clear();
  changed();
}

bool UserContentController::deliver(const ScriptMessage& message) const {
  auto it = handlers_.find(message.name);
  if (it == handlers_.end()) return false;
  // A copy, so a handler that removes itself does not pull its own code away.
  ScriptMessageHandler handler = it->second;
  handler(message);
  return true;
}

int UserContentController::addChangeListener(ChangeListener listener) {
  int id = nextListener_++;
  listeners_.emplace(id, std::move(listener));
  return id;
}

void UserContentController::removeChangeListener(int id) { listeners_.erase(id); }

void UserContentController::changed() {
  // Iterating a copy lets a listener add or remove listeners; one removed during the round is
  // still called in it.
  auto copy = listeners_;
  for (auto& [id, listener] : copy)
    if (listener) listener();
}

}  // namespace qvb::web
