#pragma once
// A display link: calls its block once a display frame (60 a second) on the
// run loop it is added to, at the frame boundaries of that loop's clock, so a
// test that advances virtual time sees one call a frame. A frame the loop was
// too busy to serve is skipped, not queued behind. Main thread only.

#include <cstdint>
#include <functional>
#include <memory>

#include "foundation/RunLoop.h"

namespace qvb::ui {

class DisplayLink : public std::enable_shared_from_this<DisplayLink> {
 public:
  using Block = std::function<void(DisplayLink&)>;
  static constexpr int kFramesPerSecond = 60;

  // A link that is not running yet: addToRunLoop starts it.
  static std::shared_ptr<DisplayLink> make(Block block);
  ~DisplayLink();

  // Starts the calls on `loop`, which keeps the link alive until it is
  // invalidated. A link runs on one loop; adding it again does nothing.
  void addToRunLoop(fnd::RunLoop& loop);
  // A paused link keeps its loop but skips frames until resumed.
  bool isPaused() const { return paused_; }
  void setPaused(bool paused);
  // Stops for good and drops the block with what it holds.
  void invalidate();
  bool isValid() const { return valid_; }

  // The time of the frame being served and of the next one, on the loop's
  // clock; both 0 before the first frame.
  double timestamp() const { return timestamp_; }
  double targetTimestamp() const { return timestamp_ + duration(); }
  double duration() const { return 1.0 / kFramesPerSecond; }

 private:
  explicit DisplayLink(Block block) : block_(std::move(block)) {}
  void schedule();
  void cancelPending();

  Block block_;
  fnd::RunLoop* loop_ = nullptr;
  fnd::RunLoop::TimerId pending_ = 0;
  std::int64_t lastFrame_ = -1;
  double timestamp_ = 0;
  bool paused_ = false, valid_ = true;
};

}  // namespace qvb::ui
