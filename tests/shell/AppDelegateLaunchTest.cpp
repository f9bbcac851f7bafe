/*
 * Launches the app delegate on a test context and checks the order of its steps, the arguments
 * given to outside clients and the state left behind. A fixture is built from a configuration and
 * an Info.plist; then a test runs the whole launch or calls a single step, and reads the call log,
 * the user defaults or the window's controllers. Trace lines and client calls share one log, which
 * is what makes their order comparable. Work from the global queue arrives at no fixed place in
 * that log, so it has to be waited for and compared separately.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>

#include "core/ColorCategories.h"
#include "pages/LeftViewController.h"
#include "sdk/TextToSpeechClient.h"
#include "services/device/KeyChainStore.h"
#include "shell/AppDelegateLaunchFixture.h"
#include "shell/GXViewController.h"
#include "shell/ReadUrlScheme.h"
#include "shell/SliderViewController.h"
#include "ui/Application.h"
#include "ui/Screen.h"
#include "ui/UIContext.h"
#include "ui/Window.h"
#include "web/ViewController.h"

namespace qvb::test {
namespace {

using fnd::Value;

// Each client gets its own key or id, so a swapped argument shows in the log. The switches are
// given in several forms (true, 1 and "1"), and all of them must count as on.
Value everySwitchOn() {
  return {
      {"MainUrl", "http://127.0.0.1:8765/index.html"},
      {"isReadResource", true},
      {"isOpenMeiQiaSdk", true},
      {"meiqia_app_key", "mq-key"},
      {"isAudioSwitch", "1"},
      {"controlStatusBarStyle", "0"},
      {"is_left_menu", 1},
      {"is_bottom_menu", true},
      {"Tabbar", Value::array({Value{{"btn_url", "http://127.0.0.1/a"}}})},
      {"Slidertype", 0},
      {"isOpenCsjAd", true},
      {"csjad_app_id", "csj-1"},
      {"isOpenTxAd", true},
      {"tx_ylh_app_id", "tx-2"},
      {"is_push_message", "1"},
      {"JpushAppkey", "jp-key"},
      {"isProduction", 1},
      {"isTTSvoice", true},
      {"tx_tts_app_id", "1400"},
      {"tx_tts_secret_id", "sid"},
      {"tx_tts_secret_key", "skey"},
      {"isuniversalLink", "https://u.example/app/"},
      {"UM_APPKEY_ios", "um-key"},
      {"BAIDU_STAT_KEY_ios", "bd-key"},
      {"isTodayOpenNumber", true},
      {"todayOpenNumber", 3},
      {"isFaceLiveness", true},
      {"baidu_face_api_key", "face-ak"},
      {"baidu_face_secret_key", "face-sk"},
  };
}

// The weibo scheme carries a prefix and a blank: "wb 123" must be registered as "123", while
// "wxabc" is registered whole.
Value socialInfo() {
  Value info = portraitInfo();
  info["CFBundleURLTypes"] = Value::array({
      Value{{"CFBundleURLName", "weiboId"}, {"CFBundleURLSchemes", Value::array({"wb 123"})}},
      Value{{"CFBundleURLName", "wxId"}, {"CFBundleURLSchemes", Value::array({"wxabc"})}},
  });
  return info;
}

TEST(AppDelegateLaunch, EverySwitchOnRunsTheStepsInOrderWithTheirArguments) {
  LaunchFixture f({everySwitchOn(), socialInfo()});
  // These options must reach the push client, which gets them as JSON text in its launchOptions
  // argument.
  Value options = {{"remote", "payload"}};
  EXPECT_TRUE(f.launch(options));

  // The main-thread steps, in order (the chat set-up, badge, window, ad
  // networks, push, speech, statistics); the trace of the window sits in between.
  std::vector<std::string> expected = {
      "chat setup appKey=mq-key",
      "push resetBadge",
      "trace statusbar style=light",
      "trace view tabbar frame=0,618,375,49",
      "trace window key root=SliderViewController",
      "trace launch main=GXViewController drawer=1",
      "ads.slot register appId=csj-1",
      "ads.placement register appId=tx-2",
      "push register types=alert,badge,sound",
      "push setup appKey=jp-key channel=channel production=1 "
      "launchOptions=\"{\\\"remote\\\":\\\"payload\\\"}\"",
      "tts create appId=1400 secretId=sid secretKey=skey",
      "stats.usage start appKey=um-key channel=\"\"",
      "stats.visit start appKey=bd-key",
  };
  // mainThreadLines() drops the weibo, wechat and request lines, since their place among the
  // others depends on thread timing. A failure prints the full log.
  EXPECT_EQ(f.mainThreadLines(), expected) << f.log().text();

  // The social clients register from the global queue, after the window.
  ASSERT_TRUE(f.loop().waitUntil([&] {
    // This is the last of the three social lines, so once it is there the two weibo lines must be
    // in the log too.
    return f.logHas("wechat register appId=wxabc universalLink=https://u.example/app/");
  })) << f.log().text();
  auto lines = f.log().lines();
  // A line that is not found gets the index past the end. Each weibo line stands on the left of
  // one comparison below, so if it is missing that comparison fails.
  auto at = [&](const std::string& l) { return std::find(lines.begin(), lines.end(), l) - lines.begin(); };
  EXPECT_LT(at("trace window key root=SliderViewController"), at("weibo debugMode on=1"));
  EXPECT_LT(at("weibo debugMode on=1"), at("weibo register appKey=123"));
  EXPECT_LT(at("weibo register appKey=123"),
            at("wechat register appId=wxabc universalLink=https://u.example/app/"));

  // The state the steps leave behind.
  AppDelegate& app = f.app();
  ui::Application& application = f.ctx().ui().application();
  EXPECT_EQ(KeyChainStore::getFirstLoad(), "1");
  // Both values are taken from the screen at launch, so they agree as long as nothing has changed
  // the brightness since.
  EXPECT_DOUBLE_EQ(app.appBrightness, f.ctx().ui().screen().brightness());
  EXPECT_DOUBLE_EQ(app.deviceBrightness(), f.ctx().ui().screen().brightness());
  EXPECT_FALSE(app.preserveAppB);
  EXPECT_TRUE(app.AudioPlayBG);
  EXPECT_FALSE(application.isStatusBarHidden());
  EXPECT_EQ(application.statusBarStyle(), ui::StatusBarStyle::LightContent);
  EXPECT_EQ(application.applicationIconBadgeNumber(), 0);
  // objectForKey tells a stored false from a key that was never written, so this proves that the
  // launch wrote it.
  EXPECT_EQ(f.ctx().userDefaults().objectForKey("checkVersion"), Value(false));
  // The launch itself counts once: with a limit of 3 and nothing stored, the first count is 1.
  EXPECT_EQ(f.ctx().userDefaults().integerForKey("appOpenNumber"), 1);
  EXPECT_NE(app.ttsClient, nullptr);

  SliderViewController& slider = SliderViewController::sharedSliderController();
  ASSERT_NE(app.window, nullptr);
  EXPECT_TRUE(app.window->isKeyWindow());
  EXPECT_EQ(app.window->rootViewController().get(), &slider);
  EXPECT_TRUE(slider.canShowLeft);
  // The cast succeeds only if the main page is of the tab bar class; the launch without a
  // configuration gives a ViewController instead.
  EXPECT_NE(std::dynamic_pointer_cast<GXViewController>(slider.MainVC), nullptr);
  ASSERT_NE(slider.LeftVC, nullptr);
  EXPECT_EQ(slider.LeftSJudgeOffset, 80);
  // The open drawer's offset is a share of the screen width: 0.66 * 375 = 247.5.
  EXPECT_DOUBLE_EQ(slider.LeftSContentOffset, 0.66 * 375);
  EXPECT_TRUE(slider.changeLeftView != nullptr);
}

// An undecodable or missing configuration: the trace says so, and the
// window holds the single main page with no address, no drawer and no
// outside clients.
TEST(AppDelegateLaunch, WithoutAConfigurationTheWindowHoldsOneBarePage) {
  // A configuration that is a plain text is written to Setting.txt without enciphering, so
  // decoding it fails; nullopt writes no file. Apart from the first trace line both must end the
  // same way.
  struct Case {
    const char* name;
    std::optional<Value> config;
    const char* trace;
  };
  for (const Case& c :
       {Case{"undecodable", Value("not a ciphertext"), "trace config undecodable: every switch off"},
        Case{"missing", std::nullopt, "trace config missing: every switch off"}}) {
    SCOPED_TRACE(c.name);
    // The URL types still name the social ids, so the silence of those clients below cannot come
    // from missing identifiers.
    LaunchFixture f({c.config, socialInfo()});
    EXPECT_TRUE(f.launch());
    // With no address nothing loads, not even the failure page, which waits
    // for a first load to end.
    std::vector<std::string> expected = {c.trace,
                                         "trace statusbar style=dark",
                                         "trace window key root=SliderViewController",
                                         "trace view shown nav-left",
                                         "trace view shown nav-right",
                                         "trace launch main=ViewController url=\"\" drawer=0"};
    EXPECT_EQ(f.mainThreadLines(), expected);

    SliderViewController& slider = SliderViewController::sharedSliderController();
    auto page = std::dynamic_pointer_cast<ViewController>(slider.MainVC);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->beginUrl(), "");
    EXPECT_EQ(f.app().window->rootViewController().get(), &slider);
    // The drawer stays closed whatever asks it to open.
    for (int i = 0; i < 3; ++i) {
      // Asking several times, with the loop run after each call, also catches a drawer that opens
      // late or only on a repeated request.
      slider.showLeftViewController();
      f.loop().advance(1);
      EXPECT_FALSE(slider.showingLeft());
    }
    // The menu never joins the container.
    EXPECT_EQ(slider.LeftVC->parentViewController(), nullptr);
    // The main page must be the only child, so a menu added in any other way fails here too.
    EXPECT_TRUE(slider.childViewControllers().size() == 1 &&
                slider.childViewControllers()[0] == slider.MainVC);
    // Nothing is handed to an outside client, now or from the global queue.
    f.ctx().globalQueue().async([] {});
    f.loop().advance(1);
    // rfind with position 0 tests for a prefix. The fixture puts "trace " before every trace
    // event, so a line without it is a call to an outside client. This reads the full log,
    // including the lines mainThreadLines() leaves out.
    for (const auto& line : f.log().lines()) EXPECT_EQ(line.rfind("trace ", 0), 0u) << line;
  }
}

TEST(AppDelegateLaunch, StylesTheMainPageFromTheConfiguration) {
  // Numbers and colours come as text. NavBarAlpha applies to the bar's background and not to the
  // title, which is compared at alpha 1.
  Value config = {{"MainUrl", "http://127.0.0.1/home"},
                  {"NavBarTitleColor", "0xFFFFFF"},
                  {"navBackgroundType", "0"},
                  {"NavBarBgColor", "0x1E88E5"},
                  {"NavBarAlpha", "0.5"}};
  {
    // Each launch has its own block, so the first context is gone before the second one is made.
    LaunchFixture f({config});
    f.launch();
    auto page =
        std::dynamic_pointer_cast<ViewController>(SliderViewController::sharedSliderController().MainVC);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->beginUrl(), "http://127.0.0.1/home");
    EXPECT_EQ(page->titleColor(), colorFromConfigText("0xFFFFFF", 1));
    EXPECT_EQ(page->navBgColor(), colorFromConfigText("0x1E88E5", 0.5));
    // With type "0" the bar is a plain colour, so its layer must hold no image.
    EXPECT_EQ(page->navView()->layer().contents, nullptr);
  }
  {
    // "1": the bundle image, faded to the bar alpha, as the bar's contents.
    config["navBackgroundType"] = "1";
    config["navBackgroundImageiOS"] = "navbg";
    // Without a configured title colour the page gets the clear colour, as checked below.
    config.erase("NavBarTitleColor");
    LaunchBundle bundle{config};
    // The file carries the "@2x" suffix and the extension, the configuration only "navbg", so the
    // image is found by its base name.
    bundle.files.push_back({sourceDir() / "tests/ui/fixtures/tiny@2x.png", "navbg@2x.png"});
    LaunchFixture f(bundle);
    f.launch();
    auto page =
        std::dynamic_pointer_cast<ViewController>(SliderViewController::sharedSliderController().MainVC);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->titleColor(), ui::Color::clear());
    // NavBarBgColor is still configured, but with type "1" the image takes its place and the
    // colour stays clear.
    EXPECT_EQ(page->navBgColor(), ui::Color::clear());
    ASSERT_NE(page->navView()->layer().contents, nullptr);
    EXPECT_DOUBLE_EQ(page->navView()->layer().contents->drawnAlpha(), 0.5);
  }
}

// The identifiers the social registration uses, read from the URL types by
// name: the first non-empty type of that name counts, placeholders read as none.
TEST(AppDelegateLaunch, SocialIdsComeFromTheUrlTypesByName) {
  // Makes one URL type entry; the schemes are passed as a Value so that a case can also give an
  // empty list.
  auto type = [](const char* name, Value schemes) {
    return Value{{"CFBundleURLName", name}, {"CFBundleURLSchemes", std::move(schemes)}};
  };
  struct Case {
    const char* name;
    Value types;
    // The expected ids. nullopt means there is no id; the pay scheme can also be an empty text,
    // which is what its placeholder gives.
    std::optional<std::string> wb, wx, pay;
  };
  // In the first case "wb 4567" loses its blank and the "wb" prefix, and the second scheme of that
  // type is ignored. " wx12 " loses only its blanks, and "pay me" becomes "payme". In the third
  // case the empty wxId entry must not end the search, so the next one gives "wxsecond".
  const Case cases[] = {
      {"set",
       Value::array({type("weiboId", Value::array({"wb 4567", "wbother"})),
                     type("wxId", Value::array({" wx12 "})),
                     type("H5WXPayScheme", Value::array({"pay me"}))}),
       "4567", "wx12", "payme"},
      {"placeholders",
       Value::array({type("weiboId", Value::array({"wb0"})), type("wxId", Value::array({"WX"})),
                     type("H5WXPayScheme", Value::array({"QVBWEBWXPayScheme"}))}),
       std::nullopt, std::nullopt, ""},
      {"an empty type is passed over",
       Value::array({type("wxId", Value::array()), type("wxId", Value::array({"wxsecond"}))}), std::nullopt,
       "wxsecond", std::nullopt},
      {"no types", Value(), std::nullopt, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Value info = portraitInfo();
    // A null leaves the key out of the Info.plist, which differs from an empty list of types.
    if (!c.types.is_null()) info["CFBundleURLTypes"] = c.types;
    // No launch is needed: the readers take the ids from the bundle when they are called.
    LaunchFixture f({Value::object(), info});
    EXPECT_EQ(ReadUrlScheme::getWBID(), c.wb);
    EXPECT_EQ(ReadUrlScheme::getWXID(), c.wx);
    EXPECT_EQ(ReadUrlScheme::getmyUrlScheme(), c.pay);
  }
}

TEST(AppDelegateLaunch, LandscapeOnlyBundleHidesTheStatusBarBeforeTheWindowIsBuilt) {
  Value info = portraitInfo();
  // No portrait entry is left, which is what makes the launch turn the application. Of the two
  // sides listed, the result is LandscapeLeft.
  info["UISupportedInterfaceOrientations"] =
      Value::array({"UIInterfaceOrientationLandscapeLeft", "UIInterfaceOrientationLandscapeRight"});
  LaunchFixture f({Value::object(), info});
  f.launch();
  ui::Application& application = f.ctx().ui().application();
  EXPECT_TRUE(application.isStatusBarHidden());
  EXPECT_EQ(application.statusBarOrientation(), ui::InterfaceOrientation::LandscapeLeft);
  // The window took the landscape bounds, so the turn came first.
  EXPECT_EQ(f.app().window->frame().width(), 667);
  EXPECT_EQ(f.app().window->frame().height(), 375);
}

// Uses the fixture's default Info.plist, which lists portrait only. Style "1" gives dark content,
// where "0" gave light in the launch with every switch on.
TEST(AppDelegateLaunch, PortraitBundleKeepsTheStatusBar) {
  LaunchFixture f({Value{{"controlStatusBarStyle", "1"}}});
  f.launch();
  ui::Application& application = f.ctx().ui().application();
  EXPECT_FALSE(application.isStatusBarHidden());
  EXPECT_EQ(application.statusBarOrientation(), ui::InterfaceOrientation::Portrait);
  EXPECT_EQ(application.statusBarStyle(), ui::StatusBarStyle::DarkContent);
}

TEST(AppDelegateLaunch, ScaleFactorsFollowTheScreenHeight) {
  struct Case {
    double width, height, scaleW, scaleH;
  };
  // The factors are relative to 375x667. At 414x736 the width factor is 414 / 375 = 1.104, so
  // autoScaleW(100) gives 110.4. At heights 812 and 896 both factors stay 1, even though 414x896
  // is just as wide.
  const Case cases[] = {
      {320, 480, 320.0 / 375, 480.0 / 667},
      {320, 568, 320.0 / 375, 568.0 / 667},
      {375, 667, 1, 1},
      {414, 736, 414.0 / 375, 736.0 / 667},
      {375, 812, 1, 1},
      {414, 896, 1, 1},
  };
  LaunchFixture f({Value::object()});
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    ui::UIContext::Options options;
    options.profile = {"test", {c.width, c.height}, 2, 20, "iPhone10,1"};
    ui::UIContext ui(f.loop(), options);
    // The scope comes after the context it refers to, so it ends first when the pass is over.
    ui::UIContext::Scope scope(ui);
    // A new delegate for each size starts without the factors of the case before.
    AppDelegate app(f.ctx());
    app.initAutoScaleSize();
    EXPECT_DOUBLE_EQ(app.autoSizeScaleW, c.scaleW);
    EXPECT_DOUBLE_EQ(app.autoSizeScaleH, c.scaleH);
    EXPECT_DOUBLE_EQ(app.autoScaleW(100), 100 * c.scaleW);
    EXPECT_DOUBLE_EQ(app.autoScaleH(100), 100 * c.scaleH);
  }
}

// Builds a UTC time point: sys_days counts whole days from the epoch without any time zone, and
// hours and minutes are added on top.
std::chrono::system_clock::time_point utc(int y, unsigned m, unsigned d, int hour, int minute = 0) {
  using namespace std::chrono;
  return sys_days{year{y} / month{m} / day{d}} + hours{hour} + minutes{minute};
}

// Eight hours are added before the date is cut off: 15:59 becomes 23:59 of the same day, 16:00
// becomes midnight of the next, and 17:00 on 31 December lands in the new year.
TEST(AppDelegateLaunch, LaunchDateIsTheDateInUtcPlusEight) {
  EXPECT_EQ(AppDelegate::launchDate(utc(2026, 12, 16, 15, 59)), "2026-12-16");
  EXPECT_EQ(AppDelegate::launchDate(utc(2026, 12, 16, 16, 0)), "2026-12-17");
  EXPECT_EQ(AppDelegate::launchDate(utc(2026, 12, 31, 17)), "2027-01-01");
}

TEST(AppDelegateLaunch, LaunchCounterTable) {
  // One call of the counter: the time the clock shows, then the count and date expected in the
  // user defaults afterwards.
  struct Launch {
    std::chrono::system_clock::time_point when;
    long long count;
    const char* date;  // "dateRecord" after the launch
  };
  struct Case {
    const char* name;
    long long limit;
    // nullopt leaves the key unset, as before any launch was counted; a stored value sets up an
    // earlier state.
    std::optional<long long> storedCount;
    std::optional<std::string> storedDate;
    std::vector<Launch> launches;
  };
  auto day1 = utc(2026, 12, 16, 2);
  auto day1Late = utc(2026, 12, 16, 15, 59);  // 23:59 in UTC+8
  auto day2 = utc(2026, 12, 16, 16, 0);       // 00:00 of the next day in UTC+8
  // With limit 3 a count that has reached 3 starts again at 1, also on the same day. With limit 0
  // nothing caps the count, and only a new date resets it: 3 at 23:59, 1 a minute later. A stored
  // 2 from the day before restarts at 1. A stored 5 is above the limit of 3, so neither count nor
  // date changes, even when the day does.
  const Case cases[] = {
      {"limit 3 runs 1..3 then starts again, even on one day",
       3,
       {},
       {},
       {{day1, 1, "2026-12-16"},
        {day1, 2, "2026-12-16"},
        {day1, 3, "2026-12-16"},
        {day1, 1, "2026-12-16"},
        {day1, 2, "2026-12-16"}}},
      {"limit 0 counts the day, then 1 on the next",
       0,
       {},
       {},
       {{day1, 1, "2026-12-16"},
        {day1, 2, "2026-12-16"},
        {day1Late, 3, "2026-12-16"},
        {day2, 1, "2026-12-17"}}},
      {"limit 3 on a new day starts at 1",
       3,
       2,
       "2026-12-15",
       {{day1, 1, "2026-12-16"}, {day1, 2, "2026-12-16"}}},
      {"a count above a lowered limit stays",
       3,
       5,
       "2026-12-15",
       {{day1, 5, "2026-12-15"}, {day2, 5, "2026-12-15"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // launch() is not called here, because it would count once itself and shift every expected
    // number.
    LaunchFixture f({Value{{"isTodayOpenNumber", true}, {"todayOpenNumber", c.limit}}});
    auto& defaults = f.ctx().userDefaults();
    if (c.storedCount) defaults.setObject("appOpenNumber", *c.storedCount);
    if (c.storedDate) defaults.setObject("dateRecord", *c.storedDate);
    for (const Launch& l : c.launches) {
      // The lambda keeps its own copy of the time, so it does not depend on the loop variable. The
      // defaults are kept between the calls of one case, which is how each count builds on the
      // last.
      f.app().clock = [when = l.when] { return when; };
      f.app().getAppOpenNum();
      EXPECT_EQ(defaults.integerForKey("appOpenNumber"), l.count);
      EXPECT_EQ(defaults.stringForKey("dateRecord"), l.date);
    }
  }
}

TEST(AppDelegateLaunch, CounterIsLeftAloneWhenTheSwitchIsOff) {
  // Only the limit is configured and the switch is missing; a limit alone must not start the
  // counting.
  LaunchFixture f({Value{{"todayOpenNumber", 3}}});
  f.launch();
  // The key must be absent, which is stricter than a count of 0.
  EXPECT_FALSE(f.ctx().userDefaults().objectForKey("appOpenNumber"));
}

}  // namespace
}  // namespace qvb::test
