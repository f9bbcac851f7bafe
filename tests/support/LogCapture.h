#pragma once
// Keeps what the platform logs, or what it traces, while the capture lives,
// for a test to ask about. Lines may come from any thread (the global queue,
// the HTTP client), so every question takes a lock. Captures may nest or
// overlap (a fixture's and a test's own): each sees every line of its stream
// while it lives, and the platform's default sink is back once the last of a
// stream is gone.

#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace qvb::test {

class LogCapture {
 public:
  enum Stream { Log, Trace };
  // Also called with each line as it comes, on the thread that wrote it and
  // under the platform's sink lock: it must not log or trace.
  using Observer = std::function<void(std::string_view line)>;

  explicit LogCapture(Stream stream, Observer observer = {});
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<std::string> lines() const;
  std::size_t size() const;
  bool empty() const { return size() == 0; }
  // Whether some line contains `text`; how many do.
  bool contains(std::string_view text) const;
  int count(std::string_view text) const;
  void clear();

 private:
  friend struct CaptureRegistry;
  void take(std::string_view line);

  const Stream stream_;
  const Observer observer_;
  mutable std::mutex mutex_;
  std::vector<std::string> lines_;
};

}  // namespace qvb::test
