// What the page keeps and watches beyond its loads: the cookie copy across
// launches, the engine copy's script, the network watch from "999" on, and
// the cache clearing display.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/AppContext.h"
#include "device/CellularData.h"
#include "device/WiFi.h"
#include "foundation/HttpClient.h"
#include "foundation/Reachability.h"
#include "support/LogCapture.h"
#include "ui/AlertController.h"
#include "ui/Application.h"
#include "ui/ImageView.h"
#include "ui/TabBarController.h"
#include "ui/Window.h"
#include "web/WKCookieSyncManager.h"
#include "web_pages/PageFixture.h"

namespace qvb {
namespace {

namespace fs = std::filesystem;
using fnd::Value;
using test::Page;
using test::pageWebView;
using test::writeText;
using Status = fnd::Reachability::Status;

// The start address for these pages, on the loopback host. The reload test compares the last
// request with it, so a page sent anywhere else is noticed.
constexpr const char* kStart = "http://127.0.0.1/start";

// Domain, path and expiry are the same for each cookie made here, so two cookies differ by name
// and value alone. The distant expiry keeps them from lapsing while a test runs.
fnd::HttpCookie cookie(std::string name, std::string value) {
  fnd::HttpCookie c;
  c.domain = "127.0.0.1";
  c.path = "/";
  c.name = std::move(name);
  c.value = std::move(value);
  c.expires = 4102444800;  // 2100
  return c;
}

// ---- Cookies ----

TEST(ViewControllerCookies, AFinishedLoadSavesTheCookiesAndTheNextPageRestoresThemUnchanged) {
  Page page(Value::object());
  // Both loads below come from one Page and so use this same storage, which lets the test fill it,
  // empty it and see what a later load puts back.
  fnd::HttpCookieStorage& storage = page.ctx().httpClient().cookieStorage();
  const std::vector<fnd::HttpCookie> hostile = {cookie("plain", "1"), cookie("quote", "');alert(1);//"),
                                                cookie("slash", "a\\b"), cookie("separator", "x\u2028y")};
  // No copy yet: restoring does nothing.
  auto first = page.load([](ViewController& v) { v.setBeginUrl(kStart); });
  EXPECT_TRUE(storage.cookies().empty());

  for (const auto& c : hostile) ASSERT_TRUE(storage.setCookie(c));
  // The finish callback is called by hand, since saving hangs on it and not on the cookies being
  // set.
  first->webViewDidFinishLoad(*first->myWebView());
  // Written through: a reader of the file finds it.
  fnd::UserDefaults reread(page.ctx().sandbox().preferences() / "com.qvb.page.plist");
  // Read through a second UserDefaults opened on the file, so a value held only in the context's
  // own object would not be found.
  auto saved = reread.objectForKey("org.morlip.cookiesave");
  ASSERT_TRUE(saved.has_value());
  EXPECT_TRUE(saved->is_binary());

  // With the storage emptied, whatever the second load leaves in it can only have come from the
  // saved copy.
  for (const auto& c : storage.cookies()) storage.deleteCookie(c);
  auto second = page.load([](ViewController& v) { v.setBeginUrl(kStart); });
  EXPECT_EQ(storage.cookies(), hostile);
}

TEST(ViewControllerCookies, ACopyThatDoesNotReadRestoresNothing) {
  Page page(Value::object());
  // Four bytes that are no cookie copy are put under the same key before the load, because the
  // load is what tries to restore it.
  page.ctx().userDefaults().setObject("org.morlip.cookiesave", Value::binary({'n', 'o', 'p', 'e'}));
  test::LogCapture logged(test::LogCapture::Log);
  page.load();
  EXPECT_TRUE(page.ctx().httpClient().cookieStorage().cookies().empty());
  EXPECT_EQ(logged.count("saved cookie copy does not read"), 1);
}

TEST(WKCookieSyncManager, OnePoolForEveryWebViewAndNoCopyWithoutASyncAddress) {
  Page page(Value::object());
  WKCookieSyncManager& manager = WKCookieSyncManager::sharedWKCookieSyncManager();
  ASSERT_NE(manager.processPool(), nullptr);
  EXPECT_EQ(manager.processPool(), WKCookieSyncManager::sharedWKCookieSyncManager().processPool());
  // No url is set here. Without one setCookie must return without making a web view, and the next
  // line checks that.
  manager.setCookie();
  EXPECT_EQ(manager.webView(), nullptr);
}

TEST(WKCookieSyncManager, TheCopyScriptSetsEachCookieForADayAsLiterals) {
  Page page(Value::object());
  page.ctx().httpClient().cookieStorage().setCookie(cookie("sid", "');alert(1);//"));
  WKCookieSyncManager& manager = WKCookieSyncManager::sharedWKCookieSyncManager();
  // The address has to be in place before setCookie, which otherwise makes no web view to load it
  // in.
  manager.url = "http://127.0.0.1/sync";
  manager.setCookie();
  auto hidden = std::dynamic_pointer_cast<web::HeadlessWebView>(manager.webView());
  ASSERT_NE(hidden, nullptr);
  // Web views share cookies through a common process pool, so a hidden view with a pool of its own
  // would set them where no page sees them.
  EXPECT_EQ(hidden->configuration().processPool, manager.processPool());
  ASSERT_EQ(hidden->loadedRequests().size(), 1u);
  EXPECT_EQ(hidden->loadedRequests()[0].url, "http://127.0.0.1/sync");
  // The script goes in once the sync page has loaded, as the cookies belong to that page's
  // address. The fake view loads nothing by itself, so the test reports the load.
  hidden->simulateLoad("http://127.0.0.1/sync");
  ASSERT_EQ(hidden->evaluatedScripts().size(), 1u);
  // The quote in the value comes out as \' and stays inside the literal: ');alert(1);// becomes
  // '\');alert(1);//' and is stored as text, not run. The last argument, 1, is the lifetime in
  // days.
  EXPECT_EQ(hidden->evaluatedScripts()[0],
            std::string(WKCookieSyncManager::kCookieScript) + "setCookie('sid', '\\');alert(1);//', 1);");

  std::string script = WKCookieSyncManager::cookieScript({cookie("a\nb", "c\\d\u2028e\r")});
  EXPECT_TRUE(script.ends_with("setCookie('a\\nb', 'c\\\\d\\u2028e\\r', 1);")) << script;
}

// ---- Network watch ----

struct Watched {
  // Builds a page that sits in a key window with a known network state. The fakes go into the
  // context before the load, so the page meets them from its first step on.
  explicit Watched(Value config = Value::object(), std::function<void(const fs::path&)> files = {})
      : page(std::move(config), test::kPlain, std::move(files)) {
    cellular = std::make_shared<dev::FakeCellularData>();
    wifi = std::make_shared<dev::FakeWiFi>();
    page.ctx().devices().cellularData = cellular;
    page.ctx().devices().wifi = wifi;
    vc = page.load([](ViewController& v) { v.setBeginUrl(kStart); });
    window = std::make_shared<ui::Window>(ui::Rect{0, 0, 375, 667});
    // The alerts are presented by the controller, and presenting needs its view to be in a window.
    window->setRootViewController(vc);
    window->makeKeyAndVisible();
    // Starting from a connected state makes the first network(false) a real change. It comes after
    // the load because hostReach is asked of the loaded controller.
    vc->hostReach()->setForcedStatus(Status::ReachableViaWiFi);
    settle();
  }
  // Moves the loop on by 1, so that notices already queued are delivered before a test looks at
  // the outcome.
  void settle() {
    page.ctx().globalQueue().async([] {});
    page.loop().advance(1);
  }
  void network(bool up) {
    vc->hostReach()->setForcedStatus(up ? Status::ReachableViaWiFi : Status::NotReachable);
    settle();
  }
  // The value is the string "999", not a number. The wait's condition is true from the outset, so
  // it waits for no particular result; settle does the moving on.
  void post999() {
    page.ctx().notificationCenter().post("functionHVKWebview", Value("999"));
    page.loop().waitUntil([&] { return true; });
    settle();
  }
  // Null both when nothing is presented and when what is presented is not an alert.
  std::shared_ptr<ui::AlertController> alert() {
    return std::dynamic_pointer_cast<ui::AlertController>(vc->presentedViewController());
  }
  // A running total, so tests take a count first and compare against it.
  std::size_t loads() { return pageWebView(*vc)->loadedRequests().size(); }

  // Declared first, so it is built before the constructor body uses it and destroyed last, after
  // the controller and window that live in its context.
  Page page;
  std::shared_ptr<dev::FakeCellularData> cellular;
  std::shared_ptr<dev::FakeWiFi> wifi;
  std::shared_ptr<ViewController> vc;
  std::shared_ptr<ui::Window> window;
};

TEST(ViewControllerNetworkWatch, ALostConnectionIsToldOnlyAfter999AndOnce) {
  Watched w;
  w.network(false);
  EXPECT_EQ(w.alert(), nullptr);
  // Back up again, so that the loss after "999" is a change and not a repeat of the same state.
  w.network(true);

  w.post999();
  EXPECT_TRUE(w.vc->isObserver);
  w.network(false);
  auto alert = w.alert();
  ASSERT_NE(alert, nullptr);
  EXPECT_EQ(alert->title(), "网络连接异常");
  EXPECT_EQ(alert->message(), "无法连接到网络，是否前去设置？");
  EXPECT_EQ(alert->actionTitles(), (std::vector<std::string>{"取消", "设置"}));
  EXPECT_EQ(alert->actions()[0].style, ui::AlertAction::Style::Cancel);
  // A second "999" does not watch twice.
  w.post999();
  w.network(true);
  w.network(false);
  // The same object, not merely an equal one: a second loss while the alert is up must not replace
  // it.
  EXPECT_EQ(w.alert(), alert);
  // The app's settings page opens: every phone has one.
  ASSERT_TRUE(alert->tapAction("设置"));
  // Stops the test here if nothing was opened, since back() on an empty list is undefined.
  ASSERT_FALSE(ui::Application::shared().openedURLs().empty());
  EXPECT_EQ(ui::Application::shared().openedURLs().back(), "app-settings:");
}

// The phone's network is watched by the app's own monitor too: its notice
// counts as the page's own does.
TEST(ViewControllerNetworkWatch, TheAppsMonitorReportingALossShowsTheAlert) {
  Watched w;
  w.post999();
  // A different object from the page's hostReach, which stays on Wi-Fi throughout, so the alert
  // must come from this one's notice.
  fnd::Reachability& app = w.page.ctx().reachability();
  ASSERT_TRUE(app.startNotifier(w.page.loop(), w.page.ctx().notificationCenter()));
  app.setForcedStatus(Status::NotReachable);
  w.settle();
  // Stopped before the assertion below, which would leave the test early on failure with the
  // notifier still running.
  app.stopNotifier();
  auto alert = w.alert();
  ASSERT_NE(alert, nullptr);
  EXPECT_EQ(alert->title(), "网络连接异常");
}

TEST(ViewControllerNetworkWatch, AFailedFirstLoadReloadsTheStartPageWhenTheNetworkReturns) {
  Watched w;
  w.post999();
  w.network(false);
  // Clears away the alert raised by the loss before the failed load is reported.
  w.vc->dismissViewControllerAnimated(false);
  w.vc->webViewDidFailLoad(*w.vc->myWebView(), web::Error::withCode(-1009));
  // Counted after the failure, so the difference is what the returning network causes.
  std::size_t before = w.loads();
  w.network(true);
  ASSERT_EQ(w.loads(), before + 1);
  EXPECT_EQ(pageWebView(*w.vc)->loadedRequests().back().url, kStart);
  // Only through a loss again.
  w.network(true);
  EXPECT_EQ(w.loads(), before + 1);

  // A finished first load never reloads.
  w.vc->webViewDidFinishLoad(*w.vc->myWebView());
  // A full loss and return, the same sequence that caused a reload above. The count stays at
  // before + 1 because the first load has since finished.
  w.network(false);
  w.vc->dismissViewControllerAnimated(false);
  w.network(true);
  EXPECT_EQ(w.loads(), before + 1);
}

TEST(ViewControllerNetworkWatch, ATabPageOtherThanTheFirstReloadsWhileItsTabShows) {
  Value config{{"is_bottom_menu", "1"},
               {"Tabbar", Value::array({Value{{"url", kStart}}, Value{{"url", kStart}}})}};
  Page page(config);
  auto first = page.load([](ViewController& v) { v.setBeginUrl("http://127.0.0.1/first"); });
  auto second = page.load([](ViewController& v) { v.setBeginUrl(kStart); });
  auto tabs = std::make_shared<ui::TabBarController>();
  tabs->setViewControllers({first, second});
  // Selects the second tab, so the two pages differ in whether they show when both are told to
  // reload.
  tabs->setSelectedIndex(1);
  EXPECT_FALSE(first->isShownTabPage());
  EXPECT_TRUE(second->isShownTabPage());
  std::size_t before = pageWebView(*second)->loadedRequests().size();
  second->reloadSelf();
  first->reloadSelf();
  EXPECT_EQ(pageWebView(*second)->loadedRequests().size(), before + 1);
  // Empty outright, not just unchanged: neither the load nor reloadSelf made this page request
  // anything.
  EXPECT_TRUE(pageWebView(*first)->loadedRequests().empty());
}

TEST(ViewControllerNetworkWatch, ForbiddenCellularDataWithoutWiFiPointsToTheSettings) {
  // One row of the table. An ssid of nullopt leaves the Wi-Fi fake untouched, while an empty one
  // joins a network without a name, which must count as no Wi-Fi. A null logged means no log line
  // is looked for.
  struct Case {
    const char* name;
    dev::CellularRestriction state;
    std::optional<std::string> ssid;
    bool hintOn;
    bool shown;
    const char* logged;
  };
  const std::vector<Case> cases = {
      {"restricted, no Wi-Fi", dev::CellularRestriction::Restricted, std::nullopt, true, true, nullptr},
      {"restricted, empty name", dev::CellularRestriction::Restricted, "", true, true, nullptr},
      {"restricted, hint off", dev::CellularRestriction::Restricted, std::nullopt, false, false, nullptr},
      {"restricted, Wi-Fi joined", dev::CellularRestriction::Restricted, "home", true, false, nullptr},
      {"not restricted", dev::CellularRestriction::NotRestricted, std::nullopt, true, false,
       "kCTCellularDataNotRestricted"},
      {"unknown", dev::CellularRestriction::Unknown, std::nullopt, true, false,
       "kCTCellularDataRestrictedStateUnknown"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new page for each row, so no alert or running watch carries over from the row before.
    Watched w(c.hintOn ? Value{{"isNetorNot", "1"}} : Value::object());
    w.cellular->setRestrictedState(c.state);
    if (c.ssid) w.wifi->setCurrentNetwork(dev::WiFiInfo{*c.ssid});
    // Capturing starts before "999" is posted, as the state is logged in answer to it.
    test::LogCapture logged(test::LogCapture::Log);
    w.post999();
    // Rows that expect an alert or a log line get up to 10 and stop as soon as it comes.
    // "restricted, hint off" expects neither, so it waits out 0.5 to show that nothing appears.
    w.page.loop().waitUntil([&] { return w.alert() != nullptr || (c.logged && logged.count(c.logged) > 0); },
                            c.shown || c.logged ? 10 : 0.5);
    auto alert = w.alert();
    EXPECT_EQ(alert != nullptr, c.shown);
    if (alert) {
      EXPECT_EQ(alert->title(), "提示");
      EXPECT_EQ(alert->message(), "您已关闭无线局域网");
      EXPECT_EQ(alert->actionTitles(), (std::vector<std::string>{"取消", "去设置"}));
    }
    if (c.logged) {
      EXPECT_EQ(logged.count(c.logged), 1);
    }
  }
}

// ---- Cache clearing display ----

TEST(ViewControllerCache, ClearingShowsTheCleanPictureThenSaysItIsDoneAndHides) {
  Page page(Value{{"is_clear_cache", "1"}});
  auto vc = page.load();
  auto window = std::make_shared<ui::Window>(ui::Rect{0, 0, 375, 667});
  window->setRootViewController(vc);
  window->makeKeyAndVisible();
  // The file has to exist beforehand, or its absence at the end would prove nothing about the
  // clearing.
  fs::path cached = page.ctx().sandbox().caches() / "x.bin";
  fs::create_directories(cached.parent_path());
  writeText(cached, "x");

  vc->cleanCache();
  EXPECT_EQ(vc->cleanHud(), nullptr);  // shown from the main queue, later
  page.loop().runUntilIdle();
  auto hud = vc->cleanHud();
  ASSERT_NE(hud, nullptr);
  // The display hangs on the window itself, not on the page's view, which is why a window was made
  // key above.
  EXPECT_EQ(hud->superview(), window.get());
  EXPECT_EQ(hud->mode(), ui::ProgressHUD::Mode::CustomView);
  auto picture = std::dynamic_pointer_cast<ui::ImageView>(hud->customView());
  ASSERT_NE(picture, nullptr);
  ASSERT_NE(picture->image(), nullptr);
  // More than one frame means the picture is an animated one.
  EXPECT_GT(picture->image()->frameCount(), 1);
  EXPECT_EQ(picture->frame().size.width, 48);

  page.loop().waitUntil([&] { return hud->text() == "缓存已清除"; });
  // Checked again because the wait may also end by running out of time.
  EXPECT_EQ(hud->text(), "缓存已清除");
  // The file must already be gone by the time the text says so.
  EXPECT_FALSE(fs::exists(cached));
  page.loop().advance(1);
  EXPECT_FALSE(hud->isShowing());
}

}  // namespace
}  // namespace qvb
