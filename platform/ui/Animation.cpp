/*
 * Runs the animation block at once and defers only the completion, through after().
 */
#include "ui/Animation.h"

#include <algorithm>
#include <cmath>

#include "foundation/RunLoop.h"
#include "ui/UIContext.h"

namespace qvb::ui {

void Animation::animate(double duration, const std::function<void()>& animations,
                        std::function<void(bool)> completion) {
  animate(duration, 0, animations, std::move(completion));
}

void Animation::animate(double duration, double delay, const std::function<void()>& animations,
                        std::function<void(bool)> completion) {
  if (auto* ctx = UIContext::currentOrNull()) ctx->recordAnimation({duration, delay});
  if (animations) animations();
  if (!completion) return;
  // Each part counts only when finite and positive, so a duration of 0.3 with a delay of -1 still
  // waits 0.3 seconds.
  double total = 0;
  if (std::isfinite(duration) && duration > 0) total += duration;
  if (std::isfinite(delay) && delay > 0) total += delay;
  after(total, [completion = std::move(completion)] { completion(true); });
}

void Animation::after(double seconds, std::function<void()> task) {
  auto* ctx = UIContext::currentOrNull();
  if (!ctx) {
    task();
    return;
  }
  // With 0.0 as the first argument a NaN also becomes 0, because std::max keeps the first when the
  // comparison is false.
  ctx->runLoop().postAfter(std::max(0.0, seconds), std::move(task));
}

}  // namespace qvb::ui
