// The page controller's side of its loads: the first launch's retries, the
// failure page's texts, presets on the bar's buttons, the title, and the
// local start and failure pages. The wrapper's calls are made as it makes
// them.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/ColorCategories.h"
#include "foundation/Reachability.h"
#include "services/device/KeyChainStore.h"
#include "shell/SliderViewController.h"
#include "ui/AlertController.h"
#include "ui/Application.h"
#include "ui/TabBarController.h"
#include "ui/Window.h"
#include "web/ViewController.h"
#include "web_pages/PageFixture.h"

namespace qvb {
namespace {

using fnd::Value;
using test::failureWebView;
using test::Page;
using test::pageWebView;
using test::writeText;

constexpr const char* kStart = "http://127.0.0.1/start";

// Forces both reachability objects to the same state, so the outcome depends neither on the
// machine's real network nor on which of the two the code under test asks.
void setNetwork(AppContext& ctx, bool up) {
  using S = fnd::Reachability::Status;
  ctx.internetReachability().setForcedStatus(up ? S::ReachableViaWiFi : S::NotReachable);
  ctx.reachability().setForcedStatus(up ? S::ReachableViaWiFi : S::NotReachable);
}

// The page on screen in a key window, so it can present; the window lives
// as long as the returned page.
std::shared_ptr<ViewController> shownPage(Page& page) {
  auto vc = page.load([](ViewController& v) { v.setBeginUrl(kStart); });
  auto window = std::make_shared<ui::Window>(ui::Rect{0, 0, 375, 667});
  window->setRootViewController(vc);
  window->makeKeyAndVisible();
  // The returned pointer has its own deleter, which holds the owning pointers to both the
  // controller and the window. Its raw argument is ignored on purpose: deleting it would free the
  // controller a second time. When the last copy goes, the window is let go first and the
  // controller after it.
  return std::shared_ptr<ViewController>(vc.get(), [vc, window](ViewController*) mutable {
    window.reset();
    vc.reset();
  });
}

// Keeps the order of the requests, so `back()` of the result is the latest load.
std::vector<std::string> loadedUrls(const web::HeadlessWebView& web) {
  std::vector<std::string> urls;
  for (const auto& r : web.loadedRequests()) urls.push_back(r.url);
  return urls;
}

// Gives null both when nothing is presented and when the presented controller is no alert, so a
// null result is enough to show that no alert is up.
std::shared_ptr<ui::AlertController> presentedAlert(ViewController& vc) {
  return std::dynamic_pointer_cast<ui::AlertController>(vc.presentedViewController());
}

// ---- First launch ----

TEST(ViewControllerLoad, FirstLaunchRetriesSilentlyThenOffersReloadThenShowsTheFailurePage) {
  // Walks one controller through three failures in a row without a network. The first is retried
  // without a word, the second asks the user, and the third, after the user's own reload, ends on
  // the failure page. The steps build on each other, so their order matters.
  Page page(Value::object());
  KeyChainStore::saveFirstLoad();  // the first run after installing
  setNetwork(page.ctx(), false);
  auto vc = shownPage(page);
  auto web = pageWebView(*vc);
  auto failure = failureWebView(*vc);
  // Taken after the controller has set itself up, so the counts below cover the retries alone and
  // not the load of the start page.
  std::size_t loadsBefore = web->loadedRequests().size();

  // First failure: the start address is loaded once more, and neither an alert nor a failure text
  // gives the retry away.
  vc->webViewDidFailLoad(*vc->myWebView(), web::Error::withCode(-1009));
  EXPECT_EQ(vc->reloadTimes, 1);
  EXPECT_EQ(loadedUrls(*web).back(), kStart);
  EXPECT_EQ(web->loadedRequests().size(), loadsBefore + 1);
  EXPECT_EQ(presentedAlert(*vc), nullptr);
  EXPECT_TRUE(failure->evaluatedScripts().empty());

  vc->webViewDidFailLoad(*vc->myWebView(), web::Error::withCode(-1009));
  // Lets work that the failure queued or delayed run before the alert is looked for.
  page.loop().advance(1);
  auto alert = presentedAlert(*vc);
  ASSERT_NE(alert, nullptr);
  EXPECT_EQ(alert->title(), "网络连接异常");
  EXPECT_EQ(alert->message(), "无法连接到网络，请重新加载");
  EXPECT_EQ(alert->actionTitles(), std::vector<std::string>{"重新加载"});
  EXPECT_TRUE(failure->evaluatedScripts().empty());
  // The wrapper stays in view while the user still has a reload to try; hiding it would uncover
  // the failure page behind the alert.
  EXPECT_FALSE(vc->myWebView()->isHidden());

  ASSERT_TRUE(alert->tapAction("重新加载"));
  page.loop().runUntilIdle();
  // The counter does not equal the number of reloads: it went from 1 to 3 over the second failure
  // and the tap, while the web view got just one more request, two in all since the start.
  EXPECT_EQ(vc->reloadTimes, 3);
  EXPECT_EQ(web->loadedRequests().size(), loadsBefore + 2);

  // Nothing is left to try: the failure page, not a blank page.
  vc->webViewDidFailLoad(*vc->myWebView(), web::Error::withCode(-1009));
  // Third failure: the title script comes first and the code script second, and the wrapper hides
  // so that the failure page beneath it can be seen.
  EXPECT_EQ(failure->evaluatedScripts(),
            (std::vector<std::string>{"setErrorTitle('网络已断开')", "setErrorCode('错误码：-1009')"}));
  EXPECT_TRUE(vc->myWebView()->isHidden());
}

// Same start as the test above, but the network is up. The first failure is still retried
// silently; the second goes straight to the failure page, since an alert about a lost connection
// would be untrue here.
TEST(ViewControllerLoad, FirstLaunchWithANetworkAfterTheRetryShowsTheFailurePage) {
  Page page(Value::object());
  KeyChainStore::saveFirstLoad();
  setNetwork(page.ctx(), true);
  auto vc = shownPage(page);
  vc->webViewDidFailLoad(*vc->myWebView(), web::Error::withCode(-1004));
  EXPECT_TRUE(failureWebView(*vc)->evaluatedScripts().empty());
  vc->webViewDidFailLoad(*vc->myWebView(), web::Error::withCode(-1004));
  EXPECT_EQ(presentedAlert(*vc), nullptr);
  // Two scripts are the title and the code, so this count means the failure page was filled in
  // exactly once.
  EXPECT_EQ(failureWebView(*vc)->evaluatedScripts().size(), 2u);
  EXPECT_TRUE(vc->myWebView()->isHidden());
}

TEST(ViewControllerLoad, AFinishedLoadEndsTheFirstLaunchBranch) {
  Page page(Value::object());
  KeyChainStore::saveFirstLoad();
  auto vc = shownPage(page);
  // Any finished load moves `firstLoadState` to 2. From then on a failure is an ordinary one: no
  // silent retry, no step of `reloadTimes`, and the failure page at the first error.
  vc->webViewDidFinishLoad(*vc->myWebView());
  EXPECT_EQ(vc->firstLoadState, 2);
  vc->webViewDidFailLoad(*vc->myWebView(), web::Error::withCode(-1001));
  EXPECT_EQ(vc->reloadTimes, 0);
  EXPECT_EQ(failureWebView(*vc)->evaluatedScripts().size(), 2u);
}

// ---- The failure page's texts ----

TEST(ViewControllerLoad, FailurePageTextsReachThePageAsLiteralsAndTheWrapperHidesUntilTheNextStart) {
  struct Case {
    long long code;
    std::string message;
    std::string title;
  };
  // -1009 has a fixed title that wins over the error's own message, and -1005 shares it. -1004
  // shows the message it came with, and -1100 with an empty message falls back to the general
  // text. The last two rows guard the quoting: a quote in the message must not end the script's
  // string, a backslash is doubled, and a line break or U+2028 is written as an escape, because a
  // raw line break inside a quoted string is a syntax error and the title would never be set.
  const std::vector<Case> cases = {
      {-1009, "whatever", "setErrorTitle('网络已断开')"},
      {-1005, "", "setErrorTitle('网络已断开')"},
      {-1001, "", "setErrorTitle('网络请求超时')"},
      {-1004, "Could not connect to the server.", "setErrorTitle('Could not connect to the server.')"},
      {-1100, "", "setErrorTitle('网络请求失败')"},
      {-1003, "');alert(1);//", "setErrorTitle('\\');alert(1);//')"},
      {-1002, "a\\b\nc\u2028d", "setErrorTitle('a\\\\b\\nc\\u2028d')"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    Page page(Value::object());
    auto vc = shownPage(page);
    auto failure = failureWebView(*vc);
    vc->webViewDidFailLoad(*vc->myWebView(), web::Error::withCode(c.code, c.message));
    EXPECT_EQ(failure->evaluatedScripts(),
              (std::vector<std::string>{c.title, "setErrorCode('错误码：" + std::to_string(c.code) + "')"}));
    EXPECT_TRUE(vc->myWebView()->isHidden());
    // The start of the next load is what brings the wrapper back over the failure page; without it
    // a later page would load unseen.
    vc->webViewDidStartLoad(*vc->myWebView());
    EXPECT_FALSE(vc->myWebView()->isHidden());
  }
}

TEST(ViewControllerLoad, FailurePageTextsWaitForTheFailurePageToLoad) {
  Page page(Value::object());
  auto vc = shownPage(page);
  auto failure = failureWebView(*vc);
  // Leaves the failure page in the middle of its load. Scripts run now would meet a document that
  // is about to be replaced, so the texts have to be kept until the load ends.
  failure->simulateStart("file:///bundle/LoadFail/index.html");
  vc->webViewDidFailLoad(*vc->myWebView(), web::Error::withCode(-1009));
  EXPECT_TRUE(failure->evaluatedScripts().empty());
  // The end of the load releases the kept texts, still with the title before the code.
  failure->simulateLoad("file:///bundle/LoadFail/index.html");
  EXPECT_EQ(failure->evaluatedScripts(),
            (std::vector<std::string>{"setErrorTitle('网络已断开')", "setErrorCode('错误码：-1009')"}));
}

TEST(ViewControllerLoad, AFailureUnderTheRootTabBarLetsTheDrawerPanOnlyWithoutHistory) {
  Page page(Value::object());
  auto vc = page.load([](ViewController& v) { v.setBeginUrl(kStart); });
  auto tabs = std::make_shared<ui::TabBarController>();
  tabs->setViewControllers({vc});
  SliderViewController& slider = SliderViewController::sharedSliderController();
  slider.addChildViewController(tabs);
  // The slider is shared by the whole process, so the flag is set to the opposite of the expected
  // value first; the `true` below can then come only from the failure.
  slider.canPanShowLeft = false;
  vc->webViewDidFailLoad(*vc->myWebView(), web::Error::withCode(-1009));
  EXPECT_TRUE(slider.canPanShowLeft);
  // One earlier entry gives the web view somewhere to go back to, and the same failure now turns
  // the drawer's pan off again.
  pageWebView(*vc)->setBackForwardList({"http://127.0.0.1/earlier"}, {});
  vc->webViewDidFailLoad(*vc->myWebView(), web::Error::withCode(-1009));
  EXPECT_FALSE(slider.canPanShowLeft);
}

// ---- Presets on the bar's buttons ----

TEST(ViewControllerLoad, PresetButtonsHideOrTakeTheConfiguredOnesAndAPageWithoutAPresetRestoresThem) {
  // Both buttons start with a configured code, 6 on the left and 7 on the right, so each step
  // below can tell a kept code from a replaced one and a hidden button from a missing one.
  Value config{{"is_nav_menu", "1"},
               {"NavBarAlpha", "1"},
               {"NavBarLeftBtnFunction", "6"},
               {"NavBarRightBtnFunction", "7"},
               {"LeftBtn", "back"},
               {"RightBtn", "more"}};
  Page page(config);
  auto vc = shownPage(page);
  HVKWebView& wrapper = *vc->myWebView();
  ASSERT_FALSE(vc->leftButton()->isHidden());

  // A preset of "-1" hides its button but keeps the configured code, while "-2" leaves its button
  // as it is.
  wrapper.setPreloadDic(Value{{"NavBarShow", "1"}, {"LeftBarFun", "-1"}, {"RightBarFun", "-2"}});
  vc->webViewDidStartLoad(wrapper);
  EXPECT_TRUE(vc->leftButton()->isHidden());
  EXPECT_TRUE(vc->changeLaftBtn);
  EXPECT_EQ(vc->leftBtnStrFunction(), "6");  // the code stays
  EXPECT_FALSE(vc->rightBtn()->isHidden());
  EXPECT_EQ(vc->rightBtnStrFunction(), "7");

  // Any real code takes the place of the configured one, here 12 for 7, and `changeRightBtn`
  // records that there is something to restore.
  wrapper.setPreloadDic(Value{{"NavBarShow", "1"}, {"RightBarFun", "12"}});
  vc->webViewDidStartLoad(wrapper);
  EXPECT_EQ(vc->rightBtnStrFunction(), "12");
  EXPECT_TRUE(vc->changeRightBtn);

  // Without a preset the start of a load undoes both changes: the left button shows again with 6
  // and the right one returns from 12 to 7. Otherwise one page's preset would stick to the pages
  // after it.
  wrapper.setPreloadDic(nullptr);
  vc->webViewDidStartLoad(wrapper);
  EXPECT_FALSE(vc->leftButton()->isHidden());
  EXPECT_EQ(vc->leftBtnStrFunction(), "6");
  EXPECT_FALSE(vc->rightBtn()->isHidden());
  EXPECT_EQ(vc->rightBtnStrFunction(), "7");
}

TEST(ViewControllerLoad, PresetTitleColourIsReadAsAColourTextAndThePagesOwnComesBack) {
  Page page(Value{{"is_nav_menu", "1"}, {"NavBarAlpha", "1"}, {"isNavTitle", "1"}});
  auto vc = shownPage(page);
  // Blue is the page's own colour. It differs from the preset's red, so the label's colour tells
  // which of the two was applied last.
  vc->setTitleColor(ui::Color::rgb255(0, 0, 255));
  HVKWebView& wrapper = *vc->myWebView();
  wrapper.setPreloadDic(Value{{"NavBarShow", "1"}, {"TitleColor", "#FF0000"}});
  vc->webViewDidStartLoad(wrapper);
  EXPECT_EQ(vc->titleLabel()->textColor(), ui::Color::rgb255(255, 0, 0));
  // The loading call sets the title as well and must not put the page's own colour back while the
  // preset is in force.
  vc->webViewLoading(wrapper);
  EXPECT_EQ(vc->titleLabel()->textColor(), ui::Color::rgb255(255, 0, 0));
  wrapper.setPreloadDic(nullptr);
  vc->webViewDidStartLoad(wrapper);
  EXPECT_EQ(vc->titleLabel()->textColor(), ui::Color::rgb255(0, 0, 255));
}

TEST(ViewControllerLoad, PresetWithoutItsBarChangesNoButton) {
  Page page(Value{{"is_nav_menu", "1"}, {"NavBarAlpha", "1"}, {"NavBarLeftBtnFunction", "6"}});
  auto vc = shownPage(page);
  // `NavBarShow` of "0" switches off the other bar keys of the preset: "-1" would otherwise hide
  // the left button, and the preset's title would reach the label.
  vc->myWebView()->setPreloadDic(Value{{"NavBarShow", "0"}, {"LeftBarFun", "-1"}, {"Title", "预设"}});
  vc->webViewDidStartLoad(*vc->myWebView());
  EXPECT_FALSE(vc->leftButton()->isHidden());
  EXPECT_NE(vc->titleLabel()->text(), "预设");
}

TEST(ViewControllerLoad, OrientationPresetOfZeroOrOneActsOnlyAgainstALastingOrientation) {
  Page page(Value::object());
  auto vc = shownPage(page);
  SliderViewController& slider = SliderViewController::sharedSliderController();
  // A start value the preset cannot write, so finding 9 again proves that the preset was ignored
  // and not merely applied to the same effect.
  slider.orientation = 9;
  vc->myWebView()->setPreloadDic(Value{{"isControlOrientation", "1"}, {"ControlOrientation", "1"}});
  vc->webViewDidStartLoad(*vc->myWebView());
  page.loop().runUntilIdle();
  EXPECT_EQ(slider.orientation, 9);
  // The same preset is sent again; only the lasting orientation has changed, and now 1 goes
  // through.
  slider.foreverOrientation = "0";
  vc->webViewDidStartLoad(*vc->myWebView());
  page.loop().runUntilIdle();
  EXPECT_EQ(slider.orientation, 1);
}

// ---- Title ----

TEST(ViewControllerLoad, TitleComesFromThePresetTheDocumentOrThePagesOwn) {
  Value config{{"is_nav_menu", "1"}, {"isNavTitle", "1"}, {"NavBarAlpha", "1"}};
  struct Case {
    const char* name;
    std::string vcTitle, jsTitle;
    Value preset;
    bool moved;  // the page left the start address and has history
    std::string expected;
  };
  // The rows go down the order of precedence. A preset title wins, but only if its bar is shown. A
  // page that has left the start address and has history takes the document's title. Otherwise
  // `jsTitle` comes before the controller's own title, and the document's title is the last
  // resort.
  const std::vector<Case> cases = {
      {"preset title", "Mine", "", Value{{"NavBarShow", "1"}, {"Title", "预设"}}, true, "预设"},
      {"preset without its bar", "Mine", "", Value{{"NavBarShow", "0"}, {"Title", "预设"}}, false, "Mine"},
      {"moved on with history", "Mine", "", nullptr, true, "Doc"},
      {"own title", "Mine", "", nullptr, false, "Mine"},
      {"a tab's title", "Mine", "Tab", nullptr, false, "Tab"},
      {"no own title", "", "", nullptr, false, "Doc"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Page page(config);
    auto vc = page.load([&](ViewController& v) {
      v.setBeginUrl(kStart);
      v.setTitle(c.vcTitle);
      v.jsTitle = c.jsTitle;
    });
    auto web = pageWebView(*vc);
    web::HeadlessWebView::LoadOptions load;
    load.title = "Doc";
    // A moved page needs both halves, another address and an entry to go back to, so the history
    // is set together with the address.
    web->simulateLoad(c.moved ? "http://127.0.0.1/next" : kStart, load);
    if (c.moved) web->setBackForwardList({kStart}, {});
    // The preset goes in after the simulated load and the call is made by hand, so the label shows
    // the outcome of this last call.
    vc->myWebView()->setPreloadDic(c.preset);
    vc->webViewLoading(*vc->myWebView());
    EXPECT_EQ(vc->titleLabel()->text(), c.expected);
  }
}

TEST(ViewControllerLoad, FinishSetsTheTitleOnlyWhenTheLabelHasNone) {
  Page page(Value{{"is_nav_menu", "1"}, {"isNavTitle", "1"}, {"NavBarAlpha", "1"}});
  auto vc = shownPage(page);
  // The page was given no title of its own, so the label is empty and the first finish may fill
  // it.
  EXPECT_EQ(vc->webViewTitle(), "");
  web::HeadlessWebView::LoadOptions load;
  load.title = "Doc";
  pageWebView(*vc)->simulateLoad(kStart, load);
  vc->webViewDidFinishLoad(*vc->myWebView());
  EXPECT_EQ(vc->webViewTitle(), "Doc");
  pageWebView(*vc)->simulateTitle("Later");
  // The document's title has changed in the meantime, but the label is no longer empty, so a
  // second finish leaves "Doc" in place.
  vc->webViewDidFinishLoad(*vc->myWebView());
  EXPECT_EQ(vc->webViewTitle(), "Doc");
}

TEST(ViewControllerLoad, ASeeThroughTabBarKeepsThePageScrollableClearOfIt) {
  Value config{
      {"is_bottom_menu", "1"}, {"TabbarAlpha", "0.8"}, {"Tabbar", Value::array({Value{{"url", kStart}}})}};
  Page page(config);
  auto vc = page.load([](ViewController& v) { v.setBeginUrl(kStart); });
  vc->webViewLoading(*vc->myWebView());
  // The page runs under the see-through bar, and a bottom inset of 49, the bar's height, lets its
  // last lines scroll clear of it. The wrapper's own bottom edge keeps only the space used when
  // the bar is hidden.
  EXPECT_EQ(vc->myWebView()->myWebView()->scrollView().contentInset().bottom, 49);
  EXPECT_EQ(vc->webViewBottom.constant(), vc->tabBarHiddenHeight);
}

// ---- Local start page and failure page ----

void addLocalResources(const std::filesystem::path& bundle, const std::string& list) {
  // Writes the replacement list exactly as given, so a caller can pass text that is not JSON.
  // `start.html` and `oops.html` exist; `none.html` is left out, and the rows for a missing file
  // depend on that.
  std::filesystem::create_directories(bundle / "LocalResource");
  writeText(bundle / "LocalResource" / "replace.txt", list);
  writeText(bundle / "LocalResource" / "start.html", "<p>local</p>");
  writeText(bundle / "LocalResource" / "oops.html", "<p>oops</p>");
}

TEST(ViewControllerLocalPages, StartPageComesFromTheListOnlyForTheWholeAddressAndWhenSwitchedOn) {
  const std::string list =
      R"({"http://127.0.0.1/start": "start.html", "http://127.0.0.1/gone": "none.html"})";
  struct Case {
    const char* name;
    Value config;
    std::string beginUrl;
    bool network;
    bool local;
  };
  // `isReadResource` replaces whatever the network state; `isNoNetworkToReplace` does so only
  // while there is none. The address must equal the list's key in full, so one trailing slash is
  // enough to miss it. A listed file that is not in the bundle leaves the address itself to load.
  const std::vector<Case> cases = {
      {"switched on", Value{{"isReadResource", "1"}}, kStart, true, true},
      {"switched off", Value::object(), kStart, true, false},
      {"no network, replace without one", Value{{"isNoNetworkToReplace", "1"}}, kStart, false, true},
      {"network, replace without one", Value{{"isNoNetworkToReplace", "1"}}, kStart, true, false},
      {"trailing slash", Value{{"isReadResource", "1"}}, "http://127.0.0.1/start/", true, false},
      {"listed file missing", Value{{"isReadResource", "1"}}, "http://127.0.0.1/gone", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Page page(c.config, test::kPlain, [&](const std::filesystem::path& b) { addLocalResources(b, list); });
    // Set before the page loads, because the choice between the local file and the address is made
    // during the controller's set-up.
    setNetwork(page.ctx(), c.network);
    auto vc = page.load([&](ViewController& v) { v.setBeginUrl(c.beginUrl); });
    EXPECT_EQ(vc->isLocalHTML, c.local);
    auto urls = loadedUrls(*pageWebView(*vc));
    // Exactly one request, so the local page replaces the remote one and is not loaded on top of
    // it.
    ASSERT_EQ(urls.size(), 1u);
    if (c.local)
      EXPECT_EQ(urls[0].rfind("file://", 0), 0u) << urls[0];
    else
      EXPECT_EQ(urls[0], c.beginUrl);
  }
}

TEST(ViewControllerLocalPages, FailurePageIsTheListsLoadFailOrTheShippedOne) {
  struct Case {
    const char* name;
    std::string list;
    std::string expectedEnd;  // empty: nothing loads
  };
  // A `loadFail` entry whose file is missing loads nothing and does not fall back to the shipped
  // page. The shipped page is used when the list has no such entry or cannot be parsed.
  const std::vector<Case> cases = {
      {"listed", R"({"loadFail": "oops.html"})", "LocalResource/oops.html"},
      {"listed but missing", R"({"loadFail": "none.html"})", ""},
      {"not listed", R"({"x": "start.html"})", "LoadFail/index.html"},
      {"list not JSON", "loadFail", "LoadFail/index.html"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The switches do not matter to the failure page.
    Page page(Value::object(), test::kPlain,
              [&](const std::filesystem::path& b) { addLocalResources(b, c.list); });
    auto vc = page.load([](ViewController& v) { v.setBeginUrl(kStart); });
    // The failure page is not loaded during set-up; the end of the page's first load, here a
    // failure, sets it off.
    vc->webViewDidFailLoad(*vc->myWebView(), web::Error::withCode(-1009));
    auto urls = loadedUrls(*failureWebView(*vc));
    if (c.expectedEnd.empty()) {
      EXPECT_TRUE(urls.empty());
    } else {
      // Just the end is compared, since the rest is the path of this run's bundle directory.
      ASSERT_EQ(urls.size(), 1u);
      EXPECT_TRUE(urls[0].ends_with(c.expectedEnd)) << urls[0];
    }
  }
}

TEST(ViewControllerLocalPages, LocalReloadReloadsWithHistoryElseLoadsTheStartPage) {
  Page page(Value::object());
  auto vc = page.load([](ViewController& v) { v.setBeginUrl(kStart); });
  auto web = pageWebView(*vc);
  auto failure = failureWebView(*vc);
  std::size_t loads = web->loadedRequests().size();

  // Both messages are delivered, yet neither may act: one names another method, the other is a
  // bare string where an object with `methodName` is expected.
  EXPECT_TRUE(failure->postMessage("local_uni_obj", Value{{"methodName", "somethingElse"}}));
  EXPECT_TRUE(failure->postMessage("local_tarvex_obj", "localReload"));
  EXPECT_EQ(web->loadedRequests().size(), loads);

  // With nothing to go back to, the start address is requested afresh and the web view's own
  // reload stays unused.
  EXPECT_TRUE(failure->postMessage("local_tarvex_obj", Value{{"methodName", "localReload"}}));
  EXPECT_EQ(web->loadedRequests().size(), loads + 1);
  EXPECT_EQ(web->loadedRequests().back().url, kStart);
  EXPECT_EQ(web->reloadCount(), 0);

  // With history the current page is reloaded instead, so the reload count rises and the number of
  // requests stays. The other handler name leads to the same action.
  web->setBackForwardList({"http://127.0.0.1/earlier"}, {});
  EXPECT_TRUE(failure->postMessage("local_uni_obj", Value{{"methodName", "localReload"}}));
  EXPECT_EQ(web->reloadCount(), 1);
  EXPECT_EQ(web->loadedRequests().size(), loads + 1);
}

}  // namespace
}  // namespace qvb
