/*
 * Tests the web view wrapper's stack of windows, its closing swipe, and its helpers for JSON, text
 * decoding, network state, messages and camera permission. The window tests push and close
 * windows, then step a virtual clock, because a close changes the stack only when its slide-out
 * ends. `Stack` prepares three settled windows, and `panOf` finds the recognizer through which the
 * swipe tests feed in finger movements. Swiping also depends on the shared slider controller's
 * `swipeFun`, which the tests set after building their fixture and before the swipe.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "device/Camera.h"
#include "shell/SliderViewController.h"
#include "ui/AlertView.h"
#include "ui/PanGestureRecognizer.h"
#include "ui/ProgressHUD.h"
#include "views/MyDIYHeader.h"
#include "web_pages/WebPagesFixture.h"

namespace qvb::test {
namespace {

// Claims only the two title members. `title` can change between a push and a pop, and `restored`
// keeps each title handed back, in order.
struct TitleHost : HVKWebViewDelegate {
  std::string title = "Home";
  std::vector<std::string> restored;
  bool implements(Member m) const override { return m == Member::WebViewTitle || m == Member::SetVCTitle; }
  std::optional<std::string> webViewTitle() override { return title; }
  void setVCTitle(const std::string& t) override { restored.push_back(t); }
};

TEST(HVKWebViewWindows, PushedWindowGetsTheRecipeAndPopGivesBackTheCoveredTitle) {
  WebPagesFixture f(fnd::Value{{"LoadType", "0"}, {"is_hud", "1"}, {"ShieldLongPress", "1"}});
  auto wrapper = HVKWebView::initWithCoder(ui::Rect(0, 0, 375, 600));
  auto host = std::make_shared<TitleHost>();
  wrapper->setDelegate(host);
  auto base = wrapper->myWebView();

  // The push changes the stack at once, without the clock moving, and the host's current title is
  // stored with the window being covered, index 0.
  wrapper->openNewWindowWithUrl("https://shop.example/item");
  auto pushed = f.headless(wrapper->myWebView());
  ASSERT_NE(pushed, base);
  EXPECT_TRUE(wrapper->isNewWindows());
  ASSERT_EQ(wrapper->webArray().size(), 2u);
  EXPECT_EQ(pushed->tag(), 1);
  EXPECT_EQ(wrapper->webArray()[0].title, "Home");
  ASSERT_EQ(pushed->loadedRequests().size(), 1u);
  EXPECT_EQ(pushed->loadedRequests()[0].url, "https://shop.example/item");
  // Same handlers, scripts, header, long press; all media wait for a tap.
  EXPECT_EQ(pushed->scriptMessageHandlerNames(), f.headless(base)->scriptMessageHandlerNames());
  EXPECT_EQ(pushed->userScripts().size(), f.headless(base)->userScripts().size());
  EXPECT_EQ(pushed->configuration().mediaTypesRequiringUserActionForPlayback,
            web::MediaTypesRequiringUserAction::All);
  ASSERT_TRUE(wrapper->webArray()[1].header);
  EXPECT_EQ(pushed->scrollView().refreshHeader(), wrapper->webArray()[1].header);
  EXPECT_EQ(pushed->scrollView().delegate().get(), static_cast<ui::ScrollViewDelegate*>(wrapper.get()));
  EXPECT_TRUE(pushed->allowsBackForwardNavigationGestures());
  EXPECT_EQ(wrapper->progressView()->superview(), pushed.get());
  EXPECT_FALSE(wrapper->progressView()->isHidden());

  // A different title now, so the "Home" expected below can only come from the stack's stored
  // entry and not from asking the host again.
  host->title = "Item";
  wrapper->closeWindowWithRefresh(true);
  // The stack changes only when the slide-out ends.
  EXPECT_EQ(wrapper->webArray().size(), 2u);
  f.loop().advance(0.3);
  ASSERT_EQ(wrapper->webArray().size(), 1u);
  EXPECT_EQ(wrapper->myWebView(), base);
  EXPECT_EQ(host->restored, std::vector<std::string>{"Home"});
  EXPECT_FALSE(wrapper->isNewWindows());
  EXPECT_EQ(f.headless(base)->reloadCount(), 1);
  EXPECT_EQ(wrapper->progressView()->superview(), base.get());
  EXPECT_EQ(pushed->superview(), nullptr);

  // The base window never closes.
  wrapper->closeWindowWithRefresh(false);
  f.loop().advance(1);
  EXPECT_EQ(wrapper->webArray().size(), 1u);
}

// Three pushes over the base make 4 entries. Going home leaves the base and the leaving top
// window, 2, and the end of the slide leaves 1. The base has loaded nothing before, so its single
// request is the home address.
TEST(HVKWebViewWindows, BackToHomeDropsEveryPushedWindowAndLoadsTheBase) {
  WebPagesFixture f;
  auto wrapper = HVKWebView::initWithCoder(ui::Rect(0, 0, 375, 600));
  auto base = f.headless(wrapper->myWebView());
  for (int i = 1; i <= 3; ++i) wrapper->openNewWindowWithUrl("https://shop.example/" + std::to_string(i));
  ASSERT_EQ(wrapper->webArray().size(), 4u);
  auto top = wrapper->myWebView();
  wrapper->backtToHome("https://shop.example/home");
  // The middle windows go at once; the top one slides out.
  EXPECT_EQ(wrapper->webArray().size(), 2u);
  f.loop().advance(0.3);
  EXPECT_EQ(wrapper->webArray().size(), 1u);
  EXPECT_EQ(wrapper->myWebView(), base);
  ASSERT_EQ(base->loadedRequests().size(), 1u);
  EXPECT_EQ(base->loadedRequests()[0].url, "https://shop.example/home");
  EXPECT_EQ(top->superview(), nullptr);
}

// The inner scope destroys the wrapper while the test still holds its view. The delegate must be
// cleared by then, and a later load and script message must run without reaching the dead wrapper.
TEST(HVKWebViewWindows, WebViewOutlivingItsWrapperCallsNothingBack) {
  WebPagesFixture f;
  std::shared_ptr<web::HeadlessWebView> view;
  {
    auto wrapper = HVKWebView::initWithCoder();
    view = f.headless(wrapper->myWebView());
  }
  EXPECT_EQ(view->navigationDelegate(), nullptr);
  EXPECT_EQ(view->simulateLoad("https://shop.example/"), web::HeadlessWebView::LoadOutcome::Finished);
  view->postMessage("local_tarvex_obj", fnd::Value{{"methodName", "share"}});
  f.loop().runUntilIdle();
  EXPECT_EQ(f.traceEventsWith("提示"), 0);
}

// Returns a reference to a recognizer the wrapper owns, valid only while the wrapper keeps it.
// Finding none throws, which fails the test at once.
ui::PanGestureRecognizer& panOf(HVKWebView& wrapper) {
  for (const auto& r : wrapper.gestureRecognizers())
    if (auto p = std::dynamic_pointer_cast<ui::PanGestureRecognizer>(r)) return *p;
  throw std::runtime_error("no pan");
}

// A wrapper with two pushed windows over its base, their slides over.
struct Stack {
  // `f` is declared first, so the context exists before the wrapper and outlives it. Swiping is
  // turned on here, so a test that wants another value must set it after construction. The last
  // 0.3 s lets both slides end, so the top window starts at x = 0.
  explicit Stack(const fnd::Value& config = fnd::Value::object()) : f(config) {
    SliderViewController::sharedSliderController().swipeFun = 1;
    wrapper = HVKWebView::initWithCoder(ui::Rect(0, 0, 375, 600));
    base = f.headless(wrapper->myWebView());
    wrapper->openNewWindowWithUrl("https://shop.example/1");
    wrapper->openNewWindowWithUrl("https://shop.example/2");
    f.loop().advance(0.3);
  }
  ui::PanGestureRecognizer& pan() { return panOf(*wrapper); }
  double topX() { return wrapper->myWebView()->x(); }

  WebPagesFixture f;
  std::shared_ptr<HVKWebView> wrapper;
  std::shared_ptr<web::HeadlessWebView> base;
};

// The wrapper is 375 wide, so half is 187.5: 150 springs back, while 188 closes even at speed 10.
// A drag of 30 is only 8% of the width, yet closes at speed 200, while speed 20 was not enough at
// 40%. The speed limit these numbers allow therefore lies above 20 and not above 200.
TEST(HVKWebViewWindows, SwipeFollowsTheFingerAndClosesPastHalfWayOrWhenFast) {
  Stack s(fnd::Value{{"isCloseNewWindowRefresh", "1"}});
  auto below = s.f.headless(s.wrapper->webArray()[1].webView);

  // 40% with a slow finger springs back in 0.1 s.
  ASSERT_TRUE(s.pan().testBegin({20, 300}, {5, 1}));
  EXPECT_EQ(s.topX(), 5);
  s.pan().testChange({150, 4});
  EXPECT_EQ(s.topX(), 150);
  s.pan().testEnd({150, 4}, {20, 0});
  s.f.loop().advance(0.1);
  EXPECT_EQ(s.topX(), 0);
  EXPECT_EQ(s.wrapper->webArray().size(), 3u);

  // Half-way closes, reloading the uncovered window as configured.
  ASSERT_TRUE(s.pan().testBegin({20, 300}, {5, 0}));
  s.pan().testEnd({188, 0}, {10, 0});
  s.f.loop().advance(0.3);
  EXPECT_EQ(s.wrapper->webArray().size(), 2u);
  EXPECT_EQ(below->reloadCount(), 1);

  // A fast flick closes after a short way.
  ASSERT_TRUE(s.pan().testBegin({20, 300}, {5, 0}));
  s.pan().testEnd({30, 0}, {200, 0});
  s.f.loop().advance(0.3);
  EXPECT_EQ(s.wrapper->webArray().size(), 1u);
  EXPECT_EQ(s.wrapper->myWebView(), s.base);
}

// Each refused row differs from the first in one condition, so it shows that this condition alone
// stops the swipe. Each row also builds its own `Stack`, so no moved window carries over.
TEST(HVKWebViewWindows, SwipeBeginsOnlyRightwardsOnAPushedWindowWithoutHistoryWhenAllowed) {
  struct Case {
    const char* what;
    ui::Point translation;
    long swipeFun;
    bool history;
    bool begins;
  };
  const Case cases[] = {
      {"rightwards", {8, 2}, 1, false, true},   {"leftwards", {-8, 2}, 1, false, false},
      {"vertical", {2, 8}, 1, false, false},    {"swipe off", {8, 2}, 0, false, false},
      {"page history", {8, 2}, 1, true, false},
  };
  for (const auto& c : cases) {
    Stack s;
    SliderViewController::sharedSliderController().swipeFun = c.swipeFun;
    if (c.history) s.f.headless(s.wrapper->myWebView())->setBackForwardList({"https://shop.example/0"}, {});
    EXPECT_EQ(s.pan().testBegin({20, 300}, c.translation), c.begins) << c.what;
    // A refused swipe must leave the window at 0; an accepted one has already moved it by its
    // first translation, 8.
    EXPECT_EQ(s.topX(), c.begins ? c.translation.x : 0) << c.what;
  }
  // Never on the base window.
  WebPagesFixture f;
  SliderViewController::sharedSliderController().swipeFun = 1;
  auto wrapper = HVKWebView::initWithCoder(ui::Rect(0, 0, 375, 600));
  // The same movement as the accepted "rightwards" row, so what refuses it is that no window is
  // pushed.
  EXPECT_FALSE(panOf(*wrapper).testBegin({20, 300}, {8, 2}));
}

// The stack holds 3 windows until the slide ends; then 2 remain and the waiting push makes 3
// again. Had the second close been kept for later, the count would be lower, and had the trip home
// run, the base would have a request.
TEST(HVKWebViewWindows, WhileAWindowSlidesOutClosesAreIgnoredAndPushesWait) {
  Stack s;
  s.wrapper->closeWindowWithRefresh(false);
  EXPECT_TRUE(s.wrapper->isWindowLeaving());
  s.wrapper->closeWindowWithRefresh(false);
  s.wrapper->backtToHome("https://shop.example/home");
  s.wrapper->openNewWindowWithUrl("https://shop.example/3");
  EXPECT_EQ(s.wrapper->webArray().size(), 3u);
  s.f.loop().advance(0.3);
  // One window left, then the waiting push came in.
  ASSERT_EQ(s.wrapper->webArray().size(), 3u);
  auto top = s.f.headless(s.wrapper->myWebView());
  ASSERT_EQ(top->loadedRequests().size(), 1u);
  EXPECT_EQ(top->loadedRequests()[0].url, "https://shop.example/3");
  EXPECT_TRUE(s.base->loadedRequests().empty());
  EXPECT_FALSE(s.wrapper->isWindowLeaving());
}

TEST(HVKWebViewWindows, GoBackHomeGoesToTheOldestPageOfTheTopWindow) {
  WebPagesFixture f;
  auto wrapper = HVKWebView::initWithCoder(ui::Rect(0, 0, 375, 600));
  auto view = f.headless(wrapper->myWebView());
  wrapper->webViewGoBackHome();  // no history: nothing
  EXPECT_EQ(view->goBackCount(), 0);
  view->setAutoLoad(true);
  // Each load finishes before the next, so a, b and c become separate history entries. Going home
  // then ends at a, with b and c still ahead.
  for (const char* url : {"https://shop.example/a", "https://shop.example/b", "https://shop.example/c"}) {
    view->loadRequest(web::Request(url));
    f.loop().runUntilIdle();
  }
  wrapper->webViewGoBackHome();
  f.loop().runUntilIdle();
  EXPECT_EQ(view->url(), "https://shop.example/a");
  EXPECT_FALSE(view->canGoBack());
  EXPECT_TRUE(view->canGoForward());
}

TEST(HVKWebViewUtilities, JsonHelpers) {
  // Output is indented by two spaces, and a single quote gains a backslash. JSON has no such
  // escape, so a strict parser would refuse this text.
  EXPECT_EQ(HVKWebView::dataTOjsonString(fnd::Value{{"a", "it's"}}), "{\n  \"a\": \"it\\'s\"\n}");
  EXPECT_EQ(HVKWebView::dataTOjsonString(fnd::Value::array({1, 2})), "[\n  1,\n  2\n]");

  auto dict = HVKWebView::dictionaryWithJsonString(std::string(R"({"a":null,"b":{"c":null},"d":1})"));
  ASSERT_TRUE(dict);
  // A null directly in the dictionary becomes an empty string, but one nested deeper stays null,
  // as do nulls in the array helper below.
  EXPECT_EQ((*dict)["a"], "");
  EXPECT_TRUE((*dict)["b"]["c"].is_null());
  EXPECT_EQ((*dict)["d"], 1);
  for (const std::optional<std::string>& bad : std::vector<std::optional<std::string>>{
           std::nullopt, std::string("{"), std::string("[1]"), std::string("\"x\"")})
    EXPECT_FALSE(HVKWebView::dictionaryWithJsonString(bad));

  EXPECT_EQ(HVKWebView::arrayWithJsonString(std::string("[1,null]")), fnd::Value::array({1, nullptr}));
  EXPECT_FALSE(HVKWebView::arrayWithJsonString(std::string("{}")));
  EXPECT_FALSE(HVKWebView::arrayWithJsonString(std::nullopt));
}

// One bad spot discards the whole text: in C4 E3 BA the first pair is a complete character, yet
// the result is nothing rather than that character.
TEST(HVKWebViewUtilities, StringFromGBKReadsEscapedGb18030AndGivesNothingForWhatDoesNotDecode) {
  EXPECT_EQ(HVKWebView::stringFromGBK("%C4%E3%BA%C3 shop"), "你好 shop");
  EXPECT_EQ(HVKWebView::stringFromGBK("plain"), "plain");
  EXPECT_EQ(HVKWebView::stringFromGBK(""), "");
  // A lead byte without its trail byte, and a broken escape: nothing, not "".
  for (const char* bad : {"%C4", "%C4%E3%BA", "%G1"})
    EXPECT_EQ(HVKWebView::stringFromGBK(bad), std::nullopt) << bad;
}

TEST(HVKWebViewUtilities, NetworkStateNamesFollowReachability) {
  WebPagesFixture f;
  auto wrapper = HVKWebView::create();
  using S = fnd::Reachability::Status;
  const std::pair<S, const char*> cases[] = {{S::NotReachable, "NotReachable"},
                                             {S::ReachableViaWiFi, "WiFi"},
                                             {S::ReachableViaWWAN, "2G,3G,4G网络"}};
  // One wrapper is asked under each status in turn, so the state must be read at each call and not
  // kept from creation.
  for (const auto& [status, name] : cases) {
    f.ctx().reachability().setForcedStatus(status);
    EXPECT_EQ(wrapper->resultExistenceNetwork(), name);
    EXPECT_EQ(wrapper->isExistenceNetwork(), status != S::NotReachable);
  }
}

TEST(HVKWebViewUtilities, ShowMessageIsAHeadsUpSeenForThreeSecondsThenRemoved) {
  WebPagesFixture f;
  auto wrapper = HVKWebView::create(ui::Rect(0, 0, 320, 480));
  wrapper->showMessage("已复制 \"x\"");
  ASSERT_EQ(wrapper->subviews().size(), 1u);
  auto hud = std::dynamic_pointer_cast<ui::ProgressHUD>(wrapper->subviews()[0]);
  ASSERT_TRUE(hud);
  EXPECT_EQ(hud->text(), "已复制 \"x\"");
  EXPECT_EQ(hud->frame(), wrapper->bounds());
  EXPECT_EQ(f.trace(), std::vector<std::string>{R"(hud "已复制 \"x\"")"});
  EXPECT_FALSE(hud->isHidden());
  EXPECT_EQ(hud->alpha(), 1);
  // 2.9 s and then 0.1 s close in on the three seconds: no hide may be traced before, and one must
  // be at 3.0.
  f.loop().advance(2.9);
  EXPECT_EQ(f.traceEventsWith("hud hide"), 0);
  f.loop().advance(0.1);
  EXPECT_EQ(f.trace().back(), R"(hud hide "已复制 \"x\"")");
  // Out of the tree once it has faded.
  f.loop().advance(ui::ProgressHUD::kFadeDuration);
  EXPECT_TRUE(wrapper->subviews().empty());
  // One line for showing and one for hiding; the removal after the fade adds none.
  EXPECT_EQ(f.traceEventsWith("hud"), 2);
}

// Only a camera the user or the phone's owner refused stops the scan, after
// the configured alert; never asked, or allowed, goes on without one.
TEST(HVKWebViewUtilities, CheckAuthStatusAlertsOnlyWhenTheCameraIsRefused) {
  WebPagesFixture f(fnd::Value{
      {"cameraappname", "相机"}, {"cameramessage", "请在设置中允许使用相机"}, {"cameramessageyeah", "好的"}});
  auto camera = std::make_shared<dev::FakeCamera>();
  camera->setHasCamera(true);
  f.ctx().devices().camera = camera;
  auto wrapper = HVKWebView::create();
  using A = dev::CameraAuthorization;
  const std::pair<A, bool> cases[] = {
      {A::NotDetermined, true}, {A::Authorized, true}, {A::Restricted, false}, {A::Denied, false}};
  for (const auto& [status, allowed] : cases) {
    SCOPED_TRACE(static_cast<int>(status));
    camera->setAuthorizationStatus(status);
    // Shown alerts pile up over the cases, so each case compares with the count before its own
    // call.
    std::size_t before = f.ctx().ui().shownAlertViews().size();
    EXPECT_EQ(wrapper->checkAuthStatus(), allowed);
    const auto& shown = f.ctx().ui().shownAlertViews();
    if (allowed) {
      EXPECT_EQ(shown.size(), before);
      continue;
    }
    ASSERT_EQ(shown.size(), before + 1);
    EXPECT_EQ(shown.back()->title(), "相机");
    EXPECT_EQ(shown.back()->message(), "请在设置中允许使用相机");
    EXPECT_EQ(shown.back()->buttonTitles(), std::vector<std::string>{"好的"});
  }
}

}  // namespace
}  // namespace qvb::test
