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

  const std::vector<std::shared_ptr<Window>>& windows() const { return windows_; }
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
};

}  // namespace qvb::ui
