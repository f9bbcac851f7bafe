#pragma once
// The application object: status bar (style, hidden, orientation), the
// interface orientations the app allows, the icon badge, opening URLs in
// other apps, the windows and the key window, and exit. Main thread only.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/Value.h"
#include "ui/ApplicationDelegate.h"
#include "ui/Geometry.h"
#include "ui/Orientation.h"

namespace qvb::ui {

class UIContext;
class Window;

enum class StatusBarStyle { Default, LightContent, DarkContent };

class Application {
 public:
  // Posted (through the context's notification centre) after the status bar
  // orientation changed; the object is the new orientation's number.
  static constexpr const char* kDidChangeStatusBarOrientationNotification =
      "UIApplicationDidChangeStatusBarOrientationNotification";

  explicit Application(UIContext& ctx);
  ~Application();

  // The application of the current UI context.
  static Application& shared();

  StatusBarStyle statusBarStyle() const { return statusBarStyle_; }
  // Changes are traced: "statusbar style=default|light|dark".
  void setStatusBarStyle(StatusBarStyle s, bool animated = false);
  bool isStatusBarHidden() const { return statusBarHidden_; }
  // Changes are traced: "statusbar hidden=0|1".
  void setStatusBarHidden(bool hidden, bool animated = false);
  InterfaceOrientation statusBarOrientation() const { return orientation_; }
  // Turns the interface: the screen's bounds and every window follow, and
  // the change is posted. Unknown is ignored.
  void setStatusBarOrientation(InterfaceOrientation o, bool animated = false);
  // Zero height while hidden and in landscape, where phones hide it.
  Rect statusBarFrame() const;

  // What the app allows for its windows (its delegate's answer, its
  // Info.plist); controllers narrow it. All by default.
  OrientationMask supportedInterfaceOrientations() const { return supported_; }
  void setSupportedInterfaceOrientations(OrientationMask m) { supported_ = m; }
  // How the device is held; a test turns it with rotateDevice.
  InterfaceOrientation deviceOrientation() const { return device_; }
  void rotateDevice(InterfaceOrientation o);

  long applicationIconBadgeNumber() const { return badge_; }
  void setApplicationIconBadgeNumber(long n) { badge_ = n; }

  // Other apps: http and https open in the browser; any other scheme only
  // when an app that answers it is installed (none by default; tests and
  // qvb-app's --fakes install them). An installed app that refuses is there
  // but answers every opening with a failure.
  void setSchemeInstalled(std::string_view scheme, bool installed, bool refuses = false);
  // Whether the URL would open: http and https always; another scheme only
  // when the bundle's Info.plist lists it under "LSApplicationQueriesSchemes"
  // (letter case aside) and an app answers it. Any other scheme is a
  // question the app may not ask, answered false.
  bool canOpenURL(std::string_view url) const;
  // Opens the URL in the app that answers its scheme (no query list needed);
  // the completion runs on the main run loop with the outcome.
  void openURL(std::string_view url, std::function<void(bool success)> completion = {});
  const std::vector<std::string>& openedURLs() const { return opened_; }

  // Ends the run loop and records the code; never ends the process.
  void exit(int code);
  std::optional<int> exitCode() const { return exitCode_; }

  // ---- Phone settings the app reads or sets
  // The address of the app's own page of the system settings; it always
  // opens.
  static constexpr const char* kOpenSettingsURLString = "app-settings:";
  // Posted (through the context's notification centre, object null) after
  // the user took a screenshot.
  static constexpr const char* kUserDidTakeScreenshotNotification =
      "UIApplicationUserDidTakeScreenshotNotification";
  // While disabled the screen stays on. Traced.
  bool isIdleTimerDisabled() const { return idleTimerDisabled_; }
  void setIdleTimerDisabled(bool disabled);
  // The notification types (alert 1, badge 2, sound 4) the user allows the
  // app; none here, as the app never asked.
  unsigned currentUserNotificationTypes() const { return notificationTypes_; }
  void setCurrentUserNotificationTypes(unsigned types) { notificationTypes_ = types; }
  // The user took a screenshot: posts the notice.
  void userDidTakeScreenshot();

  // ---- The life of the app, as the platform drives it
  // Not launched until launch(); then inactive, active or in the background.
  // Each step below runs only from the state the platform would call it in:
  // a step out of order is refused (logged, answered false) and the delegate
  // hears nothing of it. Steps after the launch are traced "app STEP".
  ApplicationState applicationState() const { return state_; }
  bool isLaunched() const { return launched_; }
  // The delegate is not owned; one that has gone hears nothing.
  void setDelegate(std::weak_ptr<ApplicationDelegate> delegate) { delegate_ = std::move(delegate); }
  // The system's notification centre delegate, set by whoever handles
  // pushes; not owned.
  void setNotificationCenterDelegate(std::weak_ptr<UserNotificationCenterDelegate> delegate) {
    notificationDelegate_ = std::move(delegate);
  }
  // Launches (inactive, the delegate's didFinishLaunchingWithOptions), then
  // becomes active. Once.
  bool launch(const fnd::Value& launchOptions);
  // Active to inactive.
  bool resignActive();
  // Inactive to background.
  bool enterBackground();
  // Background to inactive.
  bool enterForeground();
  // Inactive to active.
  bool becomeActive();
  // What outside apps and the system hand a launched app. `answer` is the
  // delegate's (false without one).
  bool deliverHandleOpenURL(const std::string& url, bool* answer = nullptr);
  bool deliverOpenURL(const std::string& url, const std::string& sourceApplication, bool* answer = nullptr);
  bool deliverUserActivity(const UserActivity& activity, bool* answer = nullptr);
  bool deliverDeviceToken(const fnd::Bytes& token);
  // A push: through the fetch form when `completion` is set, else the older
  // form.
  bool deliverRemoteNotification(const fnd::Value& payload,
                                 std::function<void(BackgroundFetchResult)> completion = {});
  // The user opened a push: to the notification centre delegate, or, with
  // none (systems before 10), as a push through the older form.
  bool deliverNotificationResponse(const fnd::Value& payload);
  // A push while active, offered to the notification centre delegate; false
  // when there is none.
  bool deliverNotificationWillPresent(const fnd::Value& payload);

  // In the order they first became key.
  const std::vector<std::shared_ptr<Window>>& windows() const { return windows_; }
  // The visible windows as a person sees them, front first: a higher level
  // in front; within a level the key window, then the newer before the older.
  std::vector<std::shared_ptr<Window>> windowsFrontToBack() const;
  std::shared_ptr<Window> keyWindow() const { return key_.lock(); }
  void setKeyWindow(const std::shared_ptr<Window>& window);

 private:
  UIContext& ctx_;
  StatusBarStyle statusBarStyle_ = StatusBarStyle::Default;
  bool statusBarHidden_ = false;
  InterfaceOrientation orientation_ = InterfaceOrientation::Portrait;
  InterfaceOrientation device_ = InterfaceOrientation::Portrait;
  OrientationMask supported_ = orientation_mask::All;
  long badge_ = 0;
  // Installed schemes, each with whether its app refuses to open.
  std::map<std::string, bool> schemes_;
  std::vector<std::string> opened_;
  std::optional<int> exitCode_;
  std::vector<std::shared_ptr<Window>> windows_;
  std::weak_ptr<Window> key_;
  bool idleTimerDisabled_ = false;
  unsigned notificationTypes_ = 0;
  bool launched_ = false;
  ApplicationState state_ = ApplicationState::Inactive;
  std::weak_ptr<ApplicationDelegate> delegate_;
  std::weak_ptr<UserNotificationCenterDelegate> notificationDelegate_;
  // Whether `step` may run now; refusals are logged.
  bool allowed(std::string_view step, bool needsLaunch, std::optional<ApplicationState> from) const;
  void moveTo(ApplicationState state, std::string_view step);
};

// The state's name in traces and refusals: "active", "inactive",
// "background".
const char* applicationStateName(ApplicationState state);

}  // namespace qvb::ui
