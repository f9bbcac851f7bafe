#include "ui/DisplayLink.h"

#include <cmath>

namespace qvb::ui {

std::shared_ptr<DisplayLink> DisplayLink::make(Block block) {
  return std::shared_ptr<DisplayLink>(new DisplayLink(std::move(block)));
}

DisplayLink::~DisplayLink() { cancelPending(); }

void DisplayLink::addToRunLoop(fnd::RunLoop& loop) {
  if (loop_ || !valid_) return;
  loop_ = &loop;
  schedule();
}

void DisplayLink::setPaused(bool paused) {
  if (paused == paused_) return;
  paused_ = paused;
  if (paused) {
    cancelPending();
  } else if (loop_ && valid_) {
    schedule();
  }
}

void DisplayLink::invalidate() {
  valid_ = false;
  cancelPending();
  block_ = nullptr;
}

void DisplayLink::cancelPending() {
  if (!pending_) return;
  loop_->cancel(pending_);
  pending_ = 0;
}

void DisplayLink::schedule() {
  // The next boundary after now (a hair of slack for the clock's rounding),
  // never one already served.
  const double now = loop_->now();
  std::int64_t frame = static_cast<std::int64_t>(std::floor(now * kFramesPerSecond + 1e-6)) + 1;
  if (frame <= lastFrame_) frame = lastFrame_ + 1;
  const double due = static_cast<double>(frame) / kFramesPerSecond;
  // The pending task owns the link, as a run loop retains what is added to it.
  auto self = shared_from_this();
  pending_ = loop_->postAfter(std::max(0.0, due - now), [self, frame] {
    self->pending_ = 0;
    if (!self->valid_ || self->paused_) return;
    // A late loop serves the latest boundary it has reached.
    const auto reached = static_cast<std::int64_t>(std::floor(self->loop_->now() * kFramesPerSecond + 1e-6));
    self->lastFrame_ = std::max(frame, reached);
    self->timestamp_ = static_cast<double>(self->lastFrame_) / kFramesPerSecond;
    auto block = self->block_;  // the block may invalidate the link
    if (block) block(*self);
    if (self->valid_ && !self->paused_ && !self->pending_) self->schedule();
  });
}

}  // namespace qvb::ui
