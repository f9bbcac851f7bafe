/*
 * Checks how page dots clamp their values, how a paging scroll view settles after a drag, and how
 * windows are ordered on screen. The dots are checked through the trace lines they write, the
 * scroll view through a delegate that records its calls in order, and the windows through the
 * lists the application returns. The fixture supplies the context and the trace recorder that the
 * tests share.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ui/Application.h"
#include "ui/PageControl.h"
#include "ui/ScrollView.h"
#include "ui/UiFixture.h"
#include "ui/Window.h"

namespace qvb::ui::test {
namespace {

using PageControlTest = UiTest;

TEST_F(PageControlTest, CurrentPageStaysAmongThePagesAndChangesAreTraced) {
  PageControl dots;
  dots.setTraceName("dots");
  dots.setCurrentPage(2);  // no pages yet: stays 0, nothing changed
  dots.setNumberOfPages(3);
  dots.setCurrentPage(2);
  // 7 is clamped to the last page, 2, which is already current, so this call adds no trace line.
  // The -1 that follows is clamped to 0 and does.
  dots.setCurrentPage(7);
  dots.setCurrentPage(-1);
  dots.setCurrentPage(2);
  dots.setNumberOfPages(2);  // the current page follows the count down
  dots.setNumberOfPages(-4);
  EXPECT_EQ(dots.currentPage(), 0);
  EXPECT_EQ(dots.numberOfPages(), 0);
  // Six lines for eight calls: the one made before there were pages and the one clamped to the
  // current page leave none. Lowering the count to 2 moves page 2 to page 1 and writes a single
  // line for both changes.
  EXPECT_EQ(traces.lines(),
            (std::vector<std::string>{"view dots page=0 count=3", "view dots page=2 count=3",
                                      "view dots page=0 count=3", "view dots page=2 count=3",
                                      "view dots page=1 count=2", "view dots page=0 count=0"}));
  dots.setPageIndicatorTintColor(Color::black());
  dots.setCurrentPageIndicatorTintColor(Color::white());
  EXPECT_EQ(dots.pageIndicatorTintColor(), Color::black());
  EXPECT_EQ(dots.currentPageIndicatorTintColor(), Color::white());
  EXPECT_EQ(dots.className(), "UIPageControl");
}

// Records what the scroll view reports, so a test can compare the whole sequence and not just the
// final offset.
struct Pages : ScrollViewDelegate {
  std::vector<double> offsets;
  std::vector<std::string> ends;
  void scrollViewDidScroll(ScrollView& s) override { offsets.push_back(s.contentOffset().x); }
  void scrollViewDidEndDragging(ScrollView&, bool decelerate) override {
    ends.push_back(decelerate ? "glides" : "stops");
  }
  void scrollViewDidEndDecelerating(ScrollView&) override { ends.push_back("rests"); }
};

TEST_F(PageControlTest, APagingScrollViewSettlesOnTheNearestPageWithinItsContent) {
  struct Case {
    const char* name;
    double from, to;
    std::vector<double> offsets;
    std::vector<std::string> ends;
  };
  // Pages are 320 wide in a content of 960, so the resting offsets are 0, 320 and 640. Letting go
  // at 500 is 1.56 pages and settles on 640; 440 is 1.38 pages and returns to 320. A drag that
  // ends exactly on a page has nowhere to glide and reports one offset.
  const Case cases[] = {
      {"a whole page on", 0, 320, {320}, {"stops"}},
      {"past half a page", 320, 500, {500, 640}, {"glides", "rests"}},
      {"short of half a page", 320, 440, {440, 320}, {"glides", "rests"}},
      {"past the last page: bounces back", 640, 700, {700, 640}, {"glides", "rests"}},
      {"before the first page", 0, -50, {-50, 0}, {"glides", "rests"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto s = std::make_shared<ScrollView>(Rect(0, 0, 320, 480));
    s->setContentSize({960, 480});
    s->setPagingEnabled(true);
    auto d = std::make_shared<Pages>();
    s->setDelegate(d);
    s->testDrag({c.from, 0}, {c.to, 0});
    EXPECT_EQ(d->offsets, c.offsets);
    EXPECT_EQ(d->ends, c.ends);
  }
  // Without paging the content stays where it was let go.
  auto s = std::make_shared<ScrollView>(Rect(0, 0, 320, 480));
  s->setContentSize({960, 480});
  s->testDrag({0, 0}, {500, 0});
  EXPECT_EQ(s->contentOffset().x, 500);
}

TEST_F(PageControlTest, WindowsStandFrontToBackByLevelThenKeyThenAge) {
  auto main = std::make_shared<Window>(Rect(0, 0, 375, 667));
  auto alert = std::make_shared<Window>(Rect(0, 0, 375, 667));
  auto bar = std::make_shared<Window>(Rect(0, 0, 375, 20));
  auto other = std::make_shared<Window>(Rect(0, 0, 375, 667));
  alert->setWindowLevel(WindowLevel::Alert);
  bar->setWindowLevel(WindowLevel::StatusBar);
  EXPECT_EQ(main->windowLevel(), WindowLevel::Normal);
  for (const auto& w : {main, alert, bar, other}) w->makeKeyAndVisible();
  // The first window becomes key again, so it has to pass the one that was made key last.
  main->makeKeyAndVisible();
  auto& app = ctx->application();
  // The key window of the normal level does not come before higher levels.
  EXPECT_EQ(app.windowsFrontToBack(), (std::vector<std::shared_ptr<Window>>{alert, bar, main, other}));
  other->makeKeyAndVisible();
  alert->setHidden(true);
  // The hidden window drops out, and the new key window moves ahead of its equal in level.
  EXPECT_EQ(app.windowsFrontToBack(), (std::vector<std::shared_ptr<Window>>{bar, other, main}));
  // The order they first became key is kept apart.
  EXPECT_EQ(app.windows(), (std::vector<std::shared_ptr<Window>>{main, alert, bar, other}));
}

}  // namespace
}  // namespace qvb::ui::test
