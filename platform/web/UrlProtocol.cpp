/*
 * Keeps the protocol classes in the order they are asked, newest at the front, and tells the
 * listeners after each registration or actual removal.
 */
#include "web/UrlProtocol.h"

#include <algorithm>

namespace qvb::web {

void UrlProtocolRegistry::registerClass(UrlProtocolClass protocolClass) {
  // Erasing first keeps names unique and moves a re-registered class to the front: with B, A held,
  // registering A again gives A, B.
  std::erase_if(classes_, [&](const UrlProtocolClass& c) { return c.name == protocolClass.name; });
  classes_.insert(classes_.begin(), std::move(protocolClass));
  changed();
}

void UrlProtocolRegistry::unregisterClass(const std::string& name) {
  if (std::erase_if(classes_, [&](const UrlProtocolClass& c) { return c.name == name; }) > 0) changed();
}

bool UrlProtocolRegistry::isRegistered(const std::string& name) const {
  return std::any_of(classes_.begin(), classes_.end(),
                     [&](const UrlProtocolClass& c) { return c.name == name; });
}

int UrlProtocolRegistry::addChangeListener(std::function<void()> listener) {
  int id = nextListener_++;
  listeners_[id] = std::move(listener);
  return id;
}

void UrlProtocolRegistry::removeChangeListener(int id) { listeners_.erase(id); }

void UrlProtocolRegistry::changed() {
  // The copy keeps the loop valid when a listener adds or removes listeners.
  auto listeners = listeners_;
  for (auto& [id, listener] : listeners) listener();
}

}  // namespace qvb::web
