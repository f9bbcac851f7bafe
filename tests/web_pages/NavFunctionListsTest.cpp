// The navigation buttons bound to "12": each opens its side's list of page
// functions from under the bar over a dimming layer that counts the open
// lists; a row runs its function or its script.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "shell/SliderViewController.h"
#include "support/LogCapture.h"
#include "ui/Application.h"
#include "ui/TableView.h"
#include "ui/TapGestureRecognizer.h"
#include "ui/Window.h"
#include "web_pages/PageFixture.h"

namespace qvb::test {
namespace {

// The left list holds a plain function, 7, and a script row whose number is the string "11abc".
// The right list gives 11 as a number, so both forms of FunctionNum are covered. Only the left
// side sets colours.
Value listsConfig() {
  return Value{
      {"is_nav_menu", "1"},
      {"NavBarAlpha", "1"},
      {"NavBarLeftBtnFunction", "12"},
      {"NavBarRightBtnFunction", "12"},
      {"LeftNavBarFunList",
       Value{{"LeftNavBarFunArray", Value::array({Value{{"FunctionName", "Reload"}, {"FunctionNum", "7"}},
                                                  Value{{"FunctionName", "<b>Run</b>"},
                                                        {"FunctionNum", "11abc"},
                                                        {"JSString", "ran('left')"}}})},
             {"leftLineColor", "#00FF00"},
             {"LeftTextColor", "#FF0000"},
             {"LeftListBGColor", "#0000FF"}}},
      {"RightNavBarFunList", Value{{"RightNavBarFunArray", Value::array({Value{{"FunctionName", "Script"},
                                                                               {"FunctionNum", 11},
                                                                               {"JSString", "ran(1)"}}})}}}};
}

struct Lists {
  explicit Lists(Value config = listsConfig()) : page(std::move(config)) {
    // The order matters: the controller loads with its address, goes into a visible window, and
    // only then is the web view fetched and a page load simulated, with showNavBar already set.
    vc = page.load([](ViewController& v) { v.setBeginUrl("http://127.0.0.1/page"); });
    window = std::make_shared<ui::Window>();
    window->setRootViewController(vc);
    window->makeKeyAndVisible();
    web = pageWebView(*vc);
    // The bar stays on pages without a preset.
    SliderViewController::sharedSliderController().showNavBar = true;
    web->simulateLoad("http://127.0.0.1/page");
    page.loop().advance(1);
    // Setting up may animate as well. Clearing the records leaves only the animations of the lists
    // for a test to count.
    page.ctx().ui().clearAnimationRecords();
  }
  ui::Button& left() { return *vc->leftButton(); }
  ui::Button& right() { return *vc->rightBtn(); }
  // How many open lists the dimming layer counts, or -1 when it is out.
  int dimming() const {
    // The layer may still exist after it was taken off the view, so having a superview decides
    // whether it is out. Its tag holds the count.
    const ui::ViewPtr& layer = vc->navBarFunCBGView;
    return layer && layer->superview() ? layer->tag() : -1;
  }
  // Slightly longer than the 0.5 second slide, so the work done at its end, such as lowering the
  // count, has run.
  void settle() { page.loop().advance(0.6); }

  Page page;
  std::shared_ptr<ViewController> vc;
  std::shared_ptr<ui::Window> window;
  std::shared_ptr<web::HeadlessWebView> web;
};

TEST(NavFunctionLists, TheLeftButtonOpensThenClosesItsListOverTheDimming) {
  Lists l;
  l.left().tap();
  ASSERT_TRUE(l.vc->leftNavBarTable);
  const ui::TableView& list = *l.vc->leftNavBarTable;
  EXPECT_TRUE(l.left().isSelected());
  // The view is 375 by 667. The list starts at 64 and leaves 88 free at the bottom, so its height
  // is 667 - 88 - 64 = 515.
  EXPECT_EQ(list.frame(), (ui::Rect{0, 64, 100, 667 - 88 - 64}));
  EXPECT_EQ(l.dimming(), 1);
  EXPECT_EQ(l.vc->navBarFunCBGView->alpha(), 0.3);
  EXPECT_EQ(l.vc->navBarFunCBGView->frame(), (ui::Rect{0, 0, 375, 667}));
  // Under the bar, so it slides out from behind it.
  const auto& views = l.vc->view()->subviews();
  // Later subviews are drawn in front, so a rising index from dimming to list to bar is the
  // stacking order from back to front.
  auto at = [&](const ui::View* v) {
    for (std::size_t i = 0; i < views.size(); ++i)
      if (views[i].get() == v) return static_cast<int>(i);
    return -1;
  };
  EXPECT_LT(at(l.vc->navBarFunCBGView.get()), at(&list));
  EXPECT_LT(at(&list), at(l.vc->navView().get()));
  ASSERT_EQ(list.numberOfRowsInSection(0), 2);
  auto cell = list.cellForRowAtIndexPath({0, 1});
  ASSERT_TRUE(cell);
  // The name is shown literally: markup in the config is text, not formatting.
  EXPECT_EQ(cell->textLabel().text(), "<b>Run</b>");
  EXPECT_EQ(cell->textLabel().textColor(), ui::Color::rgb255(255, 0, 0));
  EXPECT_EQ(cell->backgroundColor(), ui::Color::rgb255(0, 0, 255));

  l.left().tap();
  EXPECT_FALSE(l.left().isSelected());
  // The frame already has its final value when the animation starts, while the dimming keeps its
  // count of 1 until the slide is over.
  EXPECT_EQ(list.frame(), (ui::Rect{0, -1, 100, 0}));
  EXPECT_EQ(l.dimming(), 1);
  l.settle();
  EXPECT_EQ(l.dimming(), -1);
  std::vector<double> durations;
  for (const auto& r : l.page.ctx().ui().animationRecords()) durations.push_back(r.duration);
  // One slide for opening and one for closing, with no extra animation from the dimming.
  EXPECT_EQ(durations, (std::vector<double>{0.5, 0.5}));
}

TEST(NavFunctionLists, OneButtonClosesTheOtherSidesList) {
  Lists l;
  l.right().tap();
  l.settle();
  ASSERT_TRUE(l.vc->rightNavBarTable);
  // The right list hugs the other edge: 375 - 100 = 275.
  EXPECT_EQ(l.vc->rightNavBarTable->frame(), (ui::Rect{275, 64, 100, 515}));
  EXPECT_EQ(l.dimming(), 1);
  l.left().tap();
  EXPECT_FALSE(l.right().isSelected());
  EXPECT_TRUE(l.left().isSelected());
  EXPECT_EQ(l.vc->rightNavBarTable->frame(), (ui::Rect{275, 64, 100, 0}));
  // For a moment both lists count: the right one until its closing slide ends, the left one from
  // the tap on. After settling only the left is left, and the layer must stay at 0.3 instead of
  // going out with the first list.
  EXPECT_EQ(l.dimming(), 2);
  l.settle();
  EXPECT_EQ(l.dimming(), 1);
  EXPECT_EQ(l.vc->navBarFunCBGView->alpha(), 0.3);
  // Tapping the dimming closes the left list too.
  auto tap =
      std::dynamic_pointer_cast<ui::TapGestureRecognizer>(l.vc->navBarFunCBGView->gestureRecognizers().at(0));
  ASSERT_TRUE(tap);
  // The point lies beside the left list, which covers x from 0 to 100, and below its lower edge at
  // 579, so it is the dimming that is hit.
  EXPECT_TRUE(tap->testTap({200, 600}));
  EXPECT_FALSE(l.left().isSelected());
  l.settle();
  EXPECT_EQ(l.dimming(), -1);
}

TEST(NavFunctionLists, ARowRunsItsFunctionOrItsScript) {
  {
    Lists l;
    l.left().tap();
    l.vc->leftNavBarTable->testSelectRow({0, 0});
    // Closed first, then the page reloads.
    EXPECT_FALSE(l.left().isSelected());
    EXPECT_EQ(l.web->reloadCount(), 1);
  }
  {
    // Digits 11 then other characters count as 11: the script, no function.
    Lists l;
    l.left().tap();
    // Started after the list was opened, so the capture holds only what choosing the row logs.
    LogCapture log(LogCapture::Log);
    l.vc->leftNavBarTable->testSelectRow({0, 1});
    EXPECT_EQ(l.web->evaluatedScripts().back(), "ran('left')");
    EXPECT_EQ(l.web->reloadCount(), 0);
    EXPECT_FALSE(log.contains("page function"));
  }
  {
    // The right list runs the row, then closes.
    Lists l;
    l.right().tap();
    l.vc->rightNavBarTable->testSelectRow({0, 0});
    EXPECT_EQ(l.web->evaluatedScripts().back(), "ran(1)");
    EXPECT_FALSE(l.right().isSelected());
  }
}

TEST(NavFunctionLists, WithoutRowsTheListStillOpensAndCloses) {
  Value config = listsConfig();
  config.erase("LeftNavBarFunList");
  Lists l(config);
  l.left().tap();
  EXPECT_EQ(l.vc->leftNavBarTable->numberOfRowsInSection(0), 0);
  // The height comes from the space on the page and not from the number of rows, so an empty list
  // is as tall as a full one.
  EXPECT_EQ(l.vc->leftNavBarTable->frame().height(), 515);
  l.left().tap();
  l.settle();
  EXPECT_EQ(l.vc->leftNavBarTable->frame().height(), 0);
  EXPECT_EQ(l.dimming(), -1);
}

TEST(NavFunctionLists, ALoadStartOrLeavingThePageClosesTheList) {
  Lists l;
  l.left().tap();
  ASSERT_TRUE(l.left().isSelected());
  l.web->simulateLoad("http://127.0.0.1/next");
  EXPECT_FALSE(l.left().isSelected());
  // The right list opens before the left one has finished closing. The single settle at the end
  // must bring the count from both back to nothing, or the dimming would stay over the page.
  l.right().tap();
  l.vc->viewWillDisappear(false);
  EXPECT_FALSE(l.right().isSelected());
  l.settle();
  EXPECT_EQ(l.dimming(), -1);
}

TEST(NavFunctionLists, BesideTheNotchTheListMovesIn) {
  Lists l;
  // Set before the first tap, because the list takes its place from the orientation at the time it
  // opens. On the left that moves it in by 44.
  ui::Application::shared().setStatusBarOrientation(ui::InterfaceOrientation::LandscapeRight);
  l.left().tap();
  EXPECT_EQ(l.vc->leftNavBarTable->frame().x(), 44);
  l.right().tap();
  l.settle();
  // Landscape-right puts the notch on the left: the right list stays at the edge.
  EXPECT_EQ(l.vc->rightNavBarTable->frame().maxX(), 667);
}

}  // namespace
}  // namespace qvb::test
