// The application's life as the platform drives it: launch, the four
// transitions, and what outside apps and the push service hand it.

#include "foundation/AddressRules.h"
#include "foundation/Log.h"
#include "ui/Application.h"

namespace qvb::ui {

// Keeps the application's state and hands platform events to the delegates. A request is first
// checked by allowed(); a refused one is logged, changes no state and reaches no delegate. A
// transition then sets the state through moveTo() before the delegate hears of it. The states form
// a chain, background to inactive to active and back the same way, so leaving the active state for
// the background takes resignActive() and then enterBackground(). Deliveries need a launched app
// but accept it in any state.
const char* applicationStateName(ApplicationState state) {
  switch (state) {
    case ApplicationState::Active:
      return "active";
    case ApplicationState::Inactive:
      return "inactive";
    case ApplicationState::Background:
      return "background";
  }
  return "inactive";
}

namespace {

void traceAnswer(const std::string& what, bool taken) {
  fnd::trace("app " + what + (taken ? ": YES" : ": NO"));
}

}  // namespace

// With `needsLaunch` false the app must not have launched yet, which is launch()'s case. An empty
// `from` accepts any state. Asked for the background while active, it finds a launched app that is
// not Inactive, logs "background refused: the app is active" and gives false.
bool Application::allowed(std::string_view step, bool needsLaunch,
                          std::optional<ApplicationState> from) const {
  std::string why;
  if (needsLaunch && !launched_)
    why = "the app has not launched";
  else if (!needsLaunch && launched_)
    why = "the app has launched already";
  else if (from && state_ != *from)
    why = std::string("the app is ") + applicationStateName(state_);
  if (why.empty()) return true;
  fnd::log("application: " + std::string(step) + " refused: " + why);
  return false;
}

void Application::moveTo(ApplicationState state, std::string_view step) {
  state_ = state;
  fnd::trace("app " + std::string(step));
}

bool Application::launch(const fnd::Value& launchOptions) {
  if (!allowed("launch", false, std::nullopt)) return false;
  // Not traced: what the launch shows comes first.
  launched_ = true;
  // Both fields are set before the delegate's call, so a second launch() from inside it is
  // refused, while deliveries made there pass.
  state_ = ApplicationState::Inactive;
  if (auto d = delegate_.lock()) d->didFinishLaunchingWithOptions(launchOptions);
  // The delegate may have ended the run while launching.
  if (exitCode_) return true;
  // Needs the Inactive state set above; if the delegate has already moved the state on, this is
  // refused and launch() gives false.
  return becomeActive();
}

bool Application::resignActive() {
  if (!allowed("resign-active", true, ApplicationState::Active)) return false;
  moveTo(ApplicationState::Inactive, "resign-active");
  if (auto d = delegate_.lock()) d->applicationWillResignActive();
  return true;
}

bool Application::enterBackground() {
  if (!allowed("background", true, ApplicationState::Inactive)) return false;
  moveTo(ApplicationState::Background, "background");
  if (auto d = delegate_.lock()) d->applicationDidEnterBackground();
  return true;
}

bool Application::enterForeground() {
  if (!allowed("foreground", true, ApplicationState::Background)) return false;
  moveTo(ApplicationState::Inactive, "foreground");
  if (auto d = delegate_.lock()) d->applicationWillEnterForeground();
  return true;
}

bool Application::becomeActive() {
  if (!allowed("become-active", true, ApplicationState::Inactive)) return false;
  moveTo(ApplicationState::Active, "become-active");
  if (auto d = delegate_.lock()) d->applicationDidBecomeActive();
  return true;
}

bool Application::deliverHandleOpenURL(const std::string& url, bool* answer) {
  if (!allowed("handle-open-url", true, std::nullopt)) return false;
  auto d = delegate_.lock();
  // No delegate counts as a NO. The locked pointer keeps the delegate alive through the call.
  bool taken = d && d->handleOpenURL(url);
  traceAnswer("handle-url " + fnd::addressForLog(url), taken);
  // The return value tells whether the app could be asked, `answer` what the delegate said; a
  // refused call leaves `answer` unwritten.
  if (answer) *answer = taken;
  return true;
}

bool Application::deliverOpenURL(const std::string& url, const std::string& sourceApplication, bool* answer) {
  if (!allowed("open-url", true, std::nullopt)) return false;
  auto d = delegate_.lock();
  bool taken = d && d->openURL(url, sourceApplication, fnd::Value());
  traceAnswer("opened-with " + fnd::addressForLog(url), taken);
  if (answer) *answer = taken;
  return true;
}

bool Application::deliverUserActivity(const UserActivity& activity, bool* answer) {
  if (!allowed("user-activity", true, std::nullopt)) return false;
  auto d = delegate_.lock();
  bool taken = d && d->continueUserActivity(activity);
  traceAnswer("user-activity " + fnd::addressForLog(activity.webpageURL), taken);
  if (answer) *answer = taken;
  return true;
}

bool Application::deliverDeviceToken(const fnd::Bytes& token) {
  if (!allowed("device-token", true, std::nullopt)) return false;
  if (auto d = delegate_.lock()) d->didRegisterForRemoteNotificationsWithDeviceToken(token);
  return true;
}

bool Application::deliverRemoteNotification(const fnd::Value& payload,
                                            std::function<void(BackgroundFetchResult)> completion) {
  if (!allowed("remote-notification", true, std::nullopt)) return false;
  fnd::trace("app push " + fnd::toJson(fnd::valueForLog(payload)));
  auto d = delegate_.lock();
  // An empty completion picks the delegate's overload without one. Otherwise it passes to the
  // delegate, or is called here with NoData when there is no delegate, so the sender still hears
  // back.
  if (!completion) {
    if (d) d->didReceiveRemoteNotification(payload);
    return true;
  }
  if (d)
    d->didReceiveRemoteNotification(payload, std::move(completion));
  else
    completion(BackgroundFetchResult::NoData);
  return true;
}

bool Application::deliverNotificationResponse(const fnd::Value& payload) {
  if (!allowed("notification-response", true, std::nullopt)) return false;
  fnd::trace("app push-open " + fnd::toJson(fnd::valueForLog(payload)));
  // The notification delegate comes first; without one the opened push goes to the application
  // delegate as an ordinary remote notification.
  if (auto n = notificationDelegate_.lock()) {
    n->didReceiveNotificationResponse(payload, [] {});
    return true;
  }
  if (auto d = delegate_.lock()) d->didReceiveRemoteNotification(payload);
  return true;
}

bool Application::deliverNotificationWillPresent(const fnd::Value& payload) {
  if (!allowed("notification-will-present", true, std::nullopt)) return false;
  auto n = notificationDelegate_.lock();
  // Unlike the other deliveries, this one also gives false when there is no delegate to ask.
  if (!n) return false;
  n->willPresentNotification(payload, [](unsigned) {});
  return true;
}

}  // namespace qvb::ui
