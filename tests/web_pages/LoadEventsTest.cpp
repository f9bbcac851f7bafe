// Load events of the wrapper on the headless web view, time on the virtual
// clock: the loading indication, the time-out machine, what a finished page
// gets injected, the launch count told to pages, and failures.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bridge/ReplyEncoding.h"
#include "foundation/Crypto.h"
#include "foundation/Files.h"
#include "sdk/Clients.h"
#include "services/login/OXLogin.h"
#include "support/sdk/FakeClients.h"
#include "ui/AlertController.h"
#include "ui/ProgressHUD.h"
#include "ui/Window.h"
#include "views/MyDIYHeader.h"
#include "web_pages/WebPagesFixture.h"

namespace qvb::test {
namespace {

using fnd::Value;

// A wrapper in the root controller of a key window, its page started.
struct Loading {
  // The fixture is set up in the initializer list, so the settings are in place before the wrapper
  // is built in the body. The root controller goes into a visible key window so that an alert has
  // somewhere to be presented.
  explicit Loading(const Value& config) : f(config) {
    root = std::make_shared<ui::ViewController>();
    window = std::make_shared<ui::Window>(ui::Rect(0, 0, 375, 667));
    window->setRootViewController(root);
    window->makeKeyAndVisible();
    wrapper = HVKWebView::initWithCoder(ui::Rect(0, 0, 375, 600));
    root->view()->addSubview(wrapper);
    view = f.headless(wrapper->myWebView());
  }
  // Null both when nothing is presented and when the presented controller is not an alert, so
  // tests can use it directly as a yes or no.
  std::shared_ptr<ui::AlertController> alert() const {
    return std::dynamic_pointer_cast<ui::AlertController>(root->presentedViewController());
  }

  // Declared first and therefore destroyed last: the wrapper, window and view go away while the
  // fixture and its loop still exist.
  WebPagesFixture f;
  std::shared_ptr<ui::ViewController> root;
  std::shared_ptr<ui::Window> window;
  std::shared_ptr<HVKWebView> wrapper;
  std::shared_ptr<web::HeadlessWebView> view;
};

// Base settings of the time-out tests: 10 seconds below the progress threshold and 5 above it. An
// entry in extra replaces a base value with the same key or adds a new one.
Value timeoutConfig(Value extra = Value::object()) {
  Value config{{"TimeoutAlert", "1"}, {"progressTimer1", "10"}, {"progressTimer2", "5"}};
  for (auto& [key, value] : extra.items()) config[key] = value;
  return config;
}

TEST(LoadTimeout, ASlowLoadStopsAndOffersAReloadOnceTheLaunchImageIsGone) {
  Loading l(timeoutConfig());
  // Marks the launch image as gone. Without it the time-out shows no alert and does not stop the
  // load, as BeforeTheLaunchImageIsGoneItOnlyTakesTheHeadsUpAway shows.
  l.wrapper->setIsPopupPrompt(true);
  l.view->simulateStart("https://shop.example/");
  l.view->simulateProgress(0.1);
  ASSERT_TRUE(l.wrapper->hasReloadTimer());
  // The clock stops one second short of progressTimer1 to prove that nothing happens early; the
  // next single second reaches 10 and brings the alert.
  l.f.loop().advance(9);
  EXPECT_FALSE(l.alert());
  l.f.loop().advance(1);
  auto alert = l.alert();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->title(), "提醒");
  EXPECT_EQ(alert->message(), "数据加载失败");
  EXPECT_EQ(alert->actionTitles(), (std::vector<std::string>{"取消", "重新加载"}));
  EXPECT_EQ(l.view->stopLoadingCount(), 1);
  EXPECT_FALSE(l.wrapper->hasReloadTimer());
  ASSERT_TRUE(alert->tapAction("重新加载"));
  // Drains the loop before counting, so the reload is seen even if the button's action was queued.
  l.f.loop().runUntilIdle();
  EXPECT_EQ(l.view->reloadCount(), 1);
}

// The timer counts seconds and compares the count with the limit that fits the current progress.
// It tests for equality, so a limit that drops below a count already reached is not met any more.
TEST(LoadTimeout, TheJudgeFollowsTheThresholdAndTheCountOnlyEverEqualsIt) {
  struct Case {
    const char* what;
    Value config;
    // Each pair is a progress report and the seconds that pass after it, so the limit can change
    // in the middle of a load.
    std::vector<std::pair<double, double>> progressThenWait;  // progress, seconds after it
    bool timesOut;
  };
  // In the first case the count is 7 when 0.8 lowers the limit from 10 to 5, so it goes on from 8
  // and does not meet 5. In the second it is 3, reaches 5 two seconds later and times out. A first
  // report above the threshold starts no count at all. Values 0, -1 and 1 for progressValue fall
  // back to 0.7, hence 0.69 times out and 0.71 does not.
  const std::vector<Case> cases = {
      {"passes the threshold after 7 ticks (10, then 5)", timeoutConfig(), {{0.1, 7}, {0.8, 30}}, false},
      {"passes it after 3 ticks", timeoutConfig(), {{0.1, 3}, {0.8, 2}}, true},
      {"first report above the threshold", timeoutConfig(), {{0.75, 30}}, false},
      {"progressValue 0 means 0.7", timeoutConfig({{"progressValue", "0"}}), {{0.69, 10}}, true},
      {"progressValue -1 means 0.7", timeoutConfig({{"progressValue", "-1"}}), {{0.71, 30}}, false},
      {"progressValue 1 means 0.7", timeoutConfig({{"progressValue", "1"}}), {{0.69, 10}}, true},
      {"progressValue 0.5", timeoutConfig({{"progressValue", "0.5"}}), {{0.6, 30}}, false},
      {"missing progressTimer1 never fires", Value{{"TimeoutAlert", "1"}}, {{0.1, 30}}, false},
      {"finished before the time", timeoutConfig(), {{0.1, 5}, {1, 30}}, false},
      {"TimeoutAlert off", Value{{"progressTimer1", "10"}}, {{0.1, 30}}, false},
  };
  for (const auto& c : cases) {
    // No start is simulated in these cases; the progress report alone sets the count going.
    Loading l(c.config);
    l.wrapper->setIsPopupPrompt(true);
    for (auto [progress, wait] : c.progressThenWait) {
      l.view->simulateProgress(progress);
      l.f.loop().advance(wait);
    }
    EXPECT_EQ(l.alert() != nullptr, c.timesOut) << c.what;
  }
}

TEST(LoadTimeout, BeforeTheLaunchImageIsGoneItOnlyTakesTheHeadsUpAway) {
  Loading l(timeoutConfig({{"is_hud", "1"}, {"LoadType", "1"}}));
  l.view->simulateStart("https://shop.example/");
  ASSERT_TRUE(l.wrapper->hud());
  EXPECT_EQ(l.wrapper->hud()->superview(), l.wrapper.get());
  l.view->simulateProgress(0.1);
  l.f.loop().advance(10);
  EXPECT_FALSE(l.alert());
  // The heads-up is only taken off the wrapper. The wrapper still holds the object, the timer goes
  // on and the load is not stopped.
  EXPECT_EQ(l.wrapper->hud()->superview(), nullptr);
  EXPECT_TRUE(l.wrapper->hasReloadTimer());
  EXPECT_EQ(l.view->stopLoadingCount(), 0);
}

TEST(LoadIndication, ProgressBarOrGifHeadsUpAsConfiguredAndNoneForAPullToRefresh) {
  {
    Loading l(Value{{"is_hud", "1"}, {"LoadType", "0"}});
    // The bar is already visible after construction with these settings, so it is hidden by hand
    // to prove that the start of a load shows it again.
    l.wrapper->progressView()->setHidden(true);
    l.view->simulateStart("https://shop.example/");
    EXPECT_FALSE(l.wrapper->progressView()->isHidden());
    EXPECT_FALSE(l.wrapper->hud());
    l.view->simulateProgress(1);
    // Gives the fade-out time to end on the virtual clock; after it the bar is transparent and its
    // progress is back at 0 for the next load.
    l.f.loop().advance(0.6);
    EXPECT_EQ(l.wrapper->progressView()->alpha(), 0);
    EXPECT_EQ(l.wrapper->progressView()->progress(), 0);
  }
  {
    Loading l(Value{{"is_hud", "1"}, {"LoadType", "1"}});
    l.view->simulateStart("https://shop.example/");
    auto hud = l.wrapper->hud();
    ASSERT_TRUE(hud);
    EXPECT_TRUE(hud->isShowing());
    EXPECT_EQ(hud->mode(), ui::ProgressHUD::Mode::CustomView);
    ASSERT_TRUE(hud->customView());
    EXPECT_EQ(hud->customView()->frame().size, ui::Size(48, 48));
    l.view->simulateLoad("https://shop.example/");
    EXPECT_EQ(hud->superview(), nullptr);
    // The same heads-up shows again at the next start.
    l.view->simulateStart("https://shop.example/2");
    EXPECT_EQ(l.wrapper->hud(), hud);
    EXPECT_TRUE(hud->isShowing());
    // Detaches the heads-up left by the previous start. Otherwise the null check below would see
    // that one and could not tell whether the refresh had shown its own.
    hud->removeFromSuperview();
    // A pull-to-refresh reload shows none.
    l.wrapper->webArray()[0].header->beginRefreshing();
    l.view->simulateStart("https://shop.example/3");
    EXPECT_EQ(hud->superview(), nullptr);
  }
  {
    Loading l(Value{{"LoadType", "1"}});
    l.view->simulateStart("https://shop.example/");
    EXPECT_FALSE(l.wrapper->hud());
  }
}

// The style sheet and the script of the platform, stored as downloaded.
void storeInjected(Loading& l, const std::string& css, const std::string& js) {
  // Both files are stored as base64 text, and the finish of a load decodes them. Call this before
  // simulateLoad. A failed assertion here leaves this helper only, not the calling test.
  auto folder = l.f.ctx().sandbox().library() / "Application Support";
  ASSERT_TRUE(fnd::writeFileAtomic(folder / "style.css", fnd::base64Encode(css)));
  ASSERT_TRUE(fnd::writeFileAtomic(folder / "qvbJS.js", fnd::base64Encode(js)));
  l.f.ctx().userDefaults().setObject("cssDic",
                                     Value{{"cssno", "3"}, {"cssopen", "1"}, {"jsno", "4"}, {"jsopen", "1"}});
}

TEST(LoadFinish, StyleAndScriptArriveExactlyAsDecodedAndHostileTextRunsNothing) {
  Loading l(Value::object());
  // After C++ has read the literal, the text holds a real line break, two single quotes and one
  // backslash, which are the characters that need escaping inside a quoted script string.
  const std::string css = "div p { color: red; }\n.a:after { content: '\\2014'; }";
  const std::string js = "function functionName(){ return myfunctionCall; } var myfunctionCall = 1;";
  storeInjected(l, css, js);
  l.view->simulateLoad("https://shop.example/");
  const auto& scripts = l.view->evaluatedScripts();
  // Guards the index below: with fewer than two scripts, size() - 2 would wrap around to a huge
  // unsigned number.
  ASSERT_GE(scripts.size(), 2u);
  // The style sheet comes next to last and the script last. In the expected call the line break
  // has become backslash and n, each quote has a backslash before it, and the backslash of \2014
  // is doubled.
  EXPECT_EQ(scripts[scripts.size() - 2],
            "addNewStyle('div p { color: red; }\\n.a:after { content: \\'\\\\2014\\'; }');");
  EXPECT_EQ(scripts.back(), js);

  // Texts that would end the literal arrive as text.
  for (const std::string hostile : {"');alert(1);//", "a\\", "x\r\ny", "p\u2028q"}) {
    // A new wrapper for each text, so the last two scripts belong to this text and not to an
    // earlier round.
    Loading h(Value::object());
    storeInjected(h, hostile, "void 0;");
    h.view->simulateLoad("https://shop.example/");
    const auto& evaluated = h.view->evaluatedScripts();
    ASSERT_GE(evaluated.size(), 2u);
    // A quote would close the literal, a trailing backslash would escape the closing quote, and
    // line breaks, for older engines U+2028 too, may not stand in it. The expected text comes from
    // the same encoder that bridge replies use.
    EXPECT_EQ(evaluated[evaluated.size() - 2], "addNewStyle('" + encodeReplyParameter(hostile) + "');")
        << hostile;
  }
}

TEST(LoadFinish, TheLaunchCountIsToldWheneverItDiffersFromTheLastOneTold) {
  Loading l(Value{{"isTodayOpenNumber", "1"}});
  auto& defaults = l.f.ctx().userDefaults();
  // Counts the scripts that begin with the call. rfind with position 0 can match at the very start
  // only, so it works as a prefix test, and its true adds 1.
  auto told = [&l] {
    int n = 0;
    for (const auto& s : l.view->evaluatedScripts()) n += s.rfind("todayOpenAppNumber(", 0) == 0;
    return n;
  };
  // Stored as a number but passed to the page as the quoted string "3". The second load finds the
  // same count and tells nothing; the drop to 1 is told because the test is for a difference, not
  // for growth.
  defaults.setObject("appOpenNumber", 3);
  l.view->simulateLoad("https://shop.example/");
  EXPECT_EQ(l.view->evaluatedScripts().back(), "todayOpenAppNumber(\"3\")");
  l.view->simulateLoad("https://shop.example/2");
  EXPECT_EQ(told(), 1);
  // A new day starts the count again: the page hears the lower number.
  defaults.setObject("appOpenNumber", 1);
  l.view->simulateLoad("https://shop.example/3");
  EXPECT_EQ(told(), 2);
  EXPECT_EQ(l.view->evaluatedScripts().back(), "todayOpenAppNumber(\"1\")");
  // The last count told is remembered as text under this key, which is what the next finished load
  // compares with.
  EXPECT_EQ(defaults.objectForKey("dateNum"), Value("1"));
}

TEST(LoadFinish, OneKeyLoginIsSetUpWithTheSecretKeptOutOfTheLog) {
  Loading l(Value{{"isOXSai", "1"}, {"OXapp_secret", "s3cr3t"}, {"OXapp_id", "app9"}});
  auto calls = std::make_shared<sdk::CallLog>();
  // The fakes have to be in place before the load, because its finish makes the setup call that
  // the log records.
  l.f.ctx().clients() = sdk::fakeClients(calls);
  l.view->simulateLoad("https://shop.example/");
  ASSERT_EQ(calls->lines().size(), 1u);
  EXPECT_NE(calls->lines()[0].find("app9"), std::string::npos);
  EXPECT_EQ(l.f.logLinesWith("s3cr3t"), 0);
  auto& fake = sdk::fakeOf<sdk::ScriptedOneKeyLoginClient>(l.f.ctx().clients().oneKeyLogin);
  // The fake does not answer by itself. Firing a successful setup by hand is what produces the
  // ready line checked next.
  EXPECT_TRUE(fake.fireSetup(true));
  EXPECT_EQ(l.f.logLinesWith("one-key login: ready"), 1);
}

// The second argument of simulateFailure says whether the failure is provisional. Code 102 is
// silent while it is and alerts once the page has been committed.
TEST(LoadFailure, AnInterruptedFrameLoadAlertsAfterCommitAndStaysQuietBefore) {
  Loading l(Value::object());
  l.view->simulateStart("https://shop.example/file.zip");
  l.view->simulateFailure(102, true);
  EXPECT_FALSE(l.wrapper->loadFail());
  EXPECT_EQ(l.f.traceEventsWith("打开失败"), 0);
  l.view->simulateLoad("https://shop.example/");
  l.view->simulateStart("https://shop.example/file.zip");
  l.view->simulateFailure(102, false);
  EXPECT_EQ(l.f.traceEventsWith("alert \"打开失败\" \"不支持打开该文件\""), 1);
  // Another code after commit shows nothing.
  l.view->simulateStart("https://shop.example/x");
  l.view->simulateFailure(-1009, false);
  // The trace keeps earlier events, so a total of 1 is the alert from before and proves that -1009
  // added none.
  EXPECT_EQ(l.f.traceEventsWith("alert"), 1);
}

}  // namespace
}  // namespace qvb::test
