#include <gtest/gtest.h>

#include <memory>

#include "ui/LayoutConstraint.h"
#include "ui/View.h"

namespace qvb::ui {
namespace {

// A bar and a page below it, laid out from the bar's height.
class BarAndPage : public View {
 public:
  BarAndPage() : View(Rect{0, 0, 375, 667}) {
    addSubview(bar);
    addSubview(page);
  }
  void layoutSubviews() override {
    bar->setFrame({0, 0, width(), barHeight.constant()});
    page->setFrame({0, barHeight.constant(), width(), height() - barHeight.constant()});
  }
  LayoutConstraint barHeight{64};
  std::shared_ptr<View> bar = std::make_shared<View>();
  std::shared_ptr<View> page = std::make_shared<View>();
};

// A change of any of the constraint's values lays the view out at the next
// layoutIfNeeded(); an unchanged value, or no view, marks nothing.
TEST(LayoutConstraint, AChangeMarksItsViewSoTheNextLayoutMovesTheFrames) {
  auto view = std::make_shared<BarAndPage>();
  view->barHeight.setView(view);
  view->layoutIfNeeded();
  ASSERT_EQ(view->page->frame(), (Rect{0, 64, 375, 603}));

  view->barHeight.setConstant(20);
  EXPECT_TRUE(view->needsLayout());
  view->layoutIfNeeded();
  EXPECT_EQ(view->bar->frame(), (Rect{0, 0, 375, 20}));
  EXPECT_EQ(view->page->frame(), (Rect{0, 20, 375, 647}));

  view->barHeight.setConstant(20);
  EXPECT_FALSE(view->needsLayout());
  for (auto change :
       {+[](LayoutConstraint& c) { c.setActive(false); }, +[](LayoutConstraint& c) { c.setMultiplier(2); }}) {
    change(view->barHeight);
    EXPECT_TRUE(view->needsLayout());
    view->layoutIfNeeded();
  }

  LayoutConstraint unbound(5);
  unbound.setConstant(6);  // no view: nothing to mark, nothing to crash
  EXPECT_EQ(unbound.constant(), 6);
}

}  // namespace
}  // namespace qvb::ui
