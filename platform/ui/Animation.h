#pragma once
// Block animations, headless: the animation block runs at once, so views
// hold their final values straight away, and the completion runs on the main
// run loop once the delay and duration have passed (in tests, after
// VirtualRunLoop::advance). Without a UI context the completion runs at once.
// Each animation's duration and delay are recorded in the UI context.

#include <functional>

namespace qvb::ui {

class Animation {
 public:
  // The duration of the platform's implicit animations, in seconds.
  static constexpr double kDefaultDuration = 0.25;
  // The duration of an animated push, pop, presentation or dismissal.
  static constexpr double kTransitionDuration = 0.35;

  static void animate(double duration, const std::function<void()>& animations,
                      std::function<void(bool finished)> completion = {});
  static void animate(double duration, double delay, const std::function<void()>& animations,
                      std::function<void(bool finished)> completion = {});
  // Runs `task` on the main run loop after `seconds`, or at once without a
  // UI context; how transitions finish.
  static void after(double seconds, std::function<void()> task);
};

}  // namespace qvb::ui
