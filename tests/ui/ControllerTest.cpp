/*
 * Checks which appearance callbacks controllers get, in what order and when, as they are shown in
 * a window, presented, nested as children, pushed on a navigation stack or switched by tabs.
 * Recorder controllers write their callbacks into the fixture's one journal, so the order between
 * controllers shows as well as the order within one. Animated changes run their first callbacks at
 * once and the rest when the test moves the loop's clock on. The traces are a second record, and
 * the last test follows orientation instead.
 */
#include <gtest/gtest.h>

#include "UiFixture.h"
#include "ui/Application.h"
#include "ui/NavigationController.h"
#include "ui/TabBarController.h"
#include "ui/Window.h"

namespace qvb::ui::test {
namespace {

// Records its callbacks into a shared journal.
class Recorder : public ViewController {
 public:
  // The log is held by reference and shared between recorders, so it must outlive them; the
  // fixture's journal does, as the tests make their controllers in the test body.
  Recorder(std::string name, std::vector<std::string>& log) : name_(std::move(name)), log_(log) {}
  // The traces name controllers by this, as in "window key root=Root".
  std::string className() const override { return name_; }
  void viewDidLoad() override { log_.push_back(name_ + ".load"); }
  // A trailing star in the journal marks an animated change.
  void viewWillAppear(bool a) override { log_.push_back(name_ + ".willAppear" + (a ? "*" : "")); }
  void viewDidAppear(bool a) override { log_.push_back(name_ + ".didAppear" + (a ? "*" : "")); }
  void viewWillDisappear(bool a) override { log_.push_back(name_ + ".willDisappear" + (a ? "*" : "")); }
  void viewDidDisappear(bool a) override { log_.push_back(name_ + ".didDisappear" + (a ? "*" : "")); }

 private:
  std::string name_;
  std::vector<std::string>& log_;
};

using Journal = std::vector<std::string>;

class ControllerTest : public UiTest {
 protected:
  std::shared_ptr<Recorder> make(const char* name) { return std::make_shared<Recorder>(name, journal); }
  // Clear the journal after this call where a test is about what comes later: installing the root
  // loads it and showing the window makes it appear.
  std::shared_ptr<Window> showRoot(ViewControllerPtr root) {
    auto w = std::make_shared<Window>();
    w->setRootViewController(std::move(root));
    w->makeKeyAndVisible();
    return w;
  }
  Journal journal;
};

TEST_F(ControllerTest, RootLoadsWhenInstalledAndAppearsWhenTheWindowShows) {
  auto root = make("Root");
  auto w = std::make_shared<Window>();
  w->setRootViewController(root);
  EXPECT_EQ(journal, Journal{"Root.load"});
  // The view already has the window's size here, before the window is shown.
  EXPECT_EQ(root->view()->frame(), Rect(0, 0, 375, 667));
  w->makeKeyAndVisible();
  EXPECT_EQ(journal, (Journal{"Root.load", "Root.willAppear", "Root.didAppear"}));
  EXPECT_EQ(traces.lines(), Journal{"window key root=Root"});
  EXPECT_EQ(ctx->application().keyWindow(), w);
  EXPECT_TRUE(w->isKeyWindow());
}

TEST_F(ControllerTest, AnimatedFullScreenPresentationCompletesAfterItsDuration) {
  auto root = make("Root");
  auto w = showRoot(root);
  journal.clear();
  traces.clear();
  auto sheet = make("Sheet");
  sheet->setModalPresentationStyle(ModalPresentationStyle::FullScreen);
  bool done = false;
  root->presentViewController(sheet, true, [&] { done = true; });
  // The load and both "will" callbacks happen inside the call, and the links between the two
  // controllers are set by then too. The "did" callbacks wait for the animation.
  EXPECT_EQ(journal, (Journal{"Sheet.load", "Root.willDisappear*", "Sheet.willAppear*"}));
  EXPECT_EQ(root->presentedViewController(), sheet);
  EXPECT_EQ(sheet->presentingViewController(), root);
  // Stops short of the end on purpose: still running at 0.3 and finished at 0.4.
  loop.advance(0.3);
  EXPECT_FALSE(done);
  loop.advance(0.1);
  EXPECT_TRUE(done);
  EXPECT_EQ(journal, (Journal{"Sheet.load", "Root.willDisappear*", "Sheet.willAppear*", "Root.didDisappear*",
                              "Sheet.didAppear*"}));
  EXPECT_EQ(root->view()->window(), nullptr);  // covered: off the window
  journal.clear();
  // Called on the presented controller itself, which takes it off its presenter. Without animation
  // all four callbacks arrive before the call returns, so the loop need not move.
  sheet->dismissViewControllerAnimated(false);
  EXPECT_EQ(journal,
            (Journal{"Sheet.willDisappear", "Root.willAppear", "Sheet.didDisappear", "Root.didAppear"}));
  EXPECT_EQ(root->presentedViewController(), nullptr);
  EXPECT_EQ(root->view()->window(), w.get());
  EXPECT_EQ(sheet->view()->window(), nullptr);
  EXPECT_EQ(traces.lines(), (Journal{"present Sheet animated=1", "dismiss Sheet animated=0"}));
}

TEST_F(ControllerTest, PresentingIsRefusedWhenItCannotShow) {
  auto root = make("Root");
  auto offscreen = make("Offscreen");
  bool called = false;
  // This controller is in no window, so nothing is presented. The completion is dropped as well,
  // so code that waits for it would not go on.
  offscreen->presentViewController(make("A"), false, [&] { called = true; });
  EXPECT_FALSE(called);
  EXPECT_EQ(offscreen->presentedViewController(), nullptr);

  auto w = showRoot(root);
  auto first = make("First");
  root->presentViewController(first, false);
  // A controller presents one other at a time; the second request leaves the first in place and
  // its completion does not run.
  root->presentViewController(make("Second"), false, [&] { called = true; });
  EXPECT_FALSE(called);
  EXPECT_EQ(root->presentedViewController(), first);
  // Dismissing with nothing presented is a no-op.
  first->dismissViewControllerAnimated(false);
  first->dismissViewControllerAnimated(false, [&] { called = true; });
  EXPECT_FALSE(called);
}

TEST_F(ControllerTest, PageSheetLeavesThePresenterOnScreen) {
  auto root = make("Root");
  auto w = showRoot(root);
  journal.clear();
  auto sheet = make("Sheet");
  sheet->setModalPresentationStyle(ModalPresentationStyle::Automatic);
  root->presentViewController(sheet, false);
  // The root hears nothing at all, because this style does not take its view off the window.
  EXPECT_EQ(journal, (Journal{"Sheet.load", "Sheet.willAppear", "Sheet.didAppear"}));
  EXPECT_EQ(root->view()->window(), w.get());
}

TEST_F(ControllerTest, DismissingFromThePresenterTakesTheWholeChain) {
  auto root = make("Root");
  auto w = showRoot(root);
  auto a = make("A");
  auto b = make("B");
  a->setModalPresentationStyle(ModalPresentationStyle::FullScreen);
  // Builds the chain root, A, B. A covers the root in full, which is why the root gets appear
  // callbacks once the chain goes.
  root->presentViewController(a, false);
  a->presentViewController(b, false);
  journal.clear();
  root->dismissViewControllerAnimated(true);
  // The links are cut as soon as the dismissal starts, while the animation still has to run.
  EXPECT_EQ(a->presentedViewController(), nullptr);
  EXPECT_EQ(b->presentingViewController(), nullptr);
  loop.advance(0.35);
  // The topmost controller is told first in both phases, and the root comes last. A gets no appear
  // callbacks although B leaves it, since A goes in the same step.
  EXPECT_EQ(journal, (Journal{"B.willDisappear*", "A.willDisappear*", "Root.willAppear*", "B.didDisappear*",
                              "A.didDisappear*", "Root.didAppear*"}));
  // What is left in the window is the root's view; neither dismissed view stays behind.
  EXPECT_EQ(w->subviews().size(), 1u);
}

TEST_F(ControllerTest, ChildViewsAppearWithTheirParent) {
  auto root = make("Root");
  auto child = make("Child");
  // The parent is in no window yet, so linking the child and adding its view cause no appear
  // callbacks; those come when the window shows the root.
  root->addChildViewController(child);
  root->view()->addSubview(child->view());
  child->didMoveToParentViewController(root.get());
  journal.clear();
  auto w = showRoot(root);
  // The parent goes before the child within each phase, and both have had "will" before either
  // gets "did".
  EXPECT_EQ(journal, (Journal{"Root.willAppear", "Child.willAppear", "Root.didAppear", "Child.didAppear"}));
  journal.clear();
  // The view is taken out while the parent is on screen, so the child alone disappears, without
  // animation.
  child->view()->removeFromSuperview();
  child->removeFromParentViewController();
  EXPECT_EQ(journal, (Journal{"Child.willDisappear", "Child.didDisappear"}));
  EXPECT_EQ(child->parentViewController(), nullptr);
}

TEST_F(ControllerTest, NavigationPushAndPop) {
  auto first = make("First");
  auto nav = std::make_shared<NavigationController>(first);
  auto w = showRoot(nav);
  journal.clear();
  traces.clear();
  auto second = make("Second");
  nav->pushViewController(second, true);
  EXPECT_EQ(nav->topViewController(), second);
  EXPECT_EQ(second->navigationController(), nav.get());
  loop.advance(0.35);
  EXPECT_EQ(journal, (Journal{"Second.load", "First.willDisappear*", "Second.willAppear*",
                              "First.didDisappear*", "Second.didAppear*"}));
  // A covered page keeps its place in the stack, but its view is out of the hierarchy.
  EXPECT_EQ(first->view()->superview(), nullptr);

  // Pushing a controller twice changes nothing and is not traced: the list at the end has one
  // push.
  nav->pushViewController(second, false);  // already in the stack
  EXPECT_EQ(nav->viewControllers().size(), 2u);

  journal.clear();
  auto popped = nav->popViewControllerAnimated(false);
  EXPECT_EQ(popped, second);
  // The back link is cleared on the pop, so a popped page no longer finds a navigation controller.
  EXPECT_EQ(second->navigationController(), nullptr);
  EXPECT_EQ(journal,
            (Journal{"Second.willDisappear", "First.willAppear", "Second.didDisappear", "First.didAppear"}));
  // Popping the last page returns null and leaves no trace.
  EXPECT_EQ(nav->popViewControllerAnimated(false), nullptr);  // the root stays
  EXPECT_EQ(traces.lines(), (Journal{"push Second animated=1", "pop Second animated=0"}));
}

TEST_F(ControllerTest, LeftEdgeSwipePopsTheTopPage) {
  auto nav = std::make_shared<NavigationController>(make("A"));
  auto w = showRoot(nav);
  nav->pushViewController(make("B"), false);
  auto& swipe = *nav->interactivePopGestureRecognizer();
  // The touch starts 4 points from the left edge, and testEnd gives the distance moved. Of a
  // 375-point width, 60 is too little to pop and 200 is enough.
  ASSERT_TRUE(swipe.testBegin({4, 300}));
  swipe.testEnd({60, 0});  // too short
  EXPECT_EQ(nav->viewControllers().size(), 2u);
  ASSERT_TRUE(swipe.testBegin({4, 300}));
  swipe.testEnd({200, 0});
  // The swipe pops with animation, so time has to pass before the page count is checked.
  loop.advance(0.35);
  EXPECT_EQ(nav->viewControllers().size(), 1u);
  EXPECT_EQ(traces.lines().back(), "pop B animated=1");
}

TEST_F(ControllerTest, PopToRootRemovesEveryPageAbove) {
  auto nav = std::make_shared<NavigationController>(make("A"));
  auto w = showRoot(nav);
  nav->pushViewController(make("B"), false);
  nav->pushViewController(make("C"), false);
  auto popped = nav->popToRootViewControllerAnimated(false);
  // One call takes off both B and C and returns them.
  ASSERT_EQ(popped.size(), 2u);
  EXPECT_EQ(nav->viewControllers().size(), 1u);
  // The pages that went leave no views behind: the navigation view holds just the root page's
  // view.
  EXPECT_EQ(nav->view()->subviews().size(), 1u);
  EXPECT_EQ(nav->topViewController()->view()->superview(), nav->view().get());
}

TEST_F(ControllerTest, TabSelectionSwapsTheShownChild) {
  auto tabs = std::make_shared<TabBarController>();
  auto a = make("A");
  auto b = make("B");
  tabs->setViewControllers({a, b});
  auto w = showRoot(tabs);
  EXPECT_EQ(tabs->selectedIndex(), 0u);
  // The selected page loads in the first layout pass, not with the tab bar.
  EXPECT_FALSE(a->isViewLoaded());
  // Runs the pending layout pass, which loads and shows the selected page.
  loop.runUntilIdle();
  EXPECT_EQ(journal, (Journal{"A.load", "A.willAppear", "A.didAppear"}));
  EXPECT_FALSE(b->isViewLoaded());
  journal.clear();
  tabs->setSelectedIndex(1);
  // The old page is fully gone before the new one even loads, which differs from a push, where the
  // "will" and "did" callbacks of the two pages alternate.
  EXPECT_EQ(journal, (Journal{"A.willDisappear", "A.didDisappear", "B.load", "B.willAppear", "B.didAppear"}));
  EXPECT_EQ(b->tabBarController(), tabs.get());
  // With two tabs the index 5 is out of range: the selection stays and no trace is added.
  tabs->setSelectedIndex(5);
  EXPECT_EQ(tabs->selectedIndex(), 1u);
  EXPECT_EQ(traces.lines().back(), "tab 1 B");
  // The bar's frame is set by layout, so it is brought up to date before the check. The bar sits
  // at the bottom, at 667 - 49 = 618.
  w->layoutIfNeeded();
  EXPECT_EQ(tabs->tabBar()->frame(), Rect(0, 667 - 49, 375, 49));
}

// Answers orientation questions from plain fields, so a test can change the answer while the
// controller is already on screen.
class Fixed : public ViewController {
 public:
  OrientationMask mask = orientation_mask::All;
  InterfaceOrientation preferred = InterfaceOrientation::Unknown;
  OrientationMask supportedInterfaceOrientations() const override { return mask; }
  InterfaceOrientation preferredInterfaceOrientationForPresentation() const override { return preferred; }
};

TEST_F(ControllerTest, PresentAndDismissMakeTheWindowAskForOrientationsAgain) {
  auto root = std::make_shared<Fixed>();
  auto w = showRoot(root);
  int posted = 0;
  notifications.addObserver(Application::kDidChangeStatusBarOrientationNotification,
                            [&](const fnd::Notification&) { ++posted; });
  // Changing the answers does not turn the window by itself; it acts on them when a present or
  // dismiss makes it ask again.
  root->mask = orientation_mask::LandscapeRight;
  root->preferred = InterfaceOrientation::LandscapeRight;
  auto blank = std::make_shared<ViewController>();
  root->presentViewController(blank, false);
  blank->dismissViewControllerAnimated(false);
  EXPECT_EQ(ctx->application().statusBarOrientation(), InterfaceOrientation::LandscapeRight);
  // Turning swaps the sides, 375 by 667 becoming 667 by 375, for the window and its root view
  // alike.
  EXPECT_EQ(w->frame().size, Size(667, 375));
  EXPECT_EQ(root->view()->frame().size, Size(667, 375));
  // Presenting and dismissing are two occasions to ask, but the orientation changed once, so one
  // notification is posted.
  EXPECT_EQ(posted, 1);
  // With all but upside down allowed, a device held upside down keeps the current one.
  root->mask = orientation_mask::AllButUpsideDown;
  ctx->application().rotateDevice(InterfaceOrientation::PortraitUpsideDown);
  EXPECT_EQ(ctx->application().statusBarOrientation(), InterfaceOrientation::LandscapeRight);
  // Portrait is in the mask, so the device's turn is followed even though the preferred
  // orientation is still landscape.
  ctx->application().rotateDevice(InterfaceOrientation::Portrait);
  EXPECT_EQ(ctx->application().statusBarOrientation(), InterfaceOrientation::Portrait);
}

}  // namespace
}  // namespace qvb::ui::test
