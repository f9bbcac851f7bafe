#pragma once
// Named notifications, delivered at once on the posting thread.

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "foundation/Value.h"

namespace qvb::fnd {

struct Notification {
  std::string name;
  Value object;    // null when the poster gave none
  Value userInfo;  // null when the poster gave none
};

class NotificationCenter {
 public:
  using Token = std::uint64_t;
  using Observer = std::function<void(const Notification&)>;

  // An empty name observes every notification.
  Token addObserver(std::string name, Observer observer);
  void removeObserver(Token token);
  void post(std::string name, Value object = nullptr, Value userInfo = nullptr);
  std::size_t observerCount(const std::string& name) const;

 private:
  struct Entry {
    Token token;
    std::string name;
    std::shared_ptr<Observer> observer;
  };
  mutable std::mutex mutex_;
  std::vector<Entry> entries_;
  Token next_ = 1;
};

}  // namespace qvb::fnd
