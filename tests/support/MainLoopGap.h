#pragma once
// How long the main loop went without a turn while background work ran: the
// test runs the loop as the app would, posting a beat after each turn, and
// keeps the longest wall-clock time between two beats. A task that holds the
// main thread (a decode, a copy) shows as a gap of its length.

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <string>

#include "foundation/RunLoop.h"

namespace qvb::test {

struct GapResult {
  // Whether `done` came to hold within the time allowed.
  bool done = false;
  double longestSeconds = 0;
};

// Runs `loop` until `done()` holds or `realSeconds` of wall time pass.
inline GapResult longestMainLoopGap(fnd::VirtualRunLoop& loop, const std::function<bool()>& done,
                                    double realSeconds = 60) {
  using Clock = std::chrono::steady_clock;
  const auto start = Clock::now();
  auto last = start;
  GapResult result;
  while (!(result.done = done())) {
    if (std::chrono::duration<double>(Clock::now() - start).count() > realSeconds) break;
    bool beat = false;
    loop.post([&beat] { beat = true; });
    // Whatever was posted before the beat runs first, as on the real loop.
    loop.waitUntil([&] { return beat; });
    const auto now = Clock::now();
    result.longestSeconds =
        std::max(result.longestSeconds, std::chrono::duration<double>(now - last).count());
    last = now;
    // Idle a moment, taking what other threads post, as the real loop would.
    loop.waitUntil(done, 0.002);
  }
  return result;
}

// A line of /proc/self/status in KiB ("VmRSS", "VmHWM"); 0 when missing.
inline long processStatusKiB(const std::string& key) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind(key + ":", 0) == 0) return std::stol(line.substr(key.size() + 1));
  return 0;
}

}  // namespace qvb::test
