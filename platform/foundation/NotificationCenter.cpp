/*
 * Keeps observers in one list under a mutex and calls those that match a notification on the
 * posting thread, in the order they were added.
 */
#include "foundation/NotificationCenter.h"

#include <algorithm>

namespace qvb::fnd {

NotificationCenter::Token NotificationCenter::addObserver(std::string name, Observer observer) {
  std::lock_guard lock(mutex_);
  Token t = next_++;
  entries_.push_back({t, std::move(name), std::make_shared<Observer>(std::move(observer))});
  return t;
}

void NotificationCenter::removeObserver(Token token) {
  std::lock_guard lock(mutex_);
  std::erase_if(entries_, [token](const Entry& e) { return e.token == token; });
}

void NotificationCenter::post(std::string name, Value object, Value userInfo) {
  // Observers may add or remove observers while being called.
  std::vector<std::pair<Token, std::shared_ptr<Observer>>> targets;
  {
    // The matches are copied out so the lock is free during the calls. The mutex is not recursive:
    // an observer that adds, removes or posts would otherwise deadlock.
    std::lock_guard lock(mutex_);
    for (const auto& e : entries_)
      if (e.name.empty() || e.name == name) targets.emplace_back(e.token, e.observer);
  }
  Notification n{std::move(name), std::move(object), std::move(userInfo)};
  for (auto& [token, observer] : targets) {
    bool live;
    {
      // Looked up again before each call, so an observer removed by an earlier one in the same
      // post is skipped.
      std::lock_guard lock(mutex_);
      live =
          std::any_of(entries_.begin(), entries_.end(), [t = token](const Entry& e) { return e.token == t; });
    }
    if (live) (*observer)(n);
  }
}

std::size_t NotificationCenter::observerCount(const std::string& name) const {
  std::lock_guard lock(mutex_);
  return std::count_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.name == name; });
}

}  // namespace qvb::fnd
