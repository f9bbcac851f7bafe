/*
 * Runs the container's start-up version check against a local HTTP server and checks what is sent,
 * stored, offered and closed. A test sets the replies, then calls launch, which builds a new
 * context and shows the container in a window, and finally drives the loop until the reply has
 * been acted on. The handlers record each request under a mutex. The user default "checkVersion"
 * marks that a version reply arrived; when the request fails instead, the availability check is
 * asked. A version reply with build number 0 leaves the decision to the store lookup.
 */
#include <gtest/gtest.h>

#include <mutex>

#include "foundation/UserDefaults.h"
#include "foundation/ValueBounds.h"
#include "launch/AppDelegate.h"
#include "pages/LeftViewController.h"
#include "shell/DictionaryCategories.h"
#include "shell/SliderViewController.h"
#include "shell/VersionCompare.h"
#include "support/BundleFiles.h"
#include "support/LocalHttpServer.h"
#include "support/LogCapture.h"
#include "support/TestContext.h"
#include "ui/AlertController.h"
#include "ui/Application.h"
#include "ui/Window.h"

using qvb::SliderViewController;
using qvb::fnd::Value;
namespace ui = qvb::ui;
namespace test = qvb::test;

namespace {

// The builder platform's two checks and the store's lookup on one local
// server; each answers what the test set and remembers what it was sent.
class VersionCheck : public ::testing::Test {
 protected:
  VersionCheck() {
    auto answer = [this](const char* name) {
      return [this, name](const httplib::Request& req, httplib::Response& res) {
        std::lock_guard lock(mutex);
        seen[name].push_back(req);
        // A name the test has not set yields a null value, which is answered with status 500.
        // Leaving a reply out is therefore how a test makes a request fail.
        const Value& reply = replies[name];
        if (reply.is_null()) {
          res.status = 500;
          return;
        }
        // A string goes out unchanged, so a test can supply hand-written JSON; any other value is
        // serialized first.
        res.set_content(reply.is_string() ? reply.get<std::string>() : reply.dump(), "application/json");
      };
    };
    server.server().Post("/check", answer("check"));
    server.server().Post("/app", answer("app"));
    server.server().Get("/lookup", answer("lookup"));
    server.start();
  }

  // Start-up with this configuration and build numbers: the container's view
  // loading runs the check.
  void launch(Value config,
              Value info = {{"CFBundleVersion", "11"}, {"CFBundleShortVersionString", "1.2.9"}}) {
    // The old window and context are torn down before the records are cleared, so nothing from the
    // previous launch adds to the new one's counts and logs. This lets a test launch repeatedly in
    // a loop.
    window.reset();
    tc.reset();
    {
      std::lock_guard lock(mutex);
      seen.clear();
    }
    traces.clear();
    logs.clear();
    auto settings = test::TestContext::testSettings();
    settings.appStoreHost = server.url("");
    tc = std::make_unique<test::TestContext>(
        [&](const std::filesystem::path& dir) { test::writeInfoPlist(dir, info); }, settings);
    // The local addresses are filled in only when the key is absent, so a test can pass an empty
    // address and have it kept.
    if (!config.contains("CheckVersionURL")) config["CheckVersionURL"] = server.url("/check");
    if (!config.contains("CheckAppURL")) config["CheckAppURL"] = server.url("/app");
    config["AppleID"] = "42";
    // The configuration and the stored dictionary must be in place before the window is shown,
    // because that loads the container's view and starts the check at once.
    qvb::AppDelegate::shared().setPlistDic(config);
    if (storedCss) tc->ctx().userDefaults().setObject("cssDic", *storedCss);
    auto& s = slider();
    s.MainVC = std::make_shared<ui::ViewController>();
    // Counts the calls instead of fetching the pushed files, so no test depends on their addresses
    // being reachable.
    s.fetchInjected = [this] { ++fetches; };
    window = std::make_shared<ui::Window>();
    window->setRootViewController(s.ptr());
    window->makeKeyAndVisible();
  }
  SliderViewController& slider() { return SliderViewController::sharedSliderController(); }
  int requests(const char* name) {
    std::lock_guard lock(mutex);
    return static_cast<int>(seen[name].size());
  }
  // Runs until the version reply has been acted on.
  void waitForReply() {
    // A failed assertion ends only this helper, not the test that called it, so the checks after
    // the call still run.
    ASSERT_TRUE(tc->loop().waitUntil([&] { return tc->ctx().userDefaults().boolForKey("checkVersion"); }));
  }
  std::shared_ptr<ui::AlertController> waitForAlert() {
    // The outcome of the wait is not checked here: when nothing is presented in time, or something
    // other than an alert is, the result is null and the caller has to assert on it.
    tc->loop().waitUntil([&] { return slider().presentedViewController() != nullptr; });
    return std::dynamic_pointer_cast<ui::AlertController>(slider().presentedViewController());
  }
  void tap(const std::shared_ptr<ui::AlertController>& alert, const char* title) {
    ASSERT_TRUE(alert->tapAction(title));
    // Gives the button's effects time to finish, such as the window's fade and the exit that the
    // closing tests look for.
    tc->loop().advance(2);
  }

  test::LocalHttpServer server;
  std::mutex mutex;
  std::map<std::string, std::vector<httplib::Request>> seen;
  std::map<std::string, Value> replies;
  // Stays set across launches of one test and is written to the new context's defaults each time;
  // without a value nothing is written.
  std::optional<Value> storedCss;
  std::unique_ptr<test::TestContext> tc;
  test::LogCapture traces{test::LogCapture::Trace};
  test::LogCapture logs{test::LogCapture::Log};
  std::shared_ptr<ui::Window> window;
  int fetches = 0;
};

TEST_F(VersionCheck, NoAddressNoRequestOfAnyKind) {
  launch({{"CheckVersionURL", ""}});
  tc->loop().advance(1);
  // The trace shows requests to any host, while the counts below cover just the three local paths.
  EXPECT_FALSE(traces.contains("request "));
  EXPECT_EQ(requests("check") + requests("app") + requests("lookup"), 0);
}

TEST_F(VersionCheck, SendsTheFormAndLeavesOutOnlyMissingValues) {
  replies["check"] = {{"code", "200"}, {"datas", {{"v_no", 11}}}};
  // Holds jsno but no cssno: the first is sent as "3", the missing one as "-1". A missing build
  // number is treated differently, its field being left out of the form altogether.
  storedCss = Value{{"jsno", 3}};
  launch({{"is_bottom_menu", "1"},
          {"HomePage", "1"},
          {"Tabbar", {{{"btn_url", "https://a.example/"}}, {{"btn_url", "https://b.example/home"}}}}},
         {{"CFBundleShortVersionString", "1.0"}});  // no build number
  waitForReply();
  std::lock_guard lock(mutex);
  ASSERT_EQ(seen["check"].size(), 1u);
  const auto& form = seen["check"][0];
  EXPECT_FALSE(form.has_param("version"));
  EXPECT_EQ(form.get_param_value("mainurl"), "https://b.example/home");
  EXPECT_EQ(form.get_param_value("jsno"), "3");
  EXPECT_EQ(form.get_param_value("cssno"), "-1");
  EXPECT_FALSE(form.get_param_value("osver").empty());
  std::string model = form.get_param_value("model");
  EXPECT_FALSE(model.empty());
  EXPECT_EQ(model.find_first_of(" /"), std::string::npos) << model;
}

// The pushed script runs in every page: it is kept only from secure
// addresses, and a reply's nulls never keep it from being stored.
TEST_F(VersionCheck, InjectIsStoredOnlyFromSecureAddresses) {
  // An entry is judged as a whole: one insecure address refuses all of it and the old dictionary
  // stays. Plain http passes for the loopback host only, and an empty jsurl does not refuse the
  // entry. Nulls are dropped at every depth, so "deep" is stored with just z.
  struct Case {
    const char* name;
    Value inject;
    bool stored;
  };
  const Value old = {{"cssno", "1"}, {"cssurl", "https://old.example/a.css"}};
  for (const Case& c : {
           Case{
               "https files", {{"cssno", "2"}, {"cssurl", "https://cdn.example/a.css"}, {"jsurl", ""}}, true},
           Case{"loopback http", {{"jsno", "5"}, {"jsurl", "http://127.0.0.1:9/a.js"}}, true},
           Case{"nulls dropped", {{"jsno", "5"}, {"x", nullptr}, {"deep", {{"y", nullptr}, {"z", 1}}}}, true},
           Case{"plain http script", {{"jsno", "6"}, {"jsurl", "http://cdn.example/a.js"}}, false},
           Case{"not an address", {{"cssno", "7"}, {"cssurl", "javascript:alert(1)"}}, false},
       }) {
    SCOPED_TRACE(c.name);
    // The count and the old dictionary are set anew for each case, since both would otherwise
    // carry over from the case before.
    fetches = 0;
    storedCss = old;
    // Build 1 is below the installed 11, so no update offer gets in the way. The code is a number
    // here and the string "200" elsewhere; both are taken.
    replies["check"] = {{"code", 200}, {"inject", c.inject}, {"datas", {{"v_no", 1}}}};
    launch({});
    waitForReply();
    auto css = tc->ctx().userDefaults().objectForKey("cssDic");
    ASSERT_TRUE(css);
    EXPECT_EQ(*css, c.stored ? qvb::fnd::withoutNulls(c.inject) : old);
    EXPECT_EQ(fetches, c.stored ? 1 : 0);
  }
}

// The installed build is 11, so 12 is offered while the equal 11 is not, nor is a newer build
// without a path to open. The build number may be a string or a number. With force "1" the alert
// has only the update button; with force 0 the user can also put it off.
TEST_F(VersionCheck, UpdateOfferFollowsBuildNumberAndForce) {
  struct Case {
    Value datas;
    std::vector<std::string> buttons;  // none: no offer
  };
  for (const Case& c : {
           Case{{{"v_no", "12"}, {"path", "https://store.example/app"}, {"force", "1"}, {"title", "新"}},
                {"更新"}},
           Case{{{"v_no", 12}, {"path", "https://store.example/app"}, {"force", 0}}, {"稍后", "更新"}},
           Case{{{"v_no", 11}, {"path", "https://store.example/app"}}, {}},
           Case{{{"v_no", 12}, {"path", ""}}, {}},
       }) {
    SCOPED_TRACE(c.datas.dump());
    replies["check"] = {{"code", "200"}, {"msg", "有新版"}, {"datas", c.datas}};
    // The configured title has a space before it and a line break after it; the button must show
    // it trimmed, or the tap by title below would find nothing.
    launch({{"update_version_sure_ios", " 更新\n"}, {"update_version_cancel_ios", "稍后"}});
    waitForReply();
    tc->loop().runUntilIdle();
    // A build number was offered: the store is not asked.
    EXPECT_FALSE(traces.contains("request GET"));
    auto alert = std::dynamic_pointer_cast<ui::AlertController>(slider().presentedViewController());
    if (c.buttons.empty()) {
      EXPECT_FALSE(alert);
      continue;
    }
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->actionTitles(), c.buttons);
    EXPECT_EQ(alert->message(), "有新版");
    tap(alert, "更新");
    EXPECT_EQ(ui::Application::shared().openedURLs(), std::vector<std::string>{"https://store.example/app"});
  }
  EXPECT_EQ(requests("app"), 0);  // a reply came each time
}

TEST_F(VersionCheck, MessageCloseEndsTheAppOnlyWhenConfirmed) {
  for (const char* button : {"取消", "确定"}) {
    SCOPED_TRACE(button);
    // The 500 is a code inside a body that arrives normally, so this counts as a version reply and
    // not as a failed request. The close flag turns its message into an alert that can end the
    // app.
    replies["check"] = {{"code", 500}, {"msg", "停止服务"}, {"datas", {{"close", 1}, {"force", "0"}}}};
    launch({});
    auto alert = waitForAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "");
    EXPECT_EQ(alert->actionTitles(), (std::vector<std::string>{"取消", "确定"}));
    tap(alert, button);
    // Confirming fades the window to alpha 0 and exits with code 0; cancelling leaves the window
    // visible and no exit code set.
    bool confirm = std::string(button) == "确定";
    EXPECT_EQ(ui::Application::shared().exitCode(), confirm ? std::optional(0) : std::nullopt);
    EXPECT_DOUBLE_EQ(window->alpha(), confirm ? 0 : 1);
  }
}

TEST_F(VersionCheck, FailedRequestAsksAvailability) {
  replies["app"] = {{"code", "0"}, {"msg", "暂停使用"}, {"datas", {{"close", "1"}}}};
  launch({});  // the check answers 500
  auto alert = waitForAlert();
  ASSERT_TRUE(alert);
  EXPECT_EQ(requests("app"), 1);
  // The flag must stay unset after a failed request, as it would otherwise keep the availability
  // check from asking.
  EXPECT_FALSE(tc->ctx().userDefaults().boolForKey("checkVersion"));
  EXPECT_EQ(alert->actionTitles(), std::vector<std::string>{"确定"});
  tap(alert, "确定");
  EXPECT_EQ(ui::Application::shared().exitCode(), std::optional(0));
}

// Once a version reply set "checkVersion", the availability check asks
// nothing: its request would only be able to close an app that just passed.
TEST_F(VersionCheck, AVersionReplyLeavesTheAvailabilityCheckOut) {
  replies["check"] = {{"code", "200"}, {"msg", ""}, {"datas", {{"v_no", 5}}}};
  // This reply would present a closing alert if it were ever fetched, which gives the final check
  // its meaning. Build 5 is below the installed 11, so the version reply presents nothing either.
  replies["app"] = {{"code", "0"}, {"msg", "暂停使用"}, {"datas", {{"close", "1"}}}};
  launch({});
  waitForReply();
  // A request would reach the server well within this bound; none may.
  EXPECT_FALSE(tc->loop().waitUntil([&] { return requests("app") > 0; }, 1));
  EXPECT_EQ(slider().presentedViewController(), nullptr);
}

// Versions compare part by part, not as numbers with the dots dropped.
TEST_F(VersionCheck, StoreVersionComparesDottedParts) {
  struct Case {
    const char* installed;
    const char* store;
    bool offer;
  };
  // With the dots dropped, 1.2.9 would become 129 and beat 1.3 as 13; read as decimals, 1.9 would
  // beat 1.10. By parts, 2 is below 3 and 9 is below 10, so both are offered. 1.0 and 1 are equal,
  // and 1 against 1.0.1 is decided by the third part, 0 against 1.
  for (const Case& c : {Case{"1.2.9", "1.3", true}, Case{"1.3", "1.2.9", false}, Case{"1.9", "1.10", true},
                        Case{"1.10", "1.9", false}, Case{"1.0", "1", false}, Case{"1", "1.0.1", true}}) {
    SCOPED_TRACE(std::string(c.installed) + " / " + c.store);
    // Build 0 stands for no offered build, which is what makes the check go on to the store.
    replies["check"] = {{"code", "200"}, {"datas", {{"v_no", 0}}}};
    // Wrapped as a string, so the server sends this JSON text exactly as written here.
    replies["lookup"] = Value(R"({"resultCount":1,"results":[{"version":")" + std::string(c.store) +
                              R"(","trackViewUrl":"https://store.example/a","trackCensoredName":"示例"}]})");
    launch({}, {{"CFBundleVersion", "3"}, {"CFBundleShortVersionString", c.installed}});
    // The reply has been read once both versions are logged.
    ASSERT_TRUE(tc->loop().waitUntil([&] { return logs.contains("当前的版本是"); }));
    EXPECT_TRUE(logs.contains(std::string("商店的版本是") + c.store));
    EXPECT_EQ(requests("lookup"), 1);
    // The id comes from the AppleID that launch puts into every configuration.
    EXPECT_EQ(seen["lookup"][0].get_param_value("id"), "42");
    auto alert = std::dynamic_pointer_cast<ui::AlertController>(slider().presentedViewController());
    EXPECT_EQ(logs.contains("有新版本"), c.offer);
    if (!c.offer) {
      EXPECT_FALSE(alert);
      continue;
    }
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "提醒");
    EXPECT_EQ(alert->message(), "示例有" + std::string(c.store) + "版本了");
    EXPECT_EQ(alert->actionTitles(), (std::vector<std::string>{"取消", "确定"}));
    tap(alert, "确定");
    EXPECT_EQ(ui::Application::shared().openedURLs(), std::vector<std::string>{"https://store.example/a"});
  }
}

TEST(VersionCompare, MissingPartsAreZero) {
  // The shorter version is filled up with zeros, so 1 compares as 1.0. The first differing part
  // decides: 2 beats 1.99.99 whatever follows.
  EXPECT_EQ(qvb::compareDottedVersions("1.0", "1"), 0);
  EXPECT_LT(qvb::compareDottedVersions("1.2.9", "1.3"), 0);
  EXPECT_GT(qvb::compareDottedVersions("2", "1.99.99"), 0);
  EXPECT_EQ(qvb::compareDottedVersions("", "0.0"), 0);
}

}  // namespace
