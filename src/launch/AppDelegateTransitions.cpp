// Leaving and returning: the brightness a page asked for gives way to the
// device's while the app is away and ramps back over about a second on
// return; the badge is cleared and the customer-service chat connection
// follows the app. The audio flag's session stays with the platform, which
// has no shared session here to activate.

#include "core/AppContext.h"
#include "device/AudioSessionActivation.h"
#include "foundation/Log.h"
#include "foundation/Timer.h"
#include "launch/AppDelegate.h"
#include "sdk/ChatClient.h"
#include "ui/Application.h"
#include "ui/Screen.h"

namespace qvb {

namespace {

constexpr double kRampInterval = 0.01;
constexpr int kRampSteps = 100;

}  // namespace

void AppDelegate::clearBadge() {
  ui::Application::shared().setApplicationIconBadgeNumber(0);
  ctx_.clients().push->resetBadge();
}

void AppDelegate::stopRamp() {
  if (rampTimer_) rampTimer_->invalidate();
  rampTimer_.reset();
}

void AppDelegate::applicationWillResignActive() {
  if (preserveAppB) {
    stopRamp();
    ctx_.ui().screen().setBrightness(deviceBrightness_);
  }
  if (!AudioPlayBG) {
    auto& audio = ctx_.shared<dev::AudioSessionActivation>();
    audio.setActive(true);
    audio.setCategory(dev::AudioSessionActivation::Category::Playback);
  }
  clearBadge();
}

void AppDelegate::applicationDidEnterBackground() {
  clearBadge();
  ctx_.clients().chat->closeServiceConnection();
}

void AppDelegate::applicationWillEnterForeground() {
  clearBadge();
  ctx_.clients().chat->openServiceConnection();
}

void AppDelegate::applicationDidBecomeActive() {
  ctx_.shared<dev::AudioSessionActivation>().setActive(false);
  if (preserveAppB) {
    // The user may have changed the device's brightness while away.
    deviceBrightness_ = ctx_.ui().screen().brightness();
    rampStep = 0;
    stopRamp();
    std::weak_ptr<AppDelegate> weak = weak_from_this();
    rampTimer_ = fnd::Timer::scheduled(ctx_.runLoop(), kRampInterval, true, [weak](fnd::Timer&) {
      if (auto self = weak.lock()) self->timerFire();
    });
    timerFire();
  }
  clearBadge();
}

void AppDelegate::timerFire() {
  const int step = rampStep++;
  if (step < kRampSteps) {
    ctx_.ui().screen().setBrightness(deviceBrightness_ +
                                     (appBrightness - deviceBrightness_) * (step + 1) / kRampSteps);
    return;
  }
  stopRamp();
  ctx_.ui().screen().setBrightness(appBrightness);
}

}  // namespace qvb
