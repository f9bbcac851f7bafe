// Swipes from anywhere on a page: installed once at the first load in place
// of the edge pans, and the rule that lets one begin.

#include <gtest/gtest.h>

#include <typeinfo>

#include "bridge/BridgeFixture.h"
#include "shell/SliderViewController.h"
#include "ui/ScreenEdgePanGestureRecognizer.h"
#include "web/FullscreenPopGesture.h"

namespace qvb::test {
namespace {

using fnd::Value;

// Compares exact types: a dynamic_cast would also let subclasses through. The list keeps the order
// of the view's recognizers, so the left pan comes first. The pointers are not owning and are good
// only while the view keeps its recognizers.
std::vector<ui::ScreenEdgePanGestureRecognizer*> edgePans(web::WebView& view) {
  std::vector<ui::ScreenEdgePanGestureRecognizer*> out;
  for (const auto& r : view.gestureRecognizers()) {
    const ui::GestureRecognizer& g = *r;
    if (typeid(g) == typeid(ui::ScreenEdgePanGestureRecognizer))
      out.push_back(static_cast<ui::ScreenEdgePanGestureRecognizer*>(r.get()));
  }
  return out;
}

TEST(FullscreenPopGestureTest, TheFirstLoadInstallsBothPansOnceInPlaceOfTheEdgePans) {
  BridgeFixture f;
  auto& view = *f.page;
  // Made and shown, nothing loaded through the web view yet: the edge pans.
  auto edges = edgePans(view);
  ASSERT_EQ(edges.size(), 2u);
  EXPECT_EQ(edges[0]->edges(), ui::rect_edge::Left);
  EXPECT_EQ(edges[1]->edges(), ui::rect_edge::Right);
  EXPECT_FALSE(FullscreenPopGesture::qw_fullscreenPopGestureRecognizer(view));

  view.loadRequest(web::Request("https://shop.example/next.html"));
  auto* pop = FullscreenPopGesture::qw_fullscreenPopGestureRecognizer(view);
  auto* push = FullscreenPopGesture::qw_fullscreenPushGestureRecognizer(view);
  ASSERT_TRUE(pop && push);
  EXPECT_FALSE(pop->isForward());
  EXPECT_EQ(pop->maximumNumberOfTouches(), 1);
  ASSERT_EQ(pop->targets().size(), 1u);
  EXPECT_EQ(pop->targets()[0].action, "handleNavigationTransition:");
  EXPECT_TRUE(pop->delegate());
  // The edge pans stay attached and are only switched off, so the pointers taken before the load
  // still hold.
  for (auto* edge : edges) EXPECT_FALSE(edge->isEnabled());

  // A second load, this time through loadHTMLString, must find the pans in place. An unchanged
  // count shows that no further pair was added.
  std::size_t count = view.gestureRecognizers().size();
  view.loadHTMLString("<p>x</p>", "https://shop.example/");
  EXPECT_EQ(view.gestureRecognizers().size(), count);
  // A subclass of the edge pan is not the engine's: left alone.
  struct OwnEdgePan : ui::ScreenEdgePanGestureRecognizer {};
  // This view's own pan has a different exact type, so the load finds no edge pan to replace and
  // installs nothing.
  auto bare = f.tc.ctx().webViewFactory().makeWebView({});
  bare->addGestureRecognizer(std::make_shared<OwnEdgePan>());
  bare->loadRequest(web::Request("https://shop.example/"));
  EXPECT_FALSE(FullscreenPopGesture::qw_fullscreenPopGestureRecognizer(*bare));
}

TEST(FullscreenPopGestureTest, APanBeginsOnlyHorizontallyTowardHistoryWhileSwipingIsOn) {
  struct Case {
    const char* what;
    bool forward;
    ui::Point t;
    long swipeFun;
    bool begins;
  };
  // A move begins when its horizontal part is at least as large as its vertical one: 40 against 5
  // does, 5 against 40 does not. A clearly horizontal move must also point the pan's way, right
  // for back and left for forward, with history there. No move at all never begins.
  const Case cases[] = {
      {"rightward back", false, {40, 5}, 1, true},
      {"rightward forward", true, {40, 5}, 1, false},
      {"leftward forward, nothing ahead", true, {-40, 5}, 1, false},
      {"leftward back", false, {-40, 5}, 1, false},
      {"vertical", false, {5, 40}, 1, false},
      {"diagonal", false, {20, 20}, 1, true},
      {"diagonal left, back", false, {-20, 20}, 1, true},  // the equal case asks nothing of history
      {"no move", false, {0, 0}, 1, false},
      {"swiping off", false, {40, 5}, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    BridgeFixture f;
    SliderViewController::sharedSliderController().swipeFun = c.swipeFun;
    f.page->loadRequest(web::Request("https://shop.example/b.html"));
    f.page->simulateLoad("https://shop.example/b.html");
    f.tc.loop().runUntilIdle();
    // One load beyond the fixture's page leaves something behind and nothing ahead. The case
    // "leftward forward, nothing ahead" depends on this, since its direction alone would be right.
    ASSERT_TRUE(f.page->canGoBack() && !f.page->canGoForward());
    auto* pan = c.forward ? FullscreenPopGesture::qw_fullscreenPushGestureRecognizer(*f.page)
                          : FullscreenPopGesture::qw_fullscreenPopGestureRecognizer(*f.page);
    ASSERT_TRUE(pan);
    // The start point lies mid-page, where the pans for the screen's edges would not begin.
    EXPECT_EQ(pan->testBegin({187, 300}, c.t), c.begins);
  }
}

TEST(FullscreenPopGestureTest, AfterALinkARightwardPanMidPageGoesBack) {
  BridgeFixture f;
  SliderViewController::sharedSliderController().swipeFun = 1;
  f.page->loadRequest(web::Request("https://shop.example/next.html"));
  f.page->simulateLoad("https://shop.example/next.html");
  f.tc.loop().runUntilIdle();
  auto* pop = FullscreenPopGesture::qw_fullscreenPopGestureRecognizer(*f.page);
  ASSERT_TRUE(pop);
  ASSERT_TRUE(f.page->canGoBack());
  // The count is compared with its value before the swipe, so the test does not depend on what the
  // fixture did earlier.
  int before = f.page->goBackCount();
  ASSERT_TRUE(pop->testBegin({187, 300}, {30, 2}));
  EXPECT_TRUE(pop->testEnd({160, 4}));
  EXPECT_EQ(f.page->goBackCount(), before + 1);
  // With swiping off nothing moves: the edge pans are off too.
  SliderViewController::sharedSliderController().swipeFun = 0;
  // The pans were installed while swiping was on. Refusing now shows that swipeFun is read when a
  // swipe begins and not when the pans are added.
  EXPECT_FALSE(pop->testBegin({187, 300}, {30, 2}));
  for (auto* edge : edgePans(*f.page)) EXPECT_FALSE(edge->isEnabled());
}

TEST(FullscreenPopGestureTest, AVideoGoingFullScreenShowsThePlayerPageHiddenOnlyWhenTheAppPlaysVideos) {
  for (bool intercept : {false, true}) {
    SCOPED_TRACE(intercept);
    BridgeFixture f(Value{{"interceptVideo", intercept ? "1" : "0"}});
    // Created inside the loop, so the second round does not see the trace of the first.
    LogCapture traces{LogCapture::Trace};
    web::FullScreenPlayerViewController::enterFullScreen(*f.page);
    auto player =
        std::dynamic_pointer_cast<web::FullScreenPlayerViewController>(f.root->presentedViewController());
    ASSERT_TRUE(player);
    EXPECT_EQ(player->className(), "AVPlayerViewController");
    // Right after the call the presentation is still under way, and the player's view must stay
    // visible even when it will be hidden. Advancing the loop completes the presentation, and only
    // then does interceptVideo show its effect.
    EXPECT_TRUE(player->isBeingPresented()) << "animated";
    EXPECT_FALSE(player->view()->isHidden()) << "not before it is on screen";
    f.tc.loop().advance(1);
    EXPECT_EQ(player->view()->isHidden(), intercept);
    EXPECT_TRUE(traces.contains(intercept ? "full-screen player hidden" : "full-screen player shown"));

    // Entering again while the player is up must keep the same object. A single leave is then
    // enough to bring the root back to presenting nothing.
    web::FullScreenPlayerViewController::enterFullScreen(*f.page);
    EXPECT_EQ(f.root->presentedViewController(), player) << "one page a web view";
    web::FullScreenPlayerViewController::leaveFullScreen(*f.page);
    f.tc.loop().advance(1);
    EXPECT_FALSE(f.root->presentedViewController());
  }
}

}  // namespace
}  // namespace qvb::test
