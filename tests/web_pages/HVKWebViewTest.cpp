/*
 * Builds HVKWebView wrappers under different settings and checks what they set up on a headless
 * web view: message handlers, user scripts, gesture recognisers, progress bar and refresh header.
 * A test creates a WebPagesFixture with its settings, then the wrapper, and reaches the engine
 * behind it through the fixture's headless(). The wrapper's factory functions take no settings, so
 * the fixture has to exist first. Simulated drags, load starts and failures then drive the view,
 * and the results are read back from the view, from the wrapper's own state or from a recording
 * host.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ui/LongPressGestureRecognizer.h"
#include "ui/PanGestureRecognizer.h"
#include "views/MyDIYHeader.h"
#include "web_pages/WebPagesFixture.h"

namespace qvb::test {
namespace {

using web::HeadlessWebView;
using web::UserScriptInjectionTime;

// Compared with the injected source by plain equality, so a change of a single character or space
// in the wrapper's script has to be made here too.
const std::string kCallout = "document.documentElement.style.webkitTouchCallout='none';";
// The adjacent literals join into one string without line breaks. As with kCallout, the whole text
// has to equal the injected source.
const std::string kNoSelect =
    "var style = document.createElement('style');style.type = 'text/css';"
    "var cssContent = document.createTextNode('body{-webkit-user-select:none;-webkit-user-drag:none;}');"
    "style.appendChild(cssContent);document.body.appendChild(style);";

// Returns a pointer into the list that userScripts() hands out, so use it before the scripts
// change. Null means that no script has exactly this source, which the tests use to show that a
// script was not injected.
const web::UserScript* findScript(const HeadlessWebView& view, const std::string& source) {
  for (const auto& s : view.userScripts())
    if (s.source == source) return &s;
  return nullptr;
}

// Counts by class name, so recognisers of other kinds on the same view do not disturb the result.
// The cast turns the signed difference type of count_if into the int that the tests compare with.
int longPressCount(const ui::View& view) {
  return static_cast<int>(
      std::count_if(view.gestureRecognizers().begin(), view.gestureRecognizers().end(),
                    [](const auto& r) { return r->className() == "UILongPressGestureRecognizer"; }));
}

// The settings mix strings and a boolean on purpose: "0.5" and "0.3" arrive as text and are
// expected back as numbers, while isOpenOtherApp is a real boolean.
TEST(HVKWebViewConstruction, BaseWebViewCarriesHandlersScriptsHeaderAndHiddenProgressBar) {
  WebPagesFixture f({{"NavBarAlpha", "0.5"}, {"isOpenOtherApp", true}, {"HiddeHUDProgress", "0.3"}});
  auto wrapper = HVKWebView::initWithCoder(ui::Rect(0, 0, 375, 600));
  auto view = f.headless(wrapper->myWebView());
  ASSERT_TRUE(view);

  // Compares the whole list, so the order of registration counts as well as the names. A new
  // handler has to be added here at its place.
  EXPECT_EQ(view->scriptMessageHandlerNames(),
            (std::vector<std::string>{"local_tarvex_obj", "local_uni_obj", "VideoIsPlaying", "ATagNewWindows",
                                      "browseImg"}));
  // The image-browsing script and the bridge functions are in every page.
  bool browse = false, bridge = false;
  // The scripts are searched for a telling fragment instead of being compared whole, so their
  // position in the list and the rest of their text may change without breaking the test.
  for (const auto& s : view->userScripts()) {
    browse |= s.source.find("registerImageClickAction") != std::string::npos;
    bridge |= s.source.find("QVBJSBridge") != std::string::npos;
  }
  EXPECT_TRUE(browse);
  EXPECT_TRUE(bridge);
  // With no "playMusicauto" setting, audio still waits for a user action;
  // PlayMusicAutoLetsMediaPlayWithoutAction covers the other value.
  EXPECT_EQ(view->configuration().mediaTypesRequiringUserActionForPlayback,
            web::MediaTypesRequiringUserAction::Audio);
  EXPECT_TRUE(view->configuration().allowsInlineMediaPlayback);

  // The base window: tag 0, in the wrapper, the only entry of the stack.
  EXPECT_EQ(view->tag(), 0);
  EXPECT_EQ(view->superview(), wrapper.get());
  ASSERT_EQ(wrapper->webArray().size(), 1u);
  EXPECT_EQ(wrapper->webArray()[0].webView, wrapper->myWebView());

  // The progress bar: on the web view, 2 points high, hidden without "LoadType" "0".
  auto progress = wrapper->progressView();
  ASSERT_TRUE(progress);
  EXPECT_EQ(progress->superview(), view.get());
  EXPECT_EQ(progress->height(), 2);
  EXPECT_EQ(progress->width(), 375);
  EXPECT_TRUE(progress->isHidden());

  // The wrapper is the scroll view's delegate, and the refresh header is the
  // scroll view's, above its content; pull-down is off without "is_Refresh".
  auto& scroll = view->scrollView();
  EXPECT_EQ(scroll.delegate().get(), static_cast<ui::ScrollViewDelegate*>(wrapper.get()));
  EXPECT_EQ(scroll.contentInsetAdjustmentBehavior(), ui::ContentInsetAdjustmentBehavior::Never);
  EXPECT_TRUE(view->allowsBackForwardNavigationGestures());
  auto header = wrapper->webArray()[0].header;
  ASSERT_TRUE(header);
  EXPECT_EQ(scroll.refreshHeader(), header);
  EXPECT_EQ(header->superview(), &scroll);
  // A bottom edge at 0 puts the header directly above the content origin, so it comes into view
  // when the content offset goes negative, as it does in a pull-down.
  EXPECT_EQ(header->frame().maxY(), 0);
  // Layout is forced here because the frames checked below are its result; no run loop turns in
  // this test to do it.
  wrapper->layoutIfNeeded();
  EXPECT_EQ(scroll.superview(), view.get());
  EXPECT_EQ(scroll.frame(), view->bounds());
  EXPECT_EQ(header->width(), 375);
  EXPECT_FALSE(wrapper->bridgeState().canRefresh);
  EXPECT_FALSE(wrapper->bridgeState().refState);

  EXPECT_DOUBLE_EQ(wrapper->bridgeState().navAlpha, 0.5);
  EXPECT_TRUE(wrapper->bridgeState().isOpenOtherApp);
  // Compared as a float with a small tolerance, since 0.3 has no exact binary form.
  EXPECT_FLOAT_EQ(wrapper->hiddenHudPro(), 0.3f);
  // The value before any drag. A drag replaces it with the offset it started from, as
  // MembersGoOnlyToAHostThatImplementsThem shows with 42 and 7.
  EXPECT_EQ(wrapper->startY(), -10);
  // The process's volume slider rides on every wrapper.
  auto slider = HVKWebView::getSystemVolumSlider();
  ASSERT_TRUE(slider);
  EXPECT_EQ(slider->superview(), wrapper.get());
  EXPECT_EQ(slider->className(), "MPVolumeSlider");

  // With every long-press switch off: no callout script, no recogniser.
  EXPECT_EQ(findScript(*view, kCallout), nullptr);
  EXPECT_EQ(longPressCount(*view), 0);
  // The storyboard form adds the swipe-back pan to the wrapper itself.
  ASSERT_EQ(wrapper->gestureRecognizers().size(), 1u);
  EXPECT_EQ(wrapper->gestureRecognizers()[0]->className(), "UIPanGestureRecognizer");
}

// Each key is set alone in a fresh fixture, which proves that one switch is enough. The trace
// names the key when a check fails inside the loop.
TEST(HVKWebViewConstruction, AnyLongPressSwitchTurnsTheCalloutOffAndAddsTheRecogniser) {
  for (const char* key : {"is_qcode", "ShieldLongPress", "longClickSaveImage", "longClickCopyImageUrl",
                          "JSControlOpenUrl", "longClickCopyUrl"}) {
    SCOPED_TRACE(key);
    WebPagesFixture f(fnd::Value{{key, "1"}});
    auto wrapper = HVKWebView::initWithCoder(ui::Rect(0, 0, 375, 600));
    auto view = f.headless(wrapper->myWebView());

    const auto* callout = findScript(*view, kCallout);
    ASSERT_NE(callout, nullptr);
    // Injected at document start and into frames too, so the callout is off before page content
    // appears and embedded frames behave like the main one.
    EXPECT_EQ(callout->injectionTime, UserScriptInjectionTime::AtDocumentStart);
    EXPECT_FALSE(callout->forMainFrameOnly);
    ASSERT_EQ(longPressCount(*view), 1);
    // Taking the last recogniser also checks that it was appended after the others. If something
    // else were last, the cast would give null and the next assertion would stop the test.
    auto press = std::dynamic_pointer_cast<ui::LongPressGestureRecognizer>(view->gestureRecognizers().back());
    ASSERT_TRUE(press);
    EXPECT_EQ(press->minimumPressDuration(), 1);

    // Only "ShieldLongPress" also forbids selecting and dragging.
    const auto* noSelect = findScript(*view, kNoSelect);
    // The key is made a std::string so that the comparison looks at the text; comparing two char
    // pointers would compare addresses.
    if (std::string(key) == "ShieldLongPress") {
      ASSERT_NE(noSelect, nullptr);
      // This script appends its style element to document.body, which does not exist yet at
      // document start, so it has to run at document end.
      EXPECT_EQ(noSelect->injectionTime, UserScriptInjectionTime::AtDocumentEnd);
      EXPECT_FALSE(noSelect->forMainFrameOnly);
    } else {
      EXPECT_EQ(noSelect, nullptr);
    }
  }
}

// The bar needs both settings: "LoadType" zero and "is_hud" on. The second case shows that the
// number 0 and the boolean true count the same as the strings "0" and "1".
TEST(HVKWebViewConstruction, ProgressBarShowsOnlyForLoadTypeZeroWithHud) {
  struct Case {
    fnd::Value config;
    bool shown;
  };
  // The first entry is used again after the loop for its two colours, so keep it in front.
  std::vector<Case> cases = {
      {{{"LoadType", "0"}, {"is_hud", "1"}, {"ProgressColor", "0xFF8000"}, {"TrackColor", "00FF00"}}, true},
      {{{"LoadType", 0}, {"is_hud", true}}, true},
      {{{"LoadType", "1"}, {"is_hud", "1"}}, false},
      {{{"LoadType", "0"}, {"is_hud", "0"}}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.config.dump());
    WebPagesFixture f(c.config);
    auto wrapper = HVKWebView::initWithCoder(ui::Rect(0, 0, 320, 480));
    wrapper->myWebView();
    EXPECT_EQ(wrapper->progressView()->isHidden(), !c.shown);
  }
  WebPagesFixture f(cases[0].config);
  auto wrapper = HVKWebView::initWithCoder(ui::Rect(0, 0, 320, 480));
  auto progress = wrapper->progressView();
  // The colours are hex text with or without a 0x prefix. "0xFF8000" splits into FF, 80 and 00,
  // which is 255, 128, 0; "00FF00" gives 0, 255, 0.
  EXPECT_EQ(progress->progressTintColor(), ui::Color::rgb255(255, 128, 0));
  EXPECT_EQ(progress->trackTintColor(), ui::Color::rgb255(0, 255, 0));
}

// The bar is shown here but neither colour is set. Both tints then fall back to clear, so no
// default colour is drawn.
TEST(HVKWebViewConstruction, MissingProgressColoursAreClear) {
  WebPagesFixture f({{"LoadType", "0"}, {"is_hud", "1"}});
  auto wrapper = HVKWebView::initWithCoder(ui::Rect(0, 0, 320, 480));
  EXPECT_EQ(wrapper->progressView()->progressTintColor(), ui::Color::clear());
  EXPECT_EQ(wrapper->progressView()->trackTintColor(), ui::Color::clear());
}

TEST(HVKWebViewConstruction, PlayMusicAutoLetsMediaPlayWithoutAction) {
  WebPagesFixture f(fnd::Value{{"playMusicauto", "1"}});
  auto wrapper = HVKWebView::initWithCoder();
  EXPECT_EQ(wrapper->myWebView()->configuration().mediaTypesRequiringUserActionForPlayback,
            web::MediaTypesRequiringUserAction::None);
}

// Unlike initWithCoder, create() leaves the window stack empty and adds no swipe-back pan. Reading
// myWebView() is what builds the base web view.
TEST(HVKWebViewConstruction, WrapperMadeInCodeHasNoAgentNoSwipeAndBuildsOnFirstRead) {
  WebPagesFixture f;
  auto wrapper = HVKWebView::create(ui::Rect(0, 0, 320, 480));
  EXPECT_TRUE(wrapper->webArray().empty());
  EXPECT_TRUE(wrapper->gestureRecognizers().empty());
  auto view = f.headless(wrapper->myWebView());
  ASSERT_TRUE(view);
  // Work queued while the view was built gets its turn here; otherwise the two empty results below
  // could merely mean that it had not run yet.
  f.loop().runUntilIdle();
  EXPECT_EQ(view->customUserAgent(), "");
  EXPECT_EQ(view->evaluatedScripts().size(), 0u);
}

// ---- Refresh ----

TEST(HVKWebViewRefresh, PullDownAtTheTopFollowsIsRefresh) {
  // Both settings get the same pull to -80. Switched on, the offset stays there, the header
  // refreshes and the page reloads once; switched off, the offset is back at 0 and nothing
  // reloads.
  for (bool on : {false, true}) {
    SCOPED_TRACE(on);
    WebPagesFixture f(fnd::Value{{"is_Refresh", on}});
    auto wrapper = HVKWebView::initWithCoder(ui::Rect(0, 0, 320, 480));
    auto view = f.headless(wrapper->myWebView());
    auto& scroll = view->scrollView();
    scroll.testDrag({0, 0}, {0, -80});
    auto header = wrapper->webArray()[0].header;
    if (on) {
      EXPECT_EQ(scroll.contentOffset().y, -80);
      EXPECT_TRUE(header->isRefreshing());
      EXPECT_EQ(view->reloadCount(), 1);
    } else {
      EXPECT_EQ(scroll.contentOffset().y, 0);
      EXPECT_FALSE(header->isRefreshing());
      EXPECT_EQ(view->reloadCount(), 0);
    }
  }
}

TEST(HVKWebViewRefresh, ScrollingBelowTheTopIsLeftAloneAndHeaderRefreshesOnce) {
  WebPagesFixture f(fnd::Value{{"is_Refresh", "1"}});
  auto wrapper = HVKWebView::initWithCoder(ui::Rect(0, 0, 320, 480));
  auto view = f.headless(wrapper->myWebView());
  auto& scroll = view->scrollView();
  // An offset set below the top has to survive unchanged even with pull-down on, which shows that
  // the wrapper corrects the offset only in the other direction.
  scroll.setContentOffset({0, 300});
  EXPECT_EQ(scroll.contentOffset().y, 300);
  EXPECT_EQ(view->reloadCount(), 0);
  // One pull past the header, held there: one reload.
  scroll.testDragAlong({0, 0}, {{0, -60}, {0, -100}, {0, -120}});
  EXPECT_EQ(view->reloadCount(), 1);
  // A refreshing header starts no second reload, so the three steps to -60, -100 and -120 count
  // once. No finished load is simulated here, so the test ends the refresh itself, and the next
  // pull brings the count to 2.
  wrapper->webArray()[0].header->endRefreshing();
  scroll.testDrag({0, 0}, {0, -100});
  EXPECT_EQ(view->reloadCount(), 2);
}

// ---- Host protocol ----

struct RecordingHost : HVKWebViewDelegate {
  // The members this host claims to implement. A test may change the list while the host is
  // attached.
  std::vector<Member> implemented;
  // Events in order of arrival, with their argument added as text, so one comparison checks order,
  // arguments and the absence of extra calls.
  std::vector<std::string> calls;
  // The wrapper's question before it sends a member. The overrides below record whatever reaches
  // them, so a member sent without a yes here would show up in calls.
  bool implements(Member m) const override {
    return std::find(implemented.begin(), implemented.end(), m) != implemented.end();
  }
  void webViewWillBeginDragging(HVKWebView&) override { calls.push_back("willBeginDragging"); }
  void webViewDidScroll(HVKWebView&) override { calls.push_back("didScroll"); }
  void webViewDidEndDragging(HVKWebView&, bool d) override {
    calls.push_back(d ? "endDragging 1" : "endDragging 0");
  }
  void webViewDidEndDecelerating(HVKWebView&) override { calls.push_back("endDecelerating"); }
  void webViewDidStartLoad(HVKWebView&) override { calls.push_back("start"); }
  void webViewDidFinishLoad(HVKWebView&) override { calls.push_back("finish"); }
  void webViewDidFailLoad(HVKWebView&, const web::Error& e) override {
    calls.push_back("fail " + std::to_string(e.code));
  }
  void webViewLoading(HVKWebView&) override { calls.push_back("loading"); }
  std::optional<std::string> webViewTitle() override { return "covered title"; }
  void setVCTitle(const std::string& t) override { calls.push_back("title " + t); }
};

// Runs the same kind of drag and load twice, first against a host that implements nothing and then
// against one with a chosen list.
TEST(HVKWebViewHost, MembersGoOnlyToAHostThatImplementsThem) {
  WebPagesFixture f;
  auto wrapper = HVKWebView::initWithCoder(ui::Rect(0, 0, 320, 480));
  auto view = f.headless(wrapper->myWebView());
  auto host = std::make_shared<RecordingHost>();
  wrapper->setDelegate(host);

  // Nothing implemented: nothing sent, but the wrapper keeps its own state.
  view->scrollView().testDrag({0, 42}, {0, 50});
  view->simulateStart("https://shop.example/");
  EXPECT_TRUE(host->calls.empty());
  // The drag went from 42 to 50, and startY holds the 42 where it began, although the host heard
  // nothing.
  EXPECT_EQ(wrapper->startY(), 42);

  using M = HVKWebViewDelegate::Member;
  // The list changes without a second setDelegate, and the next drag already follows it, so the
  // wrapper must not rely on answers collected when the host was attached.
  host->implemented = {M::WillBeginDragging,  M::DidScroll,    M::DidEndDragging,
                       M::DidEndDecelerating, M::DidStartLoad, M::DidFailLoad};
  // The last argument makes the drag end with deceleration, which is why "endDragging 1" is
  // followed by "endDecelerating".
  view->scrollView().testDrag({0, 7}, {0, 10}, true);
  EXPECT_EQ(host->calls,
            (std::vector<std::string>{"willBeginDragging", "didScroll", "endDragging 1", "endDecelerating"}));
  EXPECT_EQ(wrapper->startY(), 7);

  // A provisional failure: recorded and reported unless it is 102.
  host->calls.clear();
  view->simulateStart("https://shop.example/a");
  view->simulateFailure(-1009);
  EXPECT_TRUE(wrapper->loadFail());
  EXPECT_EQ(wrapper->errorCode(), -1009);
  view->simulateStart("https://shop.example/b");
  // A new start clears the failure flag but not the error code, so errorCode() keeps the last
  // recorded failure and has to be read together with loadFail().
  EXPECT_FALSE(wrapper->loadFail());
  view->simulateFailure(102);
  EXPECT_FALSE(wrapper->loadFail());
  EXPECT_EQ(wrapper->errorCode(), -1009);
  // Two starts but one failure: code 102 reached neither the host nor the wrapper's fields.
  EXPECT_EQ(host->calls, (std::vector<std::string>{"start", "fail -1009", "start"}));
}

// The wrapper must not own its host. The inner block holds the sole shared pointer, so the host is
// destroyed there, and the later start has to find a null delegate instead of calling into freed
// memory.
TEST(HVKWebViewHost, AGoneHostIsSkipped) {
  WebPagesFixture f;
  auto wrapper = HVKWebView::initWithCoder(ui::Rect(0, 0, 320, 480));
  auto view = f.headless(wrapper->myWebView());
  {
    auto host = std::make_shared<RecordingHost>();
    host->implemented = {HVKWebViewDelegate::Member::DidStartLoad};
    wrapper->setDelegate(host);
  }
  view->simulateStart("https://shop.example/");
  EXPECT_FALSE(wrapper->delegate());
}

}  // namespace
}  // namespace qvb::test
