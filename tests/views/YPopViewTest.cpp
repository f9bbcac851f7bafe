// The share panel: its frames as tables, one tap one choice, a drag that
// cancels a tap, groups, and closing without a choice.

#include <gtest/gtest.h>

#include "support/BundleFiles.h"
#include "support/TestContext.h"
#include "ui/Window.h"
#include "views/YPopView.h"

namespace qvb::test {
namespace {

std::vector<YItemPtr> itemsOf(int n) {
  std::vector<YItemPtr> items;
  for (int i = 0; i < n; ++i) items.push_back(YItem::initWithTitle("t" + std::to_string(i), "icon"));
  return items;
}

// The grid's frames come from products such as 0.16 * 667, so they are compared with a tolerance
// instead of bit for bit.
void expectNear(const ui::Rect& a, const ui::Rect& b) {
  EXPECT_NEAR(a.origin.x, b.origin.x, 1e-9);
  EXPECT_NEAR(a.origin.y, b.origin.y, 1e-9);
  EXPECT_NEAR(a.size.width, b.size.width, 1e-9);
  EXPECT_NEAR(a.size.height, b.size.height, 1e-9);
}

// The choice callback captures `this`, so a Panel must not be moved or copied. `chosen` is
// declared before `pop` and so outlives this reference to the view.
struct Panel {
  TestContext tc;
  std::shared_ptr<ui::Window> window = std::make_shared<ui::Window>();
  std::vector<std::string> chosen;
  std::shared_ptr<YPopView> pop;

  explicit Panel(std::vector<YItemPtr> items) {
    window->makeKeyAndVisible();
    pop = YPopView::showToView(window.get(), std::move(items),
                               [this](const YItemPtr& item) { chosen.push_back(item->title); });
  }
  bool onScreen() const { return pop->superview() != nullptr; }
};

TEST(YPopView, GridAndBarFramesFollowTheItemCount) {
  // The default phone: 375 x 667, portrait; the bar is 50 points high.
  struct Case {
    int items;
    ui::Rect grid;
    ui::Rect lastButton;
  };
  const double h = 667;
  // The grid has four columns of 375 / 4 = 93.75 and rows of 0.16 * 667 = 106.72, and it sits on
  // the bar, whose top is at 617. One row starts at 510.28 and two at 403.56. The fifth item opens
  // the second row at x 0; the eighth ends it at 281.25. With none or more than eight the grid
  // stays empty, but the bar and the dark view are still there.
  for (const Case& c : {Case{4, {0, h - 50 - 0.16 * h, 375, 0.16 * h}, {281.25, 0, 93.75, 0.16 * h}},
                        Case{5, {0, h - 50 - 0.32 * h, 375, 0.32 * h}, {0, 0.16 * h, 93.75, 0.16 * h}},
                        Case{8, {0, h - 50 - 0.32 * h, 375, 0.32 * h}, {281.25, 0.16 * h, 93.75, 0.16 * h}},
                        Case{9, {0, 0, 0, 0}, {}}, Case{0, {0, 0, 0, 0}, {}}}) {
    SCOPED_TRACE(c.items);
    Panel p(itemsOf(c.items));
    expectNear(p.pop->centerView().frame(), c.grid);
    EXPECT_EQ(p.pop->bottomBar().frame(), (ui::Rect{0, h - 50, 375, 50}));
    EXPECT_EQ(p.pop->closeBtn().currentTitle(), "取消");
    ASSERT_TRUE(p.pop->blackView());
    EXPECT_EQ(p.pop->blackView()->superview(), p.window.get());
    if (c.items >= 1 && c.items <= 8) {
      // Checked before back() is called, which needs at least one button.
      ASSERT_EQ(p.pop->homeBtns().size(), static_cast<std::size_t>(c.items));
      expectNear(p.pop->homeBtns().back()->frame(), c.lastButton);
    } else {
      EXPECT_TRUE(p.pop->homeBtns().empty());
    }
  }
}

TEST(YPopView, NoHostShowsNothing) {
  TestContext tc;
  // Without a host there is no view at all, and the callback must not run.
  EXPECT_FALSE(YPopView::showToView(nullptr, itemsOf(3), [](const YItemPtr&) { FAIL(); }));
}

TEST(YPopView, OneTapChoosesOnceAndThePanelCloses) {
  Panel p(itemsOf(3));
  p.pop->homeBtns()[1]->tap();
  // The panel is still closing, so neither the same button nor another may add a choice.
  p.pop->homeBtns()[1]->tap();
  p.pop->homeBtns()[2]->tap();
  EXPECT_EQ(p.chosen, std::vector<std::string>{"t1"});
  // Past the closing time, both the panel and the dark view behind it are off the window.
  p.tc.loop().advance(0.4);
  EXPECT_FALSE(p.onScreen());
  EXPECT_FALSE(p.pop->blackView()->superview());
}

TEST(YPopView, ADragInsideAButtonCancelsThatTapOnly) {
  Panel p(itemsOf(3));
  auto& button = *p.pop->homeBtns()[0];
  button.touchDown();
  button.sendActions(ui::ControlEvent::TouchDragInside);
  button.touchUpInside();
  EXPECT_TRUE(p.chosen.empty());
  // The drag spoiled only the touch it belonged to. No choice was made, so the panel is still open
  // and a fresh touch on the same button counts.
  button.tap();
  EXPECT_EQ(p.chosen, std::vector<std::string>{"t0"});
}

TEST(YPopView, CancelAndTouchesOutsideTheGridCloseWithoutAChoice) {
  {
    Panel p(itemsOf(2));
    p.pop->closeBtn().tap();
    p.tc.loop().advance(1);
    EXPECT_FALSE(p.onScreen());
    EXPECT_TRUE(p.chosen.empty());
  }
  {
    Panel p(itemsOf(2));
    // With two items the grid covers y 510.28 to 617, so 600 is inside it and 10 is far above.
    p.pop->touchesBegan({10, 600});  // inside the grid: nothing
    p.tc.loop().advance(1);
    EXPECT_TRUE(p.onScreen());
    p.pop->touchesBegan({10, 10});
    p.tc.loop().advance(1);
    EXPECT_FALSE(p.onScreen());
    EXPECT_TRUE(p.chosen.empty());
  }
}

TEST(YPopView, AGroupOpensItsPageAndItsItemsAreChosenThere) {
  auto group = std::make_shared<YGroup>("more", "icon");
  group->items = itemsOf(2);
  Panel p({YItem::initWithTitle("a", "icon"), group});
  p.pop->homeBtns()[1]->tap();
  // Tapping a group reports the group itself, but unlike a plain item it does not use up the
  // choice: the grid scrolls one page of 375 to the right, the close button fades out, and the
  // items there can be tapped.
  EXPECT_EQ(p.chosen, std::vector<std::string>{"more"});
  EXPECT_EQ(p.pop->centerView().contentOffset().x, 375);
  EXPECT_EQ(p.pop->closeBtn().alpha(), 0);
  ASSERT_EQ(p.pop->moreBtns().size(), 2u);
  // The second button of the second page: one page plus one column.
  EXPECT_EQ(p.pop->moreBtns()[1]->frame().origin.x, 375 + 93.75);
  p.pop->moreBtns()[1]->tap();
  EXPECT_EQ(p.chosen, (std::vector<std::string>{"more", "t1"}));
}

}  // namespace
}  // namespace qvb::test
