#pragma once
// How long the main loop went without a turn while background work ran: the
// test runs the loop as the app would, one task at a time, and keeps the
// longest wall time a task held the main thread. A task that works (a
// decode, a copy) or blocks (a wait on another thread, on a file) shows as a
// gap of its length. The time a loaded machine leaves the thread runnable but
// without a core is the kernel's, not the task's: it is taken out (the
// thread's run delay, from schedstat), so the figure holds on a busy CI
// machine too.

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <string>

#include "foundation/RunLoop.h"

namespace qvb::test {

// Seconds the calling thread has waited, runnable, for a core; 0 where the
// kernel does not tell.
inline double threadRunDelaySeconds() {
  std::ifstream in("/proc/thread-self/schedstat");
  unsigned long long running = 0, waiting = 0;
  if (!(in >> running >> waiting)) return 0;
  return static_cast<double>(waiting) / 1e9;
}

struct GapResult {
  // Whether `done` came to hold within the time allowed.
  bool done = false;
  double longestSeconds = 0;
  // Tasks the loop ran meanwhile.
  long turns = 0;
};

// Runs `loop` until `done()` holds or `realSeconds` of wall time pass.
inline GapResult longestMainLoopGap(fnd::VirtualRunLoop& loop, const std::function<bool()>& done,
                                    double realSeconds = 60) {
  using Clock = std::chrono::steady_clock;
  const auto start = Clock::now();
  GapResult result;
  while (!(result.done = done())) {
    if (std::chrono::duration<double>(Clock::now() - start).count() > realSeconds) break;
    const auto before = Clock::now();
    const double delayBefore = threadRunDelaySeconds();
    if (!loop.runOneReady()) {
      // Idle: the loop would turn at once for whatever comes.
      loop.waitForWork(0.01);
      continue;
    }
    const double wall = std::chrono::duration<double>(Clock::now() - before).count();
    result.longestSeconds = std::max(result.longestSeconds, wall - (threadRunDelaySeconds() - delayBefore));
    ++result.turns;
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
