#include "foundation/Timer.h"

namespace qvb::fnd {

Timer::Timer(RunLoop& loop, double interval, bool repeats, Block block)
    : loop_(loop), interval_(interval), repeats_(repeats), block_(std::move(block)) {}

Timer::~Timer() {
  if (pending_) loop_.cancel(pending_);
}

std::shared_ptr<Timer> Timer::scheduled(RunLoop& loop, double interval, bool repeats, Block block) {
  std::shared_ptr<Timer> timer(new Timer(loop, interval, repeats, std::move(block)));
  timer->schedule();
  return timer;
}

void Timer::schedule() {
  // The pending task owns the timer, as the platform's run loop retains a
  // scheduled timer.
  auto self = shared_from_this();
  pending_ = loop_.postAfter(interval_, [self] {
    self->pending_ = 0;
    if (!self->valid_) return;
    if (!self->repeats_) self->valid_ = false;
    auto block = self->block_;  // the block may invalidate and release the timer
    if (block) block(*self);
    if (self->valid_ && self->repeats_) self->schedule();
  });
}

void Timer::invalidate() {
  valid_ = false;
  if (pending_) {
    loop_.cancel(pending_);
    pending_ = 0;
  }
  block_ = nullptr;
}

}  // namespace qvb::fnd
