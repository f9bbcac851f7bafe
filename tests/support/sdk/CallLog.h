#pragma once
// What the recording fakes share: the log their calls go to, written as the
// stand-ins write them, and the completions they hold until a test fires them.

#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "sdk/Call.h"

namespace qvb::sdk {

// The calls that reached the fakes, in order, one text line each, values in
// clear. Shared by all fakes of one set; any thread.
class CallLog {
 public:
  void add(const Call& call) { add(call.clear()); }
  void add(std::string line);
  std::vector<std::string> lines() const;
  // The lines joined with "\n".
  std::string text() const;
  void clear();

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> lines_;
};

// What a fake holds for the test to fire, oldest first; any thread.
template <class T>
class Pending {
 public:
  void add(T item) {
    std::lock_guard lock(mutex_);
    items_.push_back(std::move(item));
  }
  // The oldest, taken out; nullopt when none waits. The caller fires it
  // after the lock is gone, so a completion may call the fake again.
  std::optional<T> take() {
    std::lock_guard lock(mutex_);
    if (items_.empty()) return std::nullopt;
    std::optional<T> item(std::move(items_.front()));
    items_.pop_front();
    return item;
  }

 private:
  std::mutex mutex_;
  std::deque<T> items_;
};

}  // namespace qvb::sdk
