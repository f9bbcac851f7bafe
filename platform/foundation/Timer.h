#pragma once
// A timer on the main queue, one-shot or repeating, until invalidated.

#include <functional>
#include <memory>

#include "foundation/RunLoop.h"

namespace qvb::fnd {

class Timer : public std::enable_shared_from_this<Timer> {
 public:
  using Block = std::function<void(Timer&)>;

  // Starts at once; the first fire is after `interval` seconds. The run loop
  // keeps the timer alive while it is scheduled.
  static std::shared_ptr<Timer> scheduled(RunLoop& loop, double interval, bool repeats, Block block);
  ~Timer();

  void invalidate();
  bool isValid() const { return valid_; }
  double interval() const { return interval_; }

 private:
  Timer(RunLoop& loop, double interval, bool repeats, Block block);
  void schedule();

  RunLoop& loop_;
  double interval_;
  bool repeats_;
  Block block_;
  bool valid_ = true;
  RunLoop::TimerId pending_ = 0;
};

}  // namespace qvb::fnd
