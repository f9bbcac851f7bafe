/*
 * Runs the page commands for other apps, windows, media and caches. Handlers that need the web
 * container get it through hostsOf, stop when it or the host is gone, and leave the work to
 * AppWindowHost; the scheme checks ask only the application. ControlOpenApp writes the host's
 * isOpenOtherApp switch, which openApp and openBrowser read before they act. Replies go out
 * through the call itself, either at once or from a completion that keeps its own copy of it.
 */
#include "bridge/AppWindowCacheCommands.h"

#include "bridge/AppWindowHost.h"
#include "bridge/BridgeAlerts.h"
#include "bridge/BridgeHost.h"
#include "bridge/CacheClearingDisplay.h"
#include "bridge/OutsideAddress.h"
#include "core/AppContext.h"
#include "core/Config.h"
#include "foundation/Log.h"
#include "services/media/PlayerVC.h"
#include "services/media/ZRQPhotoBrowser.h"
#include "ui/Application.h"
#include "ui/Window.h"

namespace qvb {

namespace {

constexpr const char* kOtherAppsOff = "没有开启打开其他APP功能";

ui::Application& application() { return AppContext::current().ui().application(); }

// The host and its web container side, or nulls when either is gone.
struct Hosts {
  // Held strongly so that the raw container pointer taken from it stays usable for as long as this
  // value lives.
  std::shared_ptr<BridgeHost> bridge;
  AppWindowHost* container = nullptr;
  // Testing the container covers both, since hostsOf sets it only from a live host.
  explicit operator bool() const { return container != nullptr; }
};

Hosts hostsOf(const CommandCall& call) {
  Hosts hosts{call.lockHost()};
  if (hosts.bridge) hosts.container = hosts.bridge->appWindowHost();
  // Only a live host without a container is logged; a host that is already gone ends the command
  // silently.
  if (hosts.bridge && !hosts.container)
    fnd::log(std::string("bridge: ") + call.command->name + " needs the web container; ignored");
  return hosts;
}

// "openApp" and "openBrowser" test the wrapper's switch inside the handler.
bool mayOpenOtherApps(BridgeHost& host) {
  if (host.bridgeState().isOpenOtherApp) return true;
  // The page gets no reply on this path, only the user sees the alert.
  showBridgeAlert(host, kOtherAppsOff, AlertForm::AlertView);
  return false;
}

}  // namespace

// The scheme goes in as it is, without quotes or escaping. A missing one is written as "(null)",
// so a check without "urlScheme" answers {code:0,app:(null)}.
std::string AppWindowCacheCommands::appReply(bool code, const std::optional<std::string>& scheme) {
  return std::string("{code:") + (code ? "1" : "0") + ",app:" + scheme.value_or("(null)") + "}";
}

// An empty optional equals none of the names, so a missing type gives 0. The match is exact: "QQ"
// gives 2 but "qq" gives 0.
int AppWindowCacheCommands::browserCode(const std::optional<std::string>& type) {
  if (type == "UC") return 1;
  if (type == "QQ") return 2;
  if (type == "Google") return 3;
  return 0;
}

void AppWindowCacheCommands::cleanCache(const CommandCall& call) {
  auto hosts = hostsOf(call);
  if (!hosts) return;
  // Tested after the container, so a host without one is ignored and shows no alert.
  if (!configOn("JSControlCleanCache")) {
    showBridgeAlert(*hosts.bridge, "没有开启清除缓存功能", AlertForm::AlertView);
    return;
  }
  // The posted task holds the host weakly and looks up the container again, because the web view
  // may be closed before the task runs.
  std::weak_ptr<BridgeHost> weak = call.host;
  AppContext::current().runLoop().post([weak] {
    auto host = weak.lock();
    AppWindowHost* container = host ? host->appWindowHost() : nullptr;
    if (!container) return;
    auto clean = container->cacheCleaner();
    if (ui::Window* window = host->hostWindow()) {
      showCacheClearing(*window, std::move(clean));
      return;
    }
    // Nothing to show it on: the caches still go.
    fnd::log("bridge: cleanCache on no window, cleared without a display");
    // The cleaner is moved into the task, which outlives this function, and its answer is dropped
    // because no display is there to show it.
    AppContext::current().globalQueue().async([clean = std::move(clean)] { (void)clean(); });
  });
}

void AppWindowCacheCommands::awakeOtherWebview(const CommandCall& call) {
  auto hosts = hostsOf(call);
  if (!hosts) return;
  std::string address = call.text("webviewUrl").value_or("");
  // A missing, non-string or empty "webviewUrl" all end up here.
  if (address.empty()) address = hosts.bridge->myWebView()->url();
  hosts.container->openWithUrl(address);
}

void AppWindowCacheCommands::checkAppInstalled(const CommandCall& call) {
  auto scheme = call.text("urlScheme");
  // The scheme is tested before it is dereferenced, so a missing one answers code 0 without asking
  // the platform.
  call.reply(appReply(scheme && application().canOpenURL(*scheme), scheme));
}

void AppWindowCacheCommands::openApp(const CommandCall& call) {
  auto hosts = hostsOf(call);
  if (!hosts || !mayOpenOtherApps(*hosts.bridge)) return;
  auto scheme = call.text("urlScheme");
  // A local file, a script or this app's own return (a login, a payment)
  // is not an outside app's to open.
  if (!scheme || !OutsideAddress::forApp(*scheme, "openApp") || !application().canOpenURL(*scheme)) {
    call.reply(appReply(false, scheme));
    return;
  }
  // The completion may run after this handler has returned, so it captures the call and the scheme
  // by value.
  application().openURL(*scheme, [call, scheme](bool ok) { call.reply(appReply(ok, scheme)); });
}

void AppWindowCacheCommands::checkWX(const CommandCall& call) {
  call.reply(application().canOpenURL("wechat://") ? "1" : "0");
}

void AppWindowCacheCommands::checkZFB(const CommandCall& call) {
  call.reply(application().canOpenURL("alipay://") ? "1" : "0");
}

void AppWindowCacheCommands::getCacheSize(const CommandCall& call) {
  auto hosts = hostsOf(call);
  if (hosts) call.reply(hosts.container->cacheSizeText());
}

void AppWindowCacheCommands::openBrowser(const CommandCall& call) {
  auto hosts = hostsOf(call);
  if (!hosts || !mayOpenOtherApps(*hosts.bridge)) return;
  hosts.container->openUrlWithBrowser(call.text("url").value_or(""), browserCode(call.text("type")),
                                      [call](int result) { call.reply(std::to_string(result)); });
}

void AppWindowCacheCommands::playVideo(const CommandCall& call) {
  auto host = call.lockHost();
  if (!host) return;
  auto player = std::make_shared<PlayerVC>();
  player->setVideoUrl(call.text("videoUrl").value_or(""));
  player->setVideoTitle(call.text("title").value_or(""));
  player->setModalPresentationStyle(ui::ModalPresentationStyle::FullScreen);
  // Only a window with a root controller is needed here, so playVideo works on a host without a
  // web container.
  ui::Window* window = host->hostWindow();
  ui::ViewControllerPtr root = window ? window->rootViewController() : nullptr;
  if (!root) {
    fnd::log("bridge: playVideo not shown, the web view is on no window");
    return;
  }
  root->presentViewController(player, true);
}

void AppWindowCacheCommands::OpenImages(const CommandCall& call) {
  const fnd::Value* imgs = fnd::member(call.body, "imgs");
  // Returning on an empty list keeps the initial index 0 below within the photos.
  if (!imgs || !imgs->is_array() || imgs->empty()) return;
  auto browser = ZRQPhotoBrowser::make();
  browser->setPhotos(ZRQPhoto::photosWithAddresses(*imgs));
  browser->setInitSelectIndex(0);
  if (const fnd::Value* title = fnd::member(call.body, "title"))
    browser->setTitles(ZRQPhotoBrowser::titlesFromValue(*title));
  browser->setOrientation(static_cast<int>(fnd::integerValue(fnd::member(call.body, "orientation"))));
  // It keeps itself while it shows.
  browser->show();
}

void AppWindowCacheCommands::OpenWindow(const CommandCall& call) {
  auto hosts = hostsOf(call);
  if (hosts) hosts.container->openWindowFromPage(call.text("url").value_or(""));
}

void AppWindowCacheCommands::CloseTopWindow(const CommandCall& call) {
  auto hosts = hostsOf(call);
  if (hosts) hosts.container->closeWindowWithRefresh(false);
}

void AppWindowCacheCommands::CloseTopWindowRefresh(const CommandCall& call) {
  auto hosts = hostsOf(call);
  if (hosts) hosts.container->closeWindowWithRefresh(true);
}

void AppWindowCacheCommands::UNReplacementResource(const CommandCall& call) {
  auto hosts = hostsOf(call);
  if (hosts) hosts.container->wkUNRegisterScheme();
}

void AppWindowCacheCommands::ReplacementResource(const CommandCall& call) {
  auto hosts = hostsOf(call);
  if (hosts) hosts.container->wkRegisterScheme();
}

void AppWindowCacheCommands::ControlOpenApp(const CommandCall& call) {
  // With version "3" the page cannot change the switch in either direction; it keeps the value it
  // had.
  if (fnd::textValue(config("WebAppCodeVersion")) == "3") return;
  if (auto host = call.lockHost())
    host->bridgeState().isOpenOtherApp = fnd::boolValue(fnd::member(call.body, "type"));
}

}  // namespace qvb
