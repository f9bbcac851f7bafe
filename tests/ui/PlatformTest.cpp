/*
 * Checks the platform side of the UI layer: device profiles and the notch rule, bars and insets,
 * animation timing, exit, opening URLs, storyboards and layout passes. The profile tests compare
 * plain values, while the fixture tests work through the context, the loop and the trace list that
 * UiTest supplies. Time moves only when a test moves it: a test makes a call, checks what is
 * already true, then advances or drains the loop and checks what was put off.
 */
#include <gtest/gtest.h>

#include "UiFixture.h"
#include "ui/Animation.h"
#include "ui/Application.h"
#include "ui/Screen.h"
#include "ui/Storyboard.h"
#include "ui/TabBarController.h"
#include "ui/Window.h"

namespace qvb::ui::test {
namespace {

TEST(DeviceProfiles, DefaultIsTheFlatPhoneAndBothNamedPhonesMeasureTrue) {
  EXPECT_EQ(DeviceProfile::defaultProfile().name, "375x667@2x");
  auto flat = *DeviceProfile::named("375x667@2x");
  auto notched = *DeviceProfile::named("375x812@3x");
  // Pixels are points times scale: 375x667 at 2 gives 750x1334, and 375x812 at 3 gives 1125x2436.
  EXPECT_EQ(flat.pixels(), Size(750, 1334));
  EXPECT_EQ(notched.pixels(), Size(1125, 2436));
  EXPECT_FALSE(Screen(flat).isNotched());
  EXPECT_TRUE(Screen(notched).isNotched());
  EXPECT_FALSE(DeviceProfile::named("no such phone"));
}

TEST(DeviceProfiles, NotchedRuleIsTheListOfPixelSizes) {
  const Size notched[] = {{1242, 2688}, {1125, 2436}, {828, 1792},  {1080, 2340},
                          {1170, 2532}, {1284, 2778}, {1179, 2556}, {1290, 2796}};
  for (auto s : notched) EXPECT_TRUE(isNotchedPixelSize(s)) << s.width << "x" << s.height;
  // The near misses count here: 1242x2208 shares its width with a notched size, 2436x1125 is a
  // notched size on its side, and 1125x2437 is one pixel too tall. Both sides must match exactly,
  // in portrait order.
  const Size flat[] = {{750, 1334}, {1242, 2208}, {640, 1136}, {2436, 1125}, {1125, 2437}};
  for (auto s : flat) EXPECT_FALSE(isNotchedPixelSize(s)) << s.width << "x" << s.height;
  // Every profile's answer is the rule on its own mode.
  for (const auto& p : DeviceProfile::all()) {
    Screen screen(p);
    EXPECT_EQ(screen.isNotched(), p.reportsMode && isNotchedPixelSize(p.pixels())) << p.name;
  }
  // A platform without a display mode counts as not notched.
  Screen noMode(*DeviceProfile::named("375x812@3x-nomode"));
  EXPECT_FALSE(noMode.currentMode());
  EXPECT_FALSE(noMode.isNotched());
}

class NotchedTest : public UiTest {
 protected:
  NotchedTest() : UiTest("375x812@3x") {}
};

TEST_F(NotchedTest, InsetsAndBarsFollowTheNotchAndTheOrientation) {
  EXPECT_TRUE(isNotchedScreen());
  auto& screen = ctx->screen();
  EXPECT_EQ(screen.bottomInset(true), 34);
  EXPECT_EQ(screen.bottomInset(false), 20);
  EXPECT_EQ(ctx->application().statusBarFrame().height(), 44);
  auto tabs = std::make_shared<TabBarController>();
  tabs->setViewControllers({std::make_shared<ViewController>()});
  auto w = std::make_shared<Window>();
  w->setRootViewController(tabs);
  w->makeKeyAndVisible();
  w->layoutIfNeeded();
  // Both tab bar heights leave 49 points once the bottom inset is taken off: 83 - 34 here and 69 -
  // 20 after the turn, the two values bottomInset gave above.
  EXPECT_EQ(tabs->tabBar()->frame().height(), 83);
  // No layout call follows the turn, so the new tab bar height has to be in place by the time the
  // frame is read.
  ctx->application().setStatusBarOrientation(InterfaceOrientation::LandscapeLeft);
  EXPECT_EQ(screen.bounds(), Rect(0, 0, 812, 375));
  EXPECT_EQ(tabs->tabBar()->frame().height(), 69);
  EXPECT_EQ(ctx->application().statusBarFrame().height(), 0);
}

class PlatformTest : public UiTest {};

TEST_F(PlatformTest, AnimationsLandAtOnceAndCompleteAfterTheirDuration) {
  auto v = std::make_shared<View>(Rect(0, 0, 10, 10));
  int completed = 0;
  // Adding the bool counts a completion only when it reports finished, so a count of 1 also proves
  // that the flag was true.
  View::animate(
      0.8, [&] { v->setAlpha(0); }, [&](bool finished) { completed += finished; });
  EXPECT_EQ(v->alpha(), 0);
  loop.advance(0.79);
  EXPECT_EQ(completed, 0);
  // 0.79 + 0.01 just reaches the 0.8 duration, so a completion due exactly now has to run.
  loop.advance(0.01);
  EXPECT_EQ(completed, 1);
  // Duration comes first, then delay, so this completion is due at 0.5 + 1.0 = 1.5: 1.4 is too
  // early and another 0.1 reaches it.
  Animation::animate(
      0.5, 1.0, [&] { v->setX(40); }, [&](bool) { ++completed; });
  EXPECT_EQ(v->x(), 40);
  loop.advance(1.4);
  EXPECT_EQ(completed, 1);
  loop.advance(0.1);
  EXPECT_EQ(completed, 2);
  // Zero duration still completes on the loop, not inside the call.
  View::animate(
      0, [] {}, [&](bool) { ++completed; });
  EXPECT_EQ(completed, 2);
  loop.runUntilIdle();
  EXPECT_EQ(completed, 3);
}

TEST_F(PlatformTest, ExitEndsTheRunLoopAndKeepsTheProcess) {
  // Posting makes the exit happen inside loop.run, whose result tells an exit apart from another
  // end of the run.
  loop.post([&] { ctx->application().exit(0); });
  bool quitByExit = loop.run(30);
  EXPECT_TRUE(quitByExit);
  EXPECT_EQ(ctx->application().exitCode(), 0);
  EXPECT_EQ(traces.lines(), std::vector<std::string>{"exit 0"});
}

TEST_F(PlatformTest, OpenUrlAnswersForBrowsersAndInstalledAppsOnly) {
  auto& app = ctx->application();
  std::vector<bool> outcomes;
  EXPECT_TRUE(app.canOpenURL("https://example.com/a"));
  EXPECT_FALSE(app.canOpenURL("weixin://dl"));
  EXPECT_FALSE(app.canOpenURL("no scheme"));
  // The outcome is settled at the call, though delivered later: this one reports false even though
  // the scheme is installed before the loop runs.
  app.openURL("weixin://dl", [&](bool ok) { outcomes.push_back(ok); });
  // Schemes match whatever their case, as with HTTP below, while the trace keeps the URL as it was
  // passed.
  app.setSchemeInstalled("WeiXin", true);
  app.openURL("weixin://dl", [&](bool ok) { outcomes.push_back(ok); });
  app.openURL("HTTP://example.com", [&](bool ok) { outcomes.push_back(ok); });
  // An installed app that refuses answers with a failure.
  app.setSchemeInstalled("alipay", true, /*refuses=*/true);
  app.openURL("alipay://x", [&](bool ok) { outcomes.push_back(ok); });
  // Without a bundle's query list the app may ask about no other scheme.
  EXPECT_FALSE(app.canOpenURL("weixin://dl"));
  EXPECT_TRUE(outcomes.empty());  // answered on the run loop
  loop.runUntilIdle();
  EXPECT_EQ(outcomes, (std::vector<bool>{false, true, true, false}));
  EXPECT_EQ(traces.lines(),
            (std::vector<std::string>{"open-url weixin://dl", "open-url HTTP://example.com"}));
}

TEST_F(PlatformTest, ApplicationAndScreenState) {
  auto& app = ctx->application();
  auto& screen = ctx->screen();
  EXPECT_EQ(screen.bounds(), Rect(0, 0, 375, 667));
  EXPECT_EQ(screen.scale(), 2);
  EXPECT_EQ(app.statusBarFrame(), Rect(0, 0, 375, 20));
  app.setStatusBarHidden(true);
  EXPECT_EQ(app.statusBarFrame().height(), 0);
  // Brightness is held between 0 and 1, so 1.7 is stored as 1 and -1 as 0.
  screen.setBrightness(1.7);
  EXPECT_EQ(screen.brightness(), 1);
  screen.setBrightness(-1);
  EXPECT_EQ(screen.brightness(), 0);
  app.setApplicationIconBadgeNumber(0);
  EXPECT_EQ(app.applicationIconBadgeNumber(), 0);
  // Compared by address: code that goes through the static accessors must reach the same objects a
  // test changes through ctx.
  EXPECT_EQ(&Application::shared(), &app);
  EXPECT_EQ(&Screen::main(), &screen);
}

TEST_F(PlatformTest, StoryboardMakesAFreshControllerPerScene) {
  struct Page : ViewController {
    std::string className() const override { return "Page"; }
  };
  // Registered through a static call and taken out again at the end, so the entry does not stay
  // behind for later tests.
  Storyboard::registerFactory("Main", "myView", [] { return std::make_shared<Page>(); });
  auto a = Storyboard::instantiate("Main", "myView");
  auto b = Storyboard::instantiate("Main", "myView");
  ASSERT_TRUE(a && b);
  EXPECT_NE(a, b);
  EXPECT_EQ(a->className(), "Page");
  EXPECT_EQ(Storyboard::instantiate("Main", "other"), nullptr);
  Storyboard::unregisterFactory("Main", "myView");
  EXPECT_FALSE(Storyboard::hasScene("Main", "myView"));
}

TEST_F(PlatformTest, LayoutPassRunsOnTheLoopAndCallsTheControllersHooks) {
  struct Page : ViewController {
    int will = 0, did = 0;
    void viewWillLayoutSubviews() override { ++will; }
    void viewDidLayoutSubviews() override { ++did; }
  };
  auto page = std::make_shared<Page>();
  auto w = std::make_shared<Window>();
  w->setRootViewController(page);
  w->makeKeyAndVisible();
  loop.runUntilIdle();
  EXPECT_EQ(page->did, 1);
  // Marking the view only asks for a pass. The count stays at 1 until the loop runs, then both
  // hooks reach 2.
  page->view()->setNeedsLayout();
  EXPECT_EQ(page->did, 1);
  loop.runUntilIdle();
  EXPECT_EQ(page->will, 2);
  EXPECT_EQ(page->did, 2);
}

}  // namespace
}  // namespace qvb::ui::test
