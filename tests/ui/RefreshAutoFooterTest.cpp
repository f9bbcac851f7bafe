/*
 * Tests a footer under a scroll view's content that starts a load when the end comes into view, on
 * a pull-up or on a tap. The fixture plays the scroll view's part: it changes the offset or the
 * content size, then calls the matching method of the footer. A load under way blocks further ones
 * until it is ended.
 */
#include <gtest/gtest.h>

#include <memory>

#include "UiFixture.h"
#include "ui/RefreshAutoFooter.h"

namespace qvb::ui::test {
namespace {

class RefreshAutoFooterTest : public UiTest {
 protected:
  RefreshAutoFooterTest() {
    footer = RefreshAutoFooter::footerWithRefreshingTarget([this] { ++loads; });
    scroll->setContentSize({320, 1000});
    footer->attachTo(*scroll);
  }
  void scrollTo(double y) {
    // The offset must be set first, as the footer's method takes no argument and has to read it
    // from the scroll view.
    scroll->setContentOffset({0, y});
    footer->scrollViewContentOffsetDidChange();
  }

  std::shared_ptr<ScrollView> scroll = std::make_shared<ScrollView>(Rect(0, 0, 320, 480));
  std::shared_ptr<RefreshAutoFooter> footer;
  int loads = 0;
};

TEST_F(RefreshAutoFooterTest, SitsBelowTheContentAndBeginsWhenWhollyInViewAtTheEnd) {
  EXPECT_EQ(footer->frame(), Rect(0, 1000, 320, 44));
  // The footer's height becomes bottom inset, which makes the last offset 1000 + 44 - 480 = 564,
  // just where the footer is wholly in view.
  EXPECT_EQ(scroll->contentInset().bottom, 44);
  EXPECT_EQ(scroll->maximumContentOffset().y, 564);
  EXPECT_EQ(footer->stateLabel()->text(), "点击或者上拉刷新");
  EXPECT_EQ(footer->stateLabel()->font(), Font::systemFont(14));
  scrollTo(500);  // partly in view
  EXPECT_EQ(loads, 0);
  scrollTo(564);
  EXPECT_EQ(loads, 1);
  EXPECT_EQ(footer->stateLabel()->text(), "加载中 ...");
  EXPECT_TRUE(traces.contains("refresh footer 加载中 ..."));
  // Not again while loading, nor moving back up into view.
  scrollTo(400);
  scrollTo(564);
  footer->tap();
  EXPECT_EQ(loads, 1);
  footer->endRefreshing();
  // At 560 the view ends at 1040, short of the footer's end at 1044, so no new load begins.
  scrollTo(560);
  EXPECT_EQ(loads, 1);
  // The content grew: the footer follows it.
  scroll->setContentSize({320, 2000});
  footer->contentSizeDidChange();
  EXPECT_EQ(footer->frame().minY(), 2000);
  scrollTo(1564);
  EXPECT_EQ(loads, 2);
}

TEST_F(RefreshAutoFooterTest, NoMoreDataHoldsUntilEndedOrReset) {
  footer->endRefreshingWithNoMoreData();
  EXPECT_EQ(footer->stateLabel()->text(), "没有更多");
  EXPECT_TRUE(traces.contains("refresh footer 没有更多"));
  scrollTo(564);
  footer->tap();
  // Scrolling, tapping and a direct call are all refused in this state.
  footer->beginRefreshing();
  EXPECT_EQ(loads, 0);
  footer->endRefreshing();
  EXPECT_EQ(footer->state(), RefreshAutoFooter::State::Idle);
  footer->tap();
  EXPECT_EQ(loads, 1);
}

TEST_F(RefreshAutoFooterTest, ShortContentBeginsOnAPullUpOrATap) {
  scroll->setContentSize({320, 200});
  footer->contentSizeDidChange();
  scrollTo(30);
  // With only 200 points of content the footer is in view from the start, so the move alone must
  // not load; letting go decides.
  EXPECT_EQ(loads, 0);
  footer->scrollViewDidEndDragging();
  EXPECT_EQ(loads, 1);
  footer->endRefreshing();
  // A pull down (the header's) is no pull up.
  scrollTo(-60);
  footer->scrollViewDidEndDragging();
  EXPECT_EQ(loads, 1);
  footer->tap();
  EXPECT_EQ(loads, 2);
}

}  // namespace
}  // namespace qvb::ui::test
