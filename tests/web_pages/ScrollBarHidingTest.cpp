// The bars follow the finger on a tab's web page: the navigation bar folds
// point for point, the tab bar slides (its height / 44) points per point,
// and when the finger lifts each snaps open or closed; a bounce shows both.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/SliderViewController.h"
#include "ui/Application.h"
#include "web_pages/TabPagesFixture.h"

namespace qvb::test {
namespace {

Value foldingBars() {
  return Value{{"is_nav_menu", "1"},        {"NavBarAlpha", "1"},        {"TabbarAlpha", "1"},
               {"SlideHideNavLayout", "1"}, {"SlideHideTabLayout", "1"}, {"isNavTitle", "1"}};
}

// Tab 0's page with a long document, and the finger on it.
struct Scrolling {
  explicit Scrolling(std::string profile = kPlain, Value config = foldingBars(), double extra = 2000)
      : tabs(std::move(config), std::move(profile)) {
    vc = tabs.page(0);
    web = pageWebView(*vc);
    // The bars stay on pages without a preset.
    SliderViewController::sharedSliderController().showNavBar = true;
    const ui::Rect frame = web->frame();
    web->scrollView().setContentSize({frame.width(), frame.height() + extra});
    ui().clearAnimationRecords();
  }
  ui::ScrollView& scroll() { return web->scrollView(); }
  // The finger lands at `from` and moves to each point in turn, not lifting.
  void press(double from, const std::vector<double>& path) {
    scroll().setContentOffset({0, from});
    vc->myWebView()->scrollViewWillBeginDragging(scroll());
    for (double y : path) scroll().setContentOffset({0, y});
  }
  void lift() { vc->myWebView()->scrollViewDidEndDragging(scroll(), false); }
  double barTop() { return tabs.bar().y(); }
  ui::UIContext& ui() { return tabs.ctx().ui(); }
  std::vector<double> durations() {
    std::vector<double> out;
    for (const auto& r : ui().animationRecords()) out.push_back(r.duration);
    return out;
  }

  TabPages tabs;
  std::shared_ptr<ViewController> vc;
  std::shared_ptr<web::HeadlessWebView> web;
};

TEST(ScrollBarHiding, BarsFollowTheFingerThenSnapByTheirThreshold) {
  struct Case {
    const char* profile;
    double drag;
    // While the finger is down.
    double navHeight, barTop, inset;
    // After it lifts.
    double navAfter, barAfter;
  };
  const std::vector<Case> cases = {
      // Plain: bar 64, tab bar 49 at 618; 22 points folds half of each.
      {kPlain, 22, 42, 642.5, 24.5, 20, 667},
      {kPlain, 21, 43, 618 + 49 * 21.0 / 44, 667 - (618 + 49 * 21.0 / 44), 64, 618},
      {kPlain, 60, 20, 667, 0, 20, 667},
      // Notched: bar 88, tab bar 83 at 729 (its 34 of gap included).
      {kNotched, 22, 66, 770.5, 41.5, 44, 812},
      {kNotched, 21, 67, 729 + 83 * 21.0 / 44, 812 - (729 + 83 * 21.0 / 44), 88, 729},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.profile) + " drag " + std::to_string(c.drag));
    Scrolling s(c.profile);
    const double full = s.vc->navHight.constant();
    s.press(100, {100 + c.drag});
    EXPECT_DOUBLE_EQ(s.vc->navHight.constant(), c.navHeight);
    EXPECT_DOUBLE_EQ(s.barTop(), c.barTop);
    EXPECT_DOUBLE_EQ(s.vc->webViewBottom.constant(), c.inset);
    s.lift();
    s.tabs.loop().advance(1);
    EXPECT_DOUBLE_EQ(s.vc->navHight.constant(), c.navAfter);
    EXPECT_DOUBLE_EQ(s.barTop(), c.barAfter);
    const bool navHidden = c.navAfter < full;
    EXPECT_EQ(s.vc->scrolHiddenNav, navHidden);
    EXPECT_EQ(s.vc->scrolHiddenTab, c.barAfter == s.vc->view()->height());
    // Hidden by position: the bar stays in the tree to slide back.
    EXPECT_FALSE(s.tabs.bar().isHidden());
  }
}

TEST(ScrollBarHiding, TheSnapFinishesTheMoveInTheRestOfHalfASecond) {
  Scrolling s;
  s.press(100, {122});
  s.lift();
  // Navigation bar 22 of 44 left, tab bar 24.5 of 49 left.
  EXPECT_EQ(s.durations(), (std::vector<double>{0.25, 0.25}));
}

TEST(ScrollBarHiding, ScrollingBackBringsTheBarsBackWhileThePageHoldsStill) {
  Scrolling s;
  s.press(100, {144, 144 + 22});
  EXPECT_DOUBLE_EQ(s.vc->navHight.constant(), 20);
  EXPECT_DOUBLE_EQ(s.barTop(), 667);
  // Back up 11 points: the bar grows by 11 and the page stays where it was.
  s.scroll().setContentOffset({0, 155});
  EXPECT_DOUBLE_EQ(s.vc->navHight.constant(), 31);
  EXPECT_DOUBLE_EQ(s.scroll().contentOffset().y, 166);
  EXPECT_DOUBLE_EQ(s.barTop(), 667 - 49 * 11.0 / 44);
  EXPECT_DOUBLE_EQ(s.vc->webViewBottom.constant(), 49 * 11.0 / 44);
  // Never past fully open.
  s.scroll().setContentOffset({0, 0});
  s.scroll().setContentOffset({0, 100});
  s.scroll().setContentOffset({0, 20});
  EXPECT_DOUBLE_EQ(s.vc->navHight.constant(), 64);
  EXPECT_DOUBLE_EQ(s.barTop(), 618);
  EXPECT_DOUBLE_EQ(s.vc->webViewBottom.constant(), 49);
}

TEST(ScrollBarHiding, ABounceShowsBothBarsAndEndsTheDrag) {
  // Pages may be pulled below their top only with pull-to-refresh on.
  Value config = foldingBars();
  config["is_Refresh"] = "1";
  Scrolling s(kPlain, config);
  s.press(100, {130});
  ASSERT_LT(s.vc->navHight.constant(), 64);
  s.scroll().setContentOffset({0, -5});
  s.tabs.loop().advance(1);
  EXPECT_DOUBLE_EQ(s.vc->navHight.constant(), 64);
  EXPECT_DOUBLE_EQ(s.barTop(), 618);
  EXPECT_EQ(s.vc->myWebView()->startY(), -10);
  // The rest of that drag moves nothing and snaps nothing.
  s.scroll().setContentOffset({0, 40});
  s.lift();
  s.tabs.loop().advance(1);
  EXPECT_DOUBLE_EQ(s.vc->navHight.constant(), 64);
  EXPECT_DOUBLE_EQ(s.barTop(), 618);
  EXPECT_FALSE(s.vc->scrolHiddenNav);
}

TEST(ScrollBarHiding, AShortPageNeverMovesTheBars) {
  Scrolling s(kPlain, foldingBars(), 40);
  s.press(0, {30});
  s.lift();
  s.tabs.loop().advance(1);
  EXPECT_DOUBLE_EQ(s.vc->navHight.constant(), 64);
  EXPECT_DOUBLE_EQ(s.barTop(), 618);
  EXPECT_TRUE(s.durations().empty());
}

TEST(ScrollBarHiding, OnlyTheSwitchedOnBarFollows) {
  Value config = foldingBars();
  config["SlideHideTabLayout"] = "0";
  Scrolling s(kPlain, config);
  s.press(100, {130});
  EXPECT_DOUBLE_EQ(s.vc->navHight.constant(), 34);
  EXPECT_DOUBLE_EQ(s.barTop(), 618);
  // A page switches the tab bar's following on.
  s.vc->jsSlideHideTab(true);
  s.scroll().setContentOffset({0, 152});
  EXPECT_DOUBLE_EQ(s.barTop(), 642.5);
  // Without a navigation bar the switch is forced off.
  Value noBar = foldingBars();
  noBar["is_nav_menu"] = "0";
  Scrolling t(kPlain, noBar);
  EXPECT_FALSE(t.vc->scorllHiddenNavbar);
  const double statusOnly = t.vc->navHight.constant();
  t.press(100, {130});
  EXPECT_DOUBLE_EQ(t.vc->navHight.constant(), statusOnly);
}

TEST(ScrollBarHiding, InLandscapeTheBarFoldsFrom44To0) {
  Scrolling s;
  ui::Application::shared().setStatusBarOrientation(ui::InterfaceOrientation::LandscapeRight);
  s.vc->view()->layoutIfNeeded();
  const ui::Rect frame = s.web->frame();
  s.scroll().setContentSize({frame.width(), frame.height() + 2000});
  EXPECT_DOUBLE_EQ(s.vc->navHight.constant(), 44);
  s.press(100, {144});
  EXPECT_DOUBLE_EQ(s.vc->navHight.constant(), 0);
  s.lift();
  s.tabs.loop().advance(1);
  EXPECT_DOUBLE_EQ(s.vc->navHight.constant(), 0);
  EXPECT_TRUE(s.vc->scrolHiddenNav);
}

TEST(ScrollBarHiding, BarsHiddenByScrollingComeBackWhenAPageLoads) {
  Scrolling s;
  s.press(100, {150});
  s.lift();
  s.tabs.loop().advance(1);
  ASSERT_TRUE(s.vc->scrolHiddenNav);
  ASSERT_TRUE(s.vc->scrolHiddenTab);
  s.web->simulateLoad("http://127.0.0.1/next");
  s.tabs.loop().advance(1);
  EXPECT_FALSE(s.vc->scrolHiddenNav);
  EXPECT_FALSE(s.vc->scrolHiddenTab);
  EXPECT_DOUBLE_EQ(s.vc->navHight.constant(), 64);
  EXPECT_DOUBLE_EQ(s.barTop(), 618);
}

}  // namespace
}  // namespace qvb::test
