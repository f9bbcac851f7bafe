// The carousel: pages by the run loop's clock, round from the last to the
// first, a drag holding the count, the nearest page on release, dots.

#include <gtest/gtest.h>

#include "support/TestContext.h"
#include "ui/CycleScrollView.h"

namespace qvb::ui {
namespace {

TEST(CycleScrollView, ScrollsToTheNextPageEachIntervalAndRoundAgain) {
  test::TestContext t;
  auto carousel = std::make_shared<CycleScrollView>();
  carousel->setFrame({0, 0, 300, 100});
  carousel->setImageURLStringsGroup({"", "", ""});
  EXPECT_FALSE(carousel->pageControlHidden());
  EXPECT_EQ(carousel->mainView()->contentSize(), (Size{900, 100}));
  EXPECT_EQ(carousel->imageViews()[2]->frame(), (Rect{600, 0, 300, 100}));

  std::vector<std::size_t> pages;
  for (int i = 0; i < 4; ++i) {
    t.loop().advance(1.9);
    EXPECT_EQ(carousel->currentIndex(), pages.empty() ? 0u : pages.back());
    t.loop().advance(0.1);
    pages.push_back(carousel->currentIndex());
  }
  EXPECT_EQ(pages, (std::vector<std::size_t>{1, 2, 0, 1}));
  EXPECT_EQ(carousel->mainView()->contentOffset().x, 300);

  // A drag holds the count; lifting shows the nearest page, round past the end.
  carousel->testDragBegan();
  t.loop().advance(10);
  EXPECT_EQ(carousel->currentIndex(), 1u);
  carousel->testDragEnded(640);
  EXPECT_EQ(carousel->currentIndex(), 2u);
  t.loop().advance(1.5);
  EXPECT_EQ(carousel->currentIndex(), 2u);
  carousel->testDragBegan();
  carousel->testDragEnded(800);
  EXPECT_EQ(carousel->currentIndex(), 0u);
  carousel->testDragBegan();
  carousel->testDragEnded(-200);
  EXPECT_EQ(carousel->currentIndex(), 2u);

  carousel->setAutoScroll(false);
  t.loop().advance(10);
  EXPECT_EQ(carousel->currentIndex(), 2u);
}

TEST(CycleScrollView, OnePictureNeitherScrollsNorShowsDotsAndAGoneCarouselStops) {
  test::TestContext t;
  auto carousel = std::make_shared<CycleScrollView>();
  carousel->setFrame({0, 0, 300, 100});
  carousel->setImageURLStringsGroup({""});
  EXPECT_TRUE(carousel->pageControlHidden());
  t.loop().advance(10);
  EXPECT_EQ(carousel->currentIndex(), 0u);

  carousel->setImageURLStringsGroup({"", ""});
  carousel->setAutoScrollTimeInterval(5);
  t.loop().advance(5);
  EXPECT_EQ(carousel->currentIndex(), 1u);
  carousel.reset();
  t.loop().advance(20);  // nothing runs against the carousel gone
}

}  // namespace
}  // namespace qvb::ui
