// The page's bar, buttons and insets when the interface turns or a page
// hides the status bar, on a plain and a notched phone; and the bar's own
// hide and show from there.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "shell/SliderViewController.h"
#include "ui/Application.h"
#include "ui/Window.h"
#include "web_pages/PageFixture.h"

namespace qvb::test {
namespace {

using ui::InterfaceOrientation;

// Defaults go in first and extra is copied over them, so a key in extra wins: with {"NavBarAlpha",
// "0.5"} the same configuration gives a see-through bar.
Value opaqueBar(Value extra = Value::object()) {
  Value config{{"is_nav_menu", "1"}, {"NavBarAlpha", "1"}};
  for (auto& [k, v] : extra.items()) config[k] = v;
  // A tab bar needs entries: without them "is_bottom_menu" reads off.
  if (config.contains("is_bottom_menu"))
    config["Tabbar"] = Value::array({Value{{"btn_txt", "A"}, {"btn_url", "http://127.0.0.1/a"}}});
  return config;
}

// One page as a window's root.
struct Turning {
  // The arguments come in the opposite order to Page's own: profile first, so that the
  // configuration can be left out.
  explicit Turning(std::string profile, Value config = opaqueBar())
      : page(std::move(config), std::move(profile)) {
    // The creator runs before load() touches the view, so the start address is already there when
    // the page sets itself up.
    vc = page.load([](ViewController& v) { v.setBeginUrl("http://127.0.0.1/page"); });
    window = std::make_shared<ui::Window>();
    window->setRootViewController(vc);
    window->makeKeyAndVisible();
  }
  // The layout is forced because the tests read frames as well as constants right after a turn.
  void turn(InterfaceOrientation o) {
    ui::Application::shared().setStatusBarOrientation(o);
    vc->view()->layoutIfNeeded();
  }
  // The orientation notice again, for no change.
  void renotify() {
    page.ctx().notificationCenter().post(ui::Application::kDidChangeStatusBarOrientationNotification,
                                         nullptr);
    vc->view()->layoutIfNeeded();
  }
  // Sends the notice alone: the application's own status bar flag stays as it was. Unlike turn(),
  // it forces no layout, so the tests using it read constants, not frames.
  void statusBar(bool hidden) {
    page.ctx().notificationCenter().post("StatusBarHidden", nullptr, Value{{"barHidden", hidden}});
  }
  // The order is fixed, since tests compare the whole list: bar height, button top, left and right
  // button offsets, then the web view's top and bottom. {64, 20, 8, 8, 0, 0} is a plain phone in
  // portrait.
  std::vector<double> layout() const {
    return {vc->navHight.constant(),  vc->leftBtnTop.constant(), vc->leftBtnL.constant(),
            vc->rightBtnR.constant(), vc->webViewTop.constant(), vc->webViewBottom.constant()};
  }
  // Reading also clears the records, so a call returns just the animations since the last one. A
  // call whose result is dropped serves to forget those of set-up.
  std::vector<double> durations() {
    std::vector<double> out;
    for (const auto& r : page.ctx().ui().animationRecords()) out.push_back(r.duration);
    page.ctx().ui().clearAnimationRecords();
    return out;
  }

  // Declared first so that the context exists before the controller and the window are made, and
  // is destroyed after both are released.
  Page page;
  std::shared_ptr<ViewController> vc;
  std::shared_ptr<ui::Window> window;
};

TEST(OrientationLayout, ANotchedPhoneTurnsItsBarButtonsAndLists) {
  Turning t(kNotched);
  // 44 of status bar and 44 of bar. Landscape drops the status bar's part, which leaves 44 and
  // puts the buttons at 0.
  EXPECT_EQ(t.vc->navHight.constant(), 88);
  EXPECT_EQ(t.vc->leftBtnTop.constant(), 44);

  t.turn(InterfaceOrientation::LandscapeRight);
  EXPECT_EQ(t.vc->navHight.constant(), 44);
  EXPECT_EQ(t.vc->leftBtnTop.constant(), 0);
  EXPECT_EQ(t.vc->leftBtnL.constant(), 25);
  EXPECT_EQ(t.vc->rightBtnR.constant(), 25);
  EXPECT_EQ(t.vc->leftButton()->frame().x(), 25);
  // The right edge is measured from 812 because width and height have swapped; the frame shows
  // that the constant really reached the layout.
  EXPECT_EQ(t.vc->rightBtn()->frame().maxX(), 812 - 25);
  // The list inset goes to one side at a time: left for LandscapeRight, right for LandscapeLeft.
  EXPECT_EQ(t.vc->leftListInset, 44);
  EXPECT_EQ(t.vc->rightListInset, 0);

  t.turn(InterfaceOrientation::LandscapeLeft);
  EXPECT_EQ(t.vc->leftListInset, 0);
  EXPECT_EQ(t.vc->rightListInset, 44);

  t.turn(InterfaceOrientation::Portrait);
  // Nothing of landscape may remain: the side offsets return from 25 to 0, which is this profile's
  // portrait value, not the 8 of the plain one.
  EXPECT_EQ(t.layout(), (std::vector<double>{88, 44, 0, 0, 0, 0}));
  EXPECT_EQ(t.vc->navBarHeight, 88);
  EXPECT_EQ(t.vc->navView()->frame().height(), 88);
}

TEST(OrientationLayout, APlainPhoneKeepsItsButtonOffsets) {
  Turning t(kPlain);
  // The bar is 20 of status bar plus 44. The side offsets of 8 hold in landscape too, where a
  // notched phone moves to 25.
  const std::vector<double> portrait{64, 20, 8, 8, 0, 0};
  EXPECT_EQ(t.layout(), portrait);
  t.turn(InterfaceOrientation::LandscapeLeft);
  EXPECT_EQ(t.layout(), (std::vector<double>{44, 0, 8, 8, 0, 0}));
  t.turn(InterfaceOrientation::Portrait);
  EXPECT_EQ(t.layout(), portrait);
  // The same notice again lays the page out the same.
  t.renotify();
  t.renotify();
  EXPECT_EQ(t.layout(), portrait);
}

TEST(OrientationLayout, UpsideDownMovesOnlyTheLists) {
  Turning t(kNotched);
  t.turn(InterfaceOrientation::LandscapeRight);
  // Starting from landscape makes the check tell: the six constants must keep their landscape
  // values, while the left list inset falls from 44 to 0.
  const std::vector<double> landscape = t.layout();
  t.turn(InterfaceOrientation::PortraitUpsideDown);
  EXPECT_EQ(t.layout(), landscape);
  EXPECT_EQ(t.vc->leftListInset, 0);
}

TEST(OrientationLayout, AHiddenBarUnderAHiddenStatusBarHasNoHeight) {
  for (const char* profile : {kPlain, kNotched}) {
    SCOPED_TRACE(profile);
    Turning t(profile);
    // The three flags are set before the notice because the bar's height is worked out when the
    // notice arrives.
    t.vc->navBarHideen = true;
    SliderViewController::sharedSliderController().currentSBarHidden = true;
    ui::Application::shared().setStatusBarHidden(true);
    t.renotify();
    EXPECT_EQ(t.vc->navHight.constant(), 0);
    // With the status bar shown, the hidden bar still covers it.
    SliderViewController::sharedSliderController().currentSBarHidden = false;
    ui::Application::shared().setStatusBarHidden(false);
    t.renotify();
    // This compares pointers, not text. It works because the loop takes the two constants
    // themselves; a profile spelled out in the loop might not compare equal.
    EXPECT_EQ(t.vc->navHight.constant(), profile == kPlain ? 20 : 44);
  }
}

TEST(OrientationLayout, TheWebViewKeepsRoomForTheTabBarThePromotionAndTheGap) {
  struct Case {
    const char* name;
    const char* profile;
    Value config;
    // Expected bottom constants. The portrait one is checked twice, before and after the turn.
    double portrait, landscape;
  };
  const Value tabBar{{"is_bottom_menu", "1"}, {"TabbarAlpha", "1"}};
  const Value promoted{{"is_bottom_menu", "1"}, {"TabbarAlpha", "1"}, {"is_copyrightBtn", "1"}};
  // Without a tab bar the notched rows ask for the gap with this key. The rows with a tab bar get
  // the gap without it.
  const Value gapOnly{{"iphonexBottom", "1"}};
  const Value promoGap{{"iphonexBottom", "1"}, {"is_copyrightBtn", "1"}};
  // The configured 60 takes the place of the usual 49, so 60 + 20 of promotion gives 80 on the
  // plain phone.
  const Value tall{
      {"is_bottom_menu", "1"}, {"TabbarAlpha", "1"}, {"is_copyrightBtn", "1"}, {"bottom_menu_height", "60"}};
  // A see-through tab bar lies over the page, so its 49 is not kept free; a notched phone still
  // keeps the gap.
  const Value seeThrough{{"is_bottom_menu", "1"}, {"TabbarAlpha", "0.5"}};
  // Each number is a sum: 49 for the tab bar, 20 for the promotion, and a gap of 34 in portrait or
  // 20 in landscape. With all three that is 49 + 20 + 34 = 103, then 49 + 20 + 20 = 89.
  const std::vector<Case> cases = {
      {"tab bar", kPlain, tabBar, 49, 49},
      {"tab bar and promotion", kPlain, promoted, 69, 69},
      {"tab bar and gap", kNotched, tabBar, 83, 69},
      {"tab bar, promotion and gap", kNotched, promoted, 103, 89},
      {"promotion only", kPlain, Value{{"is_copyrightBtn", "1"}}, 20, 20},
      {"promotion and gap", kNotched, promoGap, 54, 40},
      {"nothing", kPlain, Value::object(), 0, 0},
      {"gap only", kNotched, gapOnly, 34, 20},
      {"a 60 point bar with promotion", kPlain, tall, 80, 80},
      {"a 60 point bar with promotion and gap", kNotched, tall, 114, 100},
      {"see-through tab bar", kPlain, seeThrough, 0, 0},
      {"see-through tab bar and gap", kNotched, seeThrough, 34, 20},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Turning t(c.profile, opaqueBar(c.config));
    t.renotify();
    EXPECT_EQ(t.vc->webViewBottom.constant(), c.portrait);
    t.turn(InterfaceOrientation::LandscapeLeft);
    EXPECT_EQ(t.vc->webViewBottom.constant(), c.landscape);
    // Turning back shows that the gap is replaced and not added up.
    t.turn(InterfaceOrientation::Portrait);
    EXPECT_EQ(t.vc->webViewBottom.constant(), c.portrait);
  }
}

TEST(OrientationLayout, AnOpaqueTabBarsRoomIsThereFromSetUp) {
  for (const char* profile : {kPlain, kNotched}) {
    SCOPED_TRACE(profile);
    Turning t(profile, opaqueBar(Value{{"is_bottom_menu", "1"}, {"TabbarAlpha", "1"}}));
    // Read before any notice is sent, so it is the value of set-up alone: 49, or 49 + 34 = 83 with
    // the gap. The notice must then leave it alone, or the page would jump.
    const double setUp = t.vc->webViewBottom.constant();
    EXPECT_EQ(setUp, profile == kPlain ? 49 : 83);
    t.renotify();
    EXPECT_EQ(t.vc->webViewBottom.constant(), setUp);
  }
}

TEST(OrientationLayout, APageHidingTheStatusBarResizesTheBar) {
  struct Case {
    bool statusHidden;
    const char* profile;
    bool barHidden;
    // With the bar shown, navHeight is buttonTop + 44. A notched phone keeps 24 under a hidden
    // status bar, hence 24 + 44 = 68, where a plain one keeps 0 and gets 44.
    double buttonTop, navHeight;  // buttonTop -1: left as it was
  };
  const std::vector<Case> cases = {
      {false, kNotched, false, 44, 88}, {false, kNotched, true, 44, 44}, {false, kPlain, false, 20, 64},
      {false, kPlain, true, -1, 20},    {true, kNotched, false, 24, 68}, {true, kNotched, true, -1, 0},
      {true, kPlain, false, 0, 44},     {true, kPlain, true, -1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.profile) + (c.statusHidden ? " status hidden" : " status shown") +
                 (c.barHidden ? ", bar hidden" : ""));
    Turning t(c.profile);
    t.vc->navBarHideen = c.barHidden;
    // No row expects 7, so finding it afterwards proves that the button was not moved.
    t.vc->leftBtnTop.setConstant(7);
    t.statusBar(c.statusHidden);
    EXPECT_EQ(t.vc->isStatusBarHidden, c.statusHidden);
    EXPECT_EQ(t.vc->leftBtnTop.constant(), c.buttonTop < 0 ? 7 : c.buttonTop);
    EXPECT_EQ(t.vc->navHight.constant(), c.navHeight);
    EXPECT_EQ(t.vc->webViewTop.constant(), 0);
  }
  // Wider than tall there is no status bar room: the landscape bar.
  Turning t(kNotched);
  // In portrait this phone would give 68 and 88 for the two notices below; in landscape it gives 0
  // and 44.
  t.turn(InterfaceOrientation::LandscapeLeft);
  t.statusBar(true);
  EXPECT_EQ(t.vc->navHight.constant(), 0);
  t.statusBar(false);
  EXPECT_EQ(t.vc->navHight.constant(), 44);
  EXPECT_EQ(t.vc->leftBtnTop.constant(), 0);
}

TEST(OrientationLayout, APageSetUpUnderAHiddenStatusBarCoversItOnceShown) {
  for (const char* profile : {kPlain, kNotched}) {
    SCOPED_TRACE(profile);
    const double status = profile == kPlain ? 20 : 44;
    Page page(opaqueBar(), profile);
    // Page is used directly because the status bar must be hidden after the context is made but
    // before the controller loads, and Turning does both in its constructor.
    ui::Application::shared().setStatusBarHidden(true);
    auto vc = page.load([](ViewController& v) { v.setBeginUrl("http://127.0.0.1/page"); });
    EXPECT_EQ(vc->navHight.constant(), 44);
    // The page shows the status bar, as "setStatusBarHidden" does.
    ui::Application::shared().setStatusBarHidden(false);
    page.ctx().notificationCenter().post("StatusBarHidden", nullptr, Value{{"barHidden", false}});
    EXPECT_EQ(vc->navHight.constant(), status + 44);
    // Forgets what set-up and the notice animated, so the single record counted below belongs to
    // the hide.
    page.ctx().ui().clearAnimationRecords();
    vc->jsHiddenNavBar(true);
    // The status bar area stays covered, and a full hide is half a second.
    EXPECT_EQ(vc->navHight.constant(), status);
    EXPECT_EQ(vc->leftBtnTop.constant(), status);
    ASSERT_EQ(page.ctx().ui().animationRecords().size(), 1u);
    EXPECT_DOUBLE_EQ(page.ctx().ui().animationRecords()[0].duration, 0.5);
  }
}

// What the bar's slide lays out at once: the bar's and the page's frames,
// not only the constants they are laid out from.
TEST(OrientationLayout, TheBarHidesAndShowsAt44PointsPerHalfSecond) {
  struct Case {
    const char* profile;
    const char* alpha;
    // shownTop is added to the bar's full height to give the page's top once the bar is back: 64 +
    // 0 puts the page below an opaque bar, 64 - 64 = 0 puts it under a see-through one.
    double hiddenHeight, shownTop, showDuration;
  };
  struct Frames {
    double bar, pageTop, pageHeight;
  };
  // A see-through bar folds away whole but comes back from 0, over its
  // whole height.
  const std::vector<Case> cases = {
      {kPlain, "1", 20, 0, 0.5},
      {kNotched, "1", 44, 0, 0.5},
      {kPlain, "0.5", 0, -64, 64.0 / 44 * 0.5},
      {kNotched, "0.5", 0, -88, 88.0 / 44 * 0.5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.profile) + " alpha " + c.alpha);
    Turning t(c.profile, opaqueBar(Value{{"NavBarAlpha", c.alpha}}));
    t.vc->view()->layoutIfNeeded();
    const double full = t.vc->navHight.constant();
    // The height that bar and page share. On the plain phone it is 667 - 0, so an opaque bar
    // folded to 20 leaves the page 667 - 20 = 647.
    const double height = t.vc->view()->bounds().height() - t.vc->webViewBottom.constant();
    // Frames are read anew at each call and without forcing a layout, so the slide has to have
    // laid them out itself.
    auto frames = [&t] {
      return Frames{t.vc->navView()->frame().height(), t.vc->myWebView()->frame().minY(),
                    t.vc->myWebView()->frame().height()};
    };
    auto expectFrames = [&frames](Frames want) {
      Frames got = frames();
      EXPECT_EQ(got.bar, want.bar);
      EXPECT_EQ(got.pageTop, want.pageTop);
      EXPECT_EQ(got.pageHeight, want.pageHeight);
    };
    const Frames shown = frames();
    t.durations();
    t.vc->jsHiddenNavBar(true);
    expectFrames({c.hiddenHeight, c.hiddenHeight, height - c.hiddenHeight});
    EXPECT_TRUE(t.vc->navBarLineView()->isHidden());
    // Hiding a hidden bar moves nothing but still records an animation, of length 0. The second
    // show below does the same.
    t.vc->jsHiddenNavBar(true);
    t.vc->jsHiddenNavBar(false);
    expectFrames({full, full + c.shownTop, height - full - c.shownTop});
    // A hide and a show together must end exactly where the page began.
    expectFrames(shown);
    t.vc->jsHiddenNavBar(false);
    const std::vector<double> durations = t.durations();
    ASSERT_EQ(durations.size(), 4u);
    EXPECT_DOUBLE_EQ(durations[0], 0.5);
    EXPECT_DOUBLE_EQ(durations[1], 0);
    // The time follows the distance: 44 points take 0.5 s, so a see-through bar coming back over
    // 88 takes 88 / 44 * 0.5 = 1 s. The hide stays at 0.5 s in each row.
    EXPECT_DOUBLE_EQ(durations[2], c.showDuration);
    EXPECT_DOUBLE_EQ(durations[3], 0);
  }
}

}  // namespace
}  // namespace qvb::test
