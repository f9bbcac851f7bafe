#pragma once
// The UI platform of one app context: the main run loop it animates on, the
// screen, the application object and its windows. The app context makes one
// and installs it with a Scope; platform code reaches it through current().
// Main thread only.

#include <functional>
#include <memory>
#include <vector>

#include "ui/DeviceProfile.h"
#include "ui/Orientation.h"

namespace qvb::fnd {
class RunLoop;
class NotificationCenter;
class Bundle;
}  // namespace qvb::fnd

namespace qvb::ui {

class Application;
class Screen;
class Window;
class AlertView;

// The rotation answers of every controller that keeps the platform's
// defaults; the app installs one from its own settings.
class DefaultOrientationPolicy {
 public:
  virtual ~DefaultOrientationPolicy() = default;
  virtual OrientationMask supportedInterfaceOrientations() const = 0;
  virtual bool shouldAutorotate() const = 0;
  virtual InterfaceOrientation preferredInterfaceOrientationForPresentation() const = 0;
};

// One block animation as it was asked for.
struct AnimationRecord {
  double duration = 0;
  double delay = 0;
};

class UIContext {
 public:
  struct Options {
    DeviceProfile profile = DeviceProfile::defaultProfile();
    // Where the platform posts its notifications (status-bar orientation);
    // none: they are not posted.
    fnd::NotificationCenter* notifications = nullptr;
    // Where named images are looked up; none: no named images.
    const fnd::Bundle* bundle = nullptr;
  };

  UIContext(fnd::RunLoop& runLoop, Options options);
  explicit UIContext(fnd::RunLoop& runLoop);
  ~UIContext();
  UIContext(const UIContext&) = delete;
  UIContext& operator=(const UIContext&) = delete;

  // The installed context. Aborts when none is: a programming error.
  static UIContext& current();
  static UIContext* currentOrNull();

  // Installs a context for the scope's lifetime, restoring the previous one.
  class Scope {
   public:
    explicit Scope(UIContext& ctx);
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    UIContext* previous_;
  };

  fnd::RunLoop& runLoop() { return runLoop_; }
  Screen& screen() { return *screen_; }
  Application& application() { return *application_; }
  fnd::NotificationCenter* notifications() { return notifications_; }
  const fnd::Bundle* bundle() const { return bundle_; }

  // Lays out every window on the next turn of the run loop; views call it
  // when they need layout.
  void scheduleLayout();
  // Runs the layout pass now.
  void layoutNow();

  // Old-style alert views keep themselves alive here while shown.
  void retainAlertView(std::shared_ptr<AlertView> alert);
  void releaseAlertView(const AlertView* alert);
  const std::vector<std::shared_ptr<AlertView>>& shownAlertViews() const { return alertViews_; }

  // The default rotation policy; none: the platform's own answers.
  void setDefaultOrientationPolicy(std::shared_ptr<const DefaultOrientationPolicy> policy) {
    orientationPolicy_ = std::move(policy);
  }
  const DefaultOrientationPolicy* defaultOrientationPolicy() const { return orientationPolicy_.get(); }

  // Every block animation started in this context, oldest first, so tests
  // can read the durations the code chose.
  const std::vector<AnimationRecord>& animationRecords() const { return animations_; }
  void recordAnimation(AnimationRecord record) { animations_.push_back(record); }
  void clearAnimationRecords() { animations_.clear(); }

 private:
  fnd::RunLoop& runLoop_;
  fnd::NotificationCenter* notifications_;
  const fnd::Bundle* bundle_;
  std::unique_ptr<Screen> screen_;
  std::unique_ptr<Application> application_;
  std::vector<std::shared_ptr<AlertView>> alertViews_;
  std::shared_ptr<const DefaultOrientationPolicy> orientationPolicy_;
  std::vector<AnimationRecord> animations_;
  bool layoutScheduled_ = false;
  std::shared_ptr<bool> alive_;
};

}  // namespace qvb::ui
