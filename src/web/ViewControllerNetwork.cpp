// The page's watch of the network, from the root container's "999" on: a
// lost connection is told, a failed first load is tried again when the
// network is back, and a phone that forbids the app cellular data while no
// Wi-Fi is joined is pointed to the settings.

#include "core/AppContext.h"
#include "core/Config.h"
#include "foundation/Log.h"
#include "ui/AlertController.h"
#include "ui/Application.h"
#include "ui/NavigationController.h"
#include "ui/TabBarController.h"
#include "web/ViewController.h"

namespace qvb {

namespace {

// The app's own page in the system settings.
constexpr const char* kSettingsUrl = "app-settings:";

}  // namespace

void ViewController::startHostReachNotifier() {
  AppContext& ctx = AppContext::current();
  hostReach_->startNotifier(ctx.runLoop(), ctx.notificationCenter());
}

// Every live page acts, whatever its tab.
void ViewController::functionHVKWebview(const fnd::Notification& note) {
  const std::string code = fnd::textOrEmpty(&note.object);
  if (code == "5") {
    fnd::log("forward");
    myWebView_->myWebView()->goForward();
    return;
  }
  if (code == "6") {
    fnd::log("back");
    myWebView_->webviewBack();
    return;
  }
  if (code == "7") {
    myWebView_->myWebView()->reload();
    return;
  }
  if (code == "8") {
    // Only the page in the window can present: the prompt shows once.
    if (view()->window() && !presentedViewController()) askToQuit();
    return;
  }
  if (code != "999") return;
  // The launch screens are gone: from now on the page watches.
  if (!isObserver)
    observe(fnd::Reachability::kNetworkReachabilityChangedNotification, &ViewController::reachabilityChanged);
  isObserver = true;
  network();
}

// Whichever monitor sent the notice: the page's own, or the app's (which a
// change of the phone's network reports).
void ViewController::reachabilityChanged(const fnd::Notification& note) {
  if (!isObserver) return;
  auto status = fnd::Reachability::statusOf(note);
  if (!status) return;
  if (*status != fnd::Reachability::Status::NotReachable) {
    if (!isReachable && firstLoadState == 1) reloadSelf();
    isReachable = true;
    return;
  }
  isReachable = false;
  showSettingsAlert("网络连接异常", "无法连接到网络，是否前去设置？", "设置");
}

bool ViewController::isShownTabPage() const {
  ui::TabBarController* tabs = tabBarController();
  if (!tabs) return true;
  ui::ViewControllerPtr selected = tabs->selectedViewController();
  return selected && (selected.get() == this ||
                      selected.get() == static_cast<ui::ViewController*>(navigationController()));
}

void ViewController::reloadSelf() {
  if (isShownTabPage()) loadStartAddress();
}

void ViewController::showSettingsAlert(const std::string& title, const std::string& message,
                                       const std::string& settingsButton) {
  // Only the page on screen can present, so the alert shows once.
  if (!view()->window() || presentedViewController()) return;
  auto alert = ui::AlertController::make(title, message, ui::AlertController::Style::Alert);
  alert->addAction({"取消", ui::AlertAction::Style::Cancel, {}});
  alert->addAction({settingsButton, ui::AlertAction::Style::Default,
                    [](const ui::AlertAction&) { ui::Application::shared().openURL(kSettingsUrl); }});
  presentViewController(alert, true);
}

void ViewController::network() {
  std::weak_ptr<ViewController> weak = self();
  AppContext& ctx = AppContext::current();
  // Read here: the report comes on a worker, where no context is current.
  const bool hint = configOn("isNetorNot");
  std::shared_ptr<dev::WiFi> wifi = ctx.devices().wifi;
  fnd::RunLoop& loop = ctx.runLoop();
  startValidateNetworkAuthorization([weak, hint, wifi, &loop](dev::CellularRestriction state) {
    if (state == dev::CellularRestriction::NotRestricted) {
      fnd::log("kCTCellularDataNotRestricted");
      return;
    }
    if (state != dev::CellularRestriction::Restricted) {
      fnd::log("kCTCellularDataRestrictedStateUnknown");
      return;
    }
    std::optional<fnd::Value> info = fetchWifiSSIDInfo(*wifi);
    if (!fnd::textOrEmpty(info ? fnd::member(*info, "SSID") : nullptr).empty() || !hint) return;
    // The page itself is touched on the main thread only.
    loop.post([weak] {
      auto page = weak.lock();
      if (page && page->isShownTabPage()) page->showSettingsAlert("提示", "您已关闭无线局域网", "去设置");
    });
  });
}

void ViewController::startValidateNetworkAuthorization(std::function<void(dev::CellularRestriction)> block) {
  AppContext& ctx = AppContext::current();
  ctx.devices().cellularData->reportRestrictedState(ctx.globalQueue(), std::move(block));
}

std::optional<fnd::Value> ViewController::fetchWifiSSIDInfo() {
  return fetchWifiSSIDInfo(*AppContext::current().devices().wifi);
}

std::optional<fnd::Value> ViewController::fetchWifiSSIDInfo(const dev::WiFi& wifi) {
  auto network = wifi.currentNetwork();
  if (!network) return std::nullopt;
  return fnd::Value{{"SSID", network->ssid}};
}

}  // namespace qvb
