/*
 * Exercises the container that holds the page content and the left drawer: its geometry, opening
 * and closing by call, tap and pan, touch routing, replacing the content, orientation and exit.
 * The fixture's launch sets configuration, controllers and geometry before the window loads the
 * container's view, because loading reads them. Gestures are then fed straight into the
 * recognizers found on the views. Time moves when a test advances the loop, which is how the tests
 * tell positions that are set at once from flags that change when an animation ends.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <thread>

#include "foundation/Plist.h"
#include "launch/AppDelegate.h"
#include "pages/LeftViewController.h"
#include "shell/RootNavigationContoller.h"
#include "shell/SliderViewController.h"
#include "support/TestContext.h"
#include "ui/Application.h"
#include "ui/PanGestureRecognizer.h"
#include "ui/Screen.h"
#include "ui/TapGestureRecognizer.h"
#include "ui/UIContext.h"
#include "ui/Window.h"

using qvb::AppDelegate;
using qvb::LeftViewController;
using qvb::SliderViewController;
using qvb::fnd::Value;
namespace ui = qvb::ui;

namespace {

// Answers with the class name UIKit uses for the content of a table cell, which is what the
// drawer's tap recognizer must leave alone.
class CellContentView : public ui::View {
 public:
  using ui::View::View;
  std::string className() const override { return "UITableViewCellContentView"; }
};

// Finds the first recognizer of the wanted type, or null. A view that carries two of the same type
// would give the first one added to its list.
template <class R>
std::shared_ptr<R> recognizerOn(const ui::View& view) {
  for (auto& g : view.gestureRecognizers())
    if (auto r = std::dynamic_pointer_cast<R>(g)) return r;
  return nullptr;
}

class Slider : public ::testing::Test {
 protected:
  // What start-up does before the container's view loads.
  void launch(Value config) {
    // The order matters: the configuration and LeftVC come first, because the geometry call also
    // sets the drawer's style and width, and the window comes last, since showing it loads the
    // view. The final second lets start-up work finish.
    AppDelegate::shared().setPlistDic(config);
    auto& s = slider();
    s.LeftVC = std::make_shared<LeftViewController>();
    s.canShowLeft = qvb::fnd::integerValue(qvb::fnd::member(config, "is_left_menu")) != 0;
    s.MainVC = main;
    s.applyDrawerGeometry(qvb::fnd::integerValue(qvb::fnd::member(config, "Slidertype")),
                          ui::Screen::main().bounds().size);
    window = std::make_shared<ui::Window>();
    window->setRootViewController(s.ptr());
    window->makeKeyAndVisible();
    tc.loop().advance(1);
  }
  SliderViewController& slider() { return SliderViewController::sharedSliderController(); }
  ui::View& content() { return *slider().contentView(); }
  LeftViewController& menu() { return *slider().LeftVC; }
  // A pan on the content: one move, then release at the same translation.
  bool panContent(double dx) {
    auto pan = recognizerOn<ui::PanGestureRecognizer>(content());
    // False means that the recognizer refused to start, which the tests tell apart from a pan that
    // started and changed nothing.
    if (!pan->testBegin({300, 300}, {1, 0})) return false;
    pan->testChange({dx, 0});
    pan->testEnd({dx, 0});
    tc.loop().advance(1);
    return true;
  }

  // Declared first, so the context exists before the main controller is made and goes away after
  // the window.
  qvb::test::TestContext tc;
  std::shared_ptr<ui::ViewController> main = std::make_shared<ui::ViewController>();
  std::shared_ptr<ui::Window> window;
};

TEST_F(Slider, DrawerGeometryFollowsSlidertype) {
  struct Case {
    Value type;
    long style;
    double scale;
  };
  // 375 x 667 screen: open at 0.66 x 375 = 247.5.
  for (const Case& c : {Case{nullptr, 0, 517.0 / 667}, Case{0, 0, 517.0 / 667}, Case{1, 0, 1}, Case{2, 1, 1},
                        Case{"7", 1, 1}}) {
    // A context and a LeftVC for each row, so that style or scale left by one type cannot pass for
    // the next one's.
    qvb::test::TestContext fresh;
    auto& s = SliderViewController::sharedSliderController();
    s.LeftVC = std::make_shared<LeftViewController>();
    s.applyDrawerGeometry(qvb::fnd::integerValue(&c.type), {375, 667});
    SCOPED_TRACE(qvb::fnd::toJson(c.type));
    EXPECT_DOUBLE_EQ(s.LeftSContentOffset, 247.5);
    EXPECT_DOUBLE_EQ(s.LeftContentViewSContentOffset, 247.5);
    EXPECT_NEAR(s.LeftSContentScale, c.scale, 1e-12);
    // Types 0 and 1 share style 0 and differ in the scale alone. Both 2 and the text "7" give
    // style 1, so larger numbers fall in with 2.
    EXPECT_EQ(s.style, c.style);
    EXPECT_DOUBLE_EQ(s.LeftSJudgeOffset, 80);
    EXPECT_EQ(s.LeftVC->style(), c.style);
    // The drawer's width is a whole number: 247.5 is cut to 247.
    EXPECT_EQ(s.LeftVC->contenViewWidth(), 247);
    EXPECT_TRUE(static_cast<bool>(s.changeLeftView));
  }
}

TEST_F(Slider, OpensAndClosesByCallAndByTap) {
  launch({{"is_left_menu", "1"}, {"is_swipe", "2"}});
  auto& s = slider();
  const double scale = 517.0 / 667;
  // Closed: the menu's content is shifted left and shrunk.
  EXPECT_EQ(menu().contentView()->transform(), ui::Transform::translation(-247.5, 0).scaled(scale, scale));
  EXPECT_EQ(s.childViewControllers().size(), 2u);

  s.showLeftViewController();
  // Position and scale reach their final values at once, while showingLeft waits for the
  // animation. Code that needs to know whether the drawer has finished opening must look at the
  // flag.
  EXPECT_DOUBLE_EQ(content().x(), 247.5);
  EXPECT_NEAR(content().transform().a, scale, 1e-12);
  EXPECT_DOUBLE_EQ(s.mainViewX(), 247.5);
  EXPECT_TRUE(menu().contentView()->transform().isIdentity());
  EXPECT_FALSE(s.showingLeft());  // until the 0.4 s animation ends
  tc.loop().advance(0.4);
  EXPECT_TRUE(s.showingLeft());
  // The page stops taking touches while the drawer is open, so that a tap on the shrunk content
  // closes the drawer instead of working the page.
  EXPECT_FALSE(main->view()->isUserInteractionEnabled());
  ASSERT_TRUE(s.mainCView());
  EXPECT_EQ(s.mainCView()->superview(), &content());
  EXPECT_GT(content().layer().shadowOpacity, 0.1);  // not an old device

  // A tap on the shrunk content closes the drawer.
  ASSERT_TRUE(recognizerOn<ui::TapGestureRecognizer>(content())->testTap({300, 300}));
  // Closing follows the same pattern: the content is back in place at once, and the cover over it
  // is gone, but the flag and the page's touches wait for the 0.3 second animation.
  EXPECT_DOUBLE_EQ(content().x(), 0);
  EXPECT_TRUE(content().transform().isIdentity());
  EXPECT_EQ(s.mainCView()->superview(), nullptr);
  tc.loop().advance(0.3);
  EXPECT_FALSE(s.showingLeft());
  EXPECT_TRUE(main->view()->isUserInteractionEnabled());
  // Switched off while closed, or it would compete with the page for ordinary taps.
  EXPECT_FALSE(recognizerOn<ui::TapGestureRecognizer>(content())->isEnabled());

  // showLeftViewController toggles; closeSideBar reports the finished animation.
  s.showLeftViewController();
  // The second call closes because the first animation has finished and showingLeft is true by
  // then.
  tc.loop().advance(0.4);
  s.showLeftViewController();
  tc.loop().advance(0.3);
  EXPECT_FALSE(s.showingLeft());
  bool finished = false;
  s.closeSideBar([&](bool f) { finished = f; });  // already closed: still safe
  tc.loop().advance(0.3);
  // The callback has to report completion even though there was nothing to close, or a caller
  // waiting for it would hang.
  EXPECT_TRUE(finished);
  EXPECT_DOUBLE_EQ(content().x(), 0);
}

// Old devices open the drawer without a shadow: the machine number, its
// comma dropped, below 40 for phones and pods, below 25 for pads.
TEST_F(Slider, TheContentShadowSkipsOldDevices) {
  launch({{"is_left_menu", "1"}});
  struct Case {
    const char* machine;
    bool shadow;
  };
  // "iPhone3,9" reads as 39 and gets no shadow, "iPhone4,0" as 40 and gets one. For pads 24 fails
  // and 25 passes. "iPhone12,1" gives 121, and names of other families count as new.
  const Case cases[] = {
      {"iPhone3,9", false}, {"iPhone4,0", true}, {"iPhone12,1", true}, {"iPod3,1", false}, {"iPod4,0", true},
      {"iPad2,4", false},   {"iPad2,5", true},   {"iPad13,1", true},   {"x86_64", true},   {"Watch1,1", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.machine);
    // Cleared so that a shadow left by the row before cannot make this one pass.
    content().layer().shadowOpacity = 0;
    {
      // The same main queue, on a device of that machine.
      ui::UIContext::Options options;
      options.profile.machine = c.machine;
      ui::UIContext device(tc.loop(), options);
      // The scope makes the other device current just for the opening call, which is when the
      // shadow is decided. The animation then runs on the shared loop after the scope has ended.
      ui::UIContext::Scope scope(device);
      slider().showLeftViewController();
    }
    tc.loop().advance(0.4);
    ASSERT_TRUE(slider().showingLeft());
    if (c.shadow) {
      EXPECT_DOUBLE_EQ(content().layer().shadowOpacity, 0.2);
      EXPECT_EQ(content().layer().shadowColor, ui::Color::black());
      EXPECT_EQ(content().layer().shadowOffset, (ui::Size{-2, 1}));
    } else {
      EXPECT_EQ(content().layer().shadowOpacity, 0);
    }
    // Closed and settled again, because showLeftViewController would otherwise close the drawer in
    // the next row.
    slider().closeSideBar();
    tc.loop().advance(0.3);
  }
}

// The drawer lies in front of the content in overlay style: while it is
// closed, touches go through it to the page.
TEST_F(Slider, TheDrawerTakesNoTouchesUntilItIsOpen) {
  launch({{"is_left_menu", 1}, {"is_swipe", 2}, {"Slidertype", 2}});
  auto& s = slider();
  auto& root = *s.view();
  // Reports a hit on a nested view as a hit on the drawer or the page that contains it, so the
  // checks need not know their inner views.
  auto touched = [&](ui::Point p) -> const ui::View* {
    const ui::View* hit = root.hitTest(p);
    if (hit && (hit == menu().view().get() || hit->isDescendantOf(menu().view().get())))
      return menu().view().get();
    if (hit && (hit == main->view().get() || hit->isDescendantOf(main->view().get())))
      return main->view().get();
    return hit;
  };
  // Inside the drawer's 247.5 width, where the drawer and the page overlap.
  const ui::Point onDrawer{100, 300};
  EXPECT_FALSE(s.leftSideView()->isUserInteractionEnabled());
  EXPECT_EQ(touched(onDrawer), main->view().get());

  s.showLeftViewController();
  // Touches are switched on as opening starts and off as closing starts, both ahead of the
  // animation, so a closing drawer does not catch a tap meant for the page.
  EXPECT_TRUE(s.leftSideView()->isUserInteractionEnabled());
  tc.loop().advance(0.4);
  EXPECT_EQ(touched(onDrawer), menu().view().get());

  s.closeSideBar();
  EXPECT_FALSE(s.leftSideView()->isUserInteractionEnabled());
  tc.loop().advance(0.3);
  EXPECT_EQ(touched(onDrawer), main->view().get());
}

TEST_F(Slider, ShowingTheContentClosesTheDrawer) {
  launch({{"is_left_menu", 1}});
  auto& s = slider();
  s.showLeftViewController();
  tc.loop().advance(0.4);
  ASSERT_TRUE(s.showingLeft());
  ASSERT_FALSE(main->view()->isUserInteractionEnabled());

  // Choosing content while the drawer is open has to run the full closing path, or the page would
  // stay shifted and deaf to touches.
  s.showContentControllerWithModel("ViewController");
  EXPECT_DOUBLE_EQ(content().x(), 0);
  EXPECT_TRUE(content().transform().isIdentity());
  EXPECT_FALSE(s.leftSideView()->isUserInteractionEnabled());
  tc.loop().advance(0.3);
  EXPECT_FALSE(s.showingLeft());
  EXPECT_TRUE(main->view()->isUserInteractionEnabled());
  EXPECT_EQ(main->view()->superview(), &content());
}

TEST_F(Slider, PanReleaseThreshold) {
  launch({{"is_left_menu", 1}, {"is_swipe", 2}, {"Slidertype", 1}});
  auto& s = slider();
  // The release must pass the threshold of 80, not just reach it: at 80 the content slides back,
  // at 81 it opens. The pan itself starts both times.
  ASSERT_TRUE(panContent(80));
  EXPECT_FALSE(s.showingLeft());
  EXPECT_DOUBLE_EQ(content().x(), 0);

  ASSERT_TRUE(panContent(81));
  EXPECT_TRUE(s.showingLeft());
  EXPECT_DOUBLE_EQ(content().x(), 247.5);
  EXPECT_TRUE(s.leftSideView()->isUserInteractionEnabled());

  // From the open position a pan to the left closes it.
  ASSERT_TRUE(panContent(-200));
  // A release 200 to the left from the open position is well past the threshold in the other
  // direction.
  EXPECT_FALSE(s.showingLeft());
  EXPECT_DOUBLE_EQ(content().x(), 0);
}

TEST_F(Slider, PanMovesContentAndDrawerTogether) {
  launch({{"is_left_menu", 1}, {"is_swipe", 2}});
  auto pan = recognizerOn<ui::PanGestureRecognizer>(content());
  ASSERT_TRUE(pan->testBegin({200, 300}, {1, 0}));
  pan->testChange({100, 0});
  // Below the open position the content follows the finger one to one.
  EXPECT_DOUBLE_EQ(content().x(), 100);
  // The drawer content follows: (100 - 247.5) / 247.5 x 247.5.
  EXPECT_DOUBLE_EQ(menu().contentViewX(), -147.5);
  pan->testChange({200, 0});
  // The expected scale uses 100, where the content stood before this move, and not the new 200: 1
  // - 0.404 x 0.225 is about 0.909.
  double share = 100 / 247.5, scale = 517.0 / 667;
  EXPECT_NEAR(content().transform().a, 1 - share * (1 - scale), 1e-12);
  EXPECT_DOUBLE_EQ(content().x(), 200);
  // Dragging to the left of the closed position moves nothing.
  pan->testChange({-50, 0});
  // The last valid position is kept during the drag. The release at -50 then sends the content
  // back to 0.
  EXPECT_DOUBLE_EQ(content().x(), 200);
  pan->testEnd({-50, 0});
  tc.loop().advance(1);
  EXPECT_FALSE(slider().showingLeft());
  EXPECT_DOUBLE_EQ(content().x(), 0);
}

TEST_F(Slider, PanNeedsSwipeTwoAndAPageThatCannotGoBack) {
  launch({{"is_left_menu", 1}, {"is_swipe", 1}});
  // Any pan is refused at the start here, so the content cannot even begin to move.
  EXPECT_FALSE(panContent(200));
  EXPECT_DOUBLE_EQ(content().x(), 0);

  auto& s = slider();
  s.swipeFun = 2;
  // Swiping is now on, so the refusal that follows comes from this flag alone. It leaves a right
  // swipe to the page for going back.
  s.canPanShowLeft = false;  // the page can go back
  EXPECT_FALSE(panContent(200));
  EXPECT_FALSE(s.showingLeft());

  // Opened from a button, a pan can still close it.
  s.showLeftViewController();
  // canPanShowLeft is still false at this point: it blocks opening and must not trap the user in
  // an open drawer.
  tc.loop().advance(0.4);
  ASSERT_TRUE(panContent(-200));
  EXPECT_FALSE(s.showingLeft());
}

TEST_F(Slider, LeftMenuOffNeverOpens) {
  launch({{"is_left_menu", "0"}, {"is_swipe", 2}});
  auto& s = slider();
  s.showLeftViewController();
  tc.loop().advance(1);
  EXPECT_FALSE(s.showingLeft());
  // With the menu off the drawer's view is not installed and its controller is not a child, so the
  // container has the main controller alone.
  EXPECT_EQ(s.LeftVC->view()->superview(), nullptr);
  // The pan still starts, because swiping is set to 2, but it neither moves the content nor opens
  // anything.
  EXPECT_TRUE(panContent(200));
  EXPECT_FALSE(s.showingLeft());
  EXPECT_DOUBLE_EQ(content().x(), 0);
  EXPECT_EQ(s.childViewControllers().size(), 1u);
}

TEST_F(Slider, OverlayDimsWhileTheDrawerSlidesIn) {
  launch({{"is_left_menu", 1}, {"is_swipe", 2}, {"Slidertype", 2}});
  auto& s = slider();
  auto& root = *s.view();
  // The last subview is the front one, so the overlay drawer covers the content.
  EXPECT_EQ(root.subviews().back(), s.leftSideView());
  auto alpha = [&] { return menu().view()->backgroundColor().alpha; };
  EXPECT_DOUBLE_EQ(alpha(), 0);

  // Half-way: half the dimming; the content stays where it is.
  auto pan = recognizerOn<ui::PanGestureRecognizer>(content());
  // 123.75 is half of 247.5, and half of the full dimming of 0.5 is 0.25. Released there it is
  // past the threshold of 80, so the drawer opens fully.
  ASSERT_TRUE(pan->testBegin({200, 300}, {1, 0}));
  pan->testChange({123.75, 0});
  EXPECT_DOUBLE_EQ(alpha(), 0.25);
  EXPECT_DOUBLE_EQ(content().x(), 0);
  pan->testEnd({123.75, 0});
  tc.loop().advance(1);
  EXPECT_TRUE(s.showingLeft());
  EXPECT_DOUBLE_EQ(alpha(), 0.5);
  EXPECT_DOUBLE_EQ(content().x(), 0);

  // A pan on the drawer itself: a short drag leaves it open, a long one closes.
  auto leftPan = recognizerOn<ui::PanGestureRecognizer>(*menu().view());
  // The drawer has a pan of its own, since in this style it lies over the content and takes the
  // touches there. A drag of 50 stays under the threshold and springs back, one of 100 passes it
  // and closes.
  ASSERT_TRUE(leftPan);
  ASSERT_TRUE(leftPan->testBegin({100, 300}, {-1, 0}));
  leftPan->testChange({-50, 0});
  EXPECT_DOUBLE_EQ(menu().contentViewX(), -50);
  leftPan->testEnd({-50, 0});
  tc.loop().advance(1);
  EXPECT_TRUE(s.showingLeft());
  EXPECT_DOUBLE_EQ(alpha(), 0.5);
  ASSERT_TRUE(leftPan->testBegin({100, 300}, {-1, 0}));
  leftPan->testChange({-100, 0});
  leftPan->testEnd({-100, 0});
  tc.loop().advance(1);
  EXPECT_FALSE(s.showingLeft());
  EXPECT_DOUBLE_EQ(alpha(), 0);
}

TEST_F(Slider, TableCellTouchesReachTheMenu) {
  launch({{"is_left_menu", 1}, {"is_swipe", 2}});
  // The cell covers y from 280 to 324, so the tap at 300 lands on it and the one at 500 lands
  // below it.
  auto cell = std::make_shared<CellContentView>(ui::Rect{0, 280, 200, 44});
  menu().contentView()->addSubview(cell);
  slider().showLeftViewController();
  tc.loop().advance(0.4);
  auto tap = recognizerOn<ui::TapGestureRecognizer>(*slider().leftSideView());
  // The recognizer has to refuse the touch, or the drawer would close before the menu could act on
  // the chosen row.
  EXPECT_FALSE(tap->testTap({50, 300}));
  EXPECT_TRUE(slider().showingLeft());
  EXPECT_TRUE(tap->testTap({50, 500}));
  tc.loop().advance(0.3);
  EXPECT_FALSE(slider().showingLeft());
}

TEST_F(Slider, OpenPositionSurvivesLayout) {
  launch({{"is_left_menu", 1}});
  auto& s = slider();
  s.showLeftViewController();
  tc.loop().advance(0.4);
  // Moves the content out of place on purpose. Layout must put it back at the open position, not
  // at the closed one, with its centre at half of the 667 height.
  content().setCenter({0, 0});
  s.view()->setNeedsLayout();
  s.view()->layoutIfNeeded();
  EXPECT_DOUBLE_EQ(content().x(), 247.5);
  EXPECT_DOUBLE_EQ(content().center().y, 333.5);
}

TEST_F(Slider, ReinstallingContentLeavesNoDuplicate) {
  launch({{"is_left_menu", 1}});
  auto& s = slider();
  // Counts how often a controller appears among the subviews and among the children. Both must be
  // 1, since a leftover in either list would be a duplicate.
  auto count = [&](const ui::ViewControllerPtr& c) {
    long views = std::count(content().subviews().begin(), content().subviews().end(), c->view());
    long children = std::count(s.childViewControllers().begin(), s.childViewControllers().end(), c);
    return std::pair{views, children};
  };
  s.showContentControllerWithModel("ViewController");
  s.showContentControllerWithModel("ViewController");
  EXPECT_EQ(count(main), (std::pair{1L, 1L}));
  EXPECT_EQ(main->view()->frame(), content().bounds());

  // A new content controller replaces the old one.
  auto other = std::make_shared<ui::ViewController>();
  // Setting MainVC does not swap anything by itself here: the call that follows installs the new
  // controller and takes the old one out of both lists.
  s.MainVC = other;
  s.showContentControllerWithModel({});
  EXPECT_EQ(count(other), (std::pair{1L, 1L}));
  EXPECT_EQ(main->parentViewController(), nullptr);
  EXPECT_EQ(main->view()->superview(), nullptr);
  // The drawer's controller and the new content, with nothing left over.
  EXPECT_EQ(s.childViewControllers().size(), 2u);
}

TEST_F(Slider, OrientationTable) {
  launch({});
  auto& s = slider();
  struct Case {
    long code;
    ui::OrientationMask mask;
    ui::InterfaceOrientation preferred;
  };
  using O = ui::InterfaceOrientation;
  // Code 0 allows the four orientations, 2+4+8+16 = 30, and codes 1 to 3 allow one each. Unknown
  // codes, negative ones included, fall back to 26, which is 30 without upside down, and name no
  // preferred orientation.
  for (const Case& c : {Case{0, 30, O::Portrait}, Case{1, 2, O::Portrait}, Case{2, 8, O::LandscapeRight},
                        Case{3, 16, O::LandscapeLeft}, Case{9, 26, O::Unknown}, Case{-1, 26, O::Unknown}}) {
    SCOPED_TRACE(c.code);
    s.setScreenOrientation(c.code);
    // The change is queued, so the loop has to run before the new values can be read.
    tc.loop().runUntilIdle();
    EXPECT_EQ(s.orientation, c.code);
    EXPECT_EQ(s.supportedInterfaceOrientations(), c.mask);
    EXPECT_EQ(s.preferredInterfaceOrientationForPresentation(), c.preferred);
    EXPECT_TRUE(s.shouldAutorotate());
    // Forcing an orientation must leave no controller presented on the container.
    EXPECT_EQ(s.presentedViewController(), nullptr);
  }
}

TEST_F(Slider, ForcedOrientationTurnsTheInterfaceFromAnyThread) {
  launch({});
  auto& app = ui::Application::shared();
  ASSERT_EQ(app.statusBarOrientation(), ui::InterfaceOrientation::Portrait);
  std::thread([&] { slider().setScreenOrientation(2); }).join();
  // The thread has finished, yet nothing has changed, because the loop has not run since. That
  // shows the change is handed to the main queue and not made on the calling thread.
  EXPECT_EQ(slider().orientation, 0);  // applies on the main queue
  // Work arriving from another thread is waited for with a condition rather than a fixed advance.
  ASSERT_TRUE(tc.loop().waitUntil([&] { return slider().orientation == 2; }));
  EXPECT_EQ(app.statusBarOrientation(), ui::InterfaceOrientation::LandscapeRight);
  slider().setScreenOrientation(1);
  tc.loop().runUntilIdle();
  EXPECT_EQ(app.statusBarOrientation(), ui::InterfaceOrientation::Portrait);
}

TEST_F(Slider, ExitAnimatesForPointEightSecondsThenEnds) {
  launch({});
  auto& app = ui::Application::shared();
  slider().exitApplication();
  // The final values are there at once: the window is transparent and has moved up by its full
  // height of 667, while the exit itself waits for the animation.
  EXPECT_DOUBLE_EQ(window->alpha(), 0);
  EXPECT_DOUBLE_EQ(window->y(), -667);
  // 0.79 and then 0.81 seconds bracket the 0.8, so an exit that comes early fails as well as one
  // that comes late.
  tc.loop().advance(0.79);
  EXPECT_FALSE(app.exitCode().has_value());
  tc.loop().advance(0.02);
  ASSERT_TRUE(app.exitCode().has_value());
  EXPECT_EQ(*app.exitCode(), 0);
}

TEST_F(Slider, ReadsPresetsAndPageFlagsWhenTheViewLoads) {
  // A second context on top of the fixture's, because the preset file has to be in the bundle from
  // the start.
  qvb::test::TestContext withPresets([](const std::filesystem::path& bundle) {
    Value presets = Value::array({Value{{"url", "http://a.com"}, {"hideNav", "1"}}});
    std::ofstream(bundle / "PreloadSetting.plist") << *qvb::fnd::plistToXml(presets);
  });
  // The status bar state and the configuration must both be set before loadViewIfNeeded, as the
  // container reads them while its view loads.
  ui::Application::shared().setStatusBarHidden(true);
  AppDelegate::shared().setPlistDic(
      {{"is_swipe", "2"}, {"controlHidenNavBar", "1"}, {"controlHidenTabBar", "0"}});
  auto& s = SliderViewController::sharedSliderController();
  s.loadViewIfNeeded();
  ASSERT_TRUE(s.preloadArray.has_value());
  EXPECT_EQ(s.preloadArray->size(), 1u);
  EXPECT_EQ(s.swipeFun, 2);
  // "1" under controlHidenNavBar turns showNavBar on and "0" under controlHidenTabBar turns
  // showTabBar off, so the flags follow the configured value without inverting it.
  EXPECT_TRUE(s.showNavBar);
  EXPECT_FALSE(s.showTabBar);
  EXPECT_TRUE(s.sBarHidden);
  EXPECT_TRUE(s.currentSBarHidden);
  // The third value is the bottom edge: a negative inset gives 34 points of the safe area back to
  // the content.
  EXPECT_EQ(s.additionalSafeAreaInsets(), (ui::EdgeInsets{0, 0, -34, 0}));
}

TEST_F(Slider, MissingPresetsLeaveNone) {
  launch({});
  // A bundle without the file leaves the optional empty, which differs from a file holding an
  // empty list.
  EXPECT_FALSE(slider().preloadArray.has_value());
  EXPECT_EQ(slider().swipeFun, 0);
}

TEST(RootNavigationContoller, HidesItsBarWhenLoaded) {
  qvb::test::TestContext tc;
  auto nav = std::make_shared<qvb::RootNavigationContoller>(std::make_shared<ui::ViewController>());
  // The bar is still visible after construction, so hiding it belongs to loading the view and
  // takes effect no earlier.
  EXPECT_FALSE(nav->isNavigationBarHidden());
  nav->loadViewIfNeeded();
  EXPECT_TRUE(nav->isNavigationBarHidden());
}

}  // namespace
