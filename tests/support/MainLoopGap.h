#pragma once
// How long the main loop went without a turn while background work ran: the
// test runs the loop as the app would, posting a beat after each turn, and
// keeps the longest time the main thread worked between two beats. A task
// that holds the main thread (a decode, a copy) shows as a gap of its
// length; the time a loaded machine leaves the thread waiting for a core
// does not, so the figure holds on a busy CI machine too.

#include <algorithm>
#include <chrono>
#include <ctime>
#include <fstream>
#include <functional>
#include <string>

#include "foundation/RunLoop.h"

namespace qvb::test {

// CPU seconds the calling thread has used.
inline double threadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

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
  double last = threadSeconds();
  GapResult result;
  while (!(result.done = done())) {
    if (std::chrono::duration<double>(Clock::now() - start).count() > realSeconds) break;
    bool beat = false;
    loop.post([&beat] { beat = true; });
    // Whatever was posted before the beat runs first, as on the real loop.
    loop.waitUntil([&] { return beat; });
    const double now = threadSeconds();
    result.longestSeconds = std::max(result.longestSeconds, now - last);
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
