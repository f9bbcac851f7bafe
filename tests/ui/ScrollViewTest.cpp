/*
 * Exercises a scroll view's offset, delegate calls, drags, insets, bounces and refresh header. No
 * run loop is involved: the drag drivers have made their delegate calls by the time they return,
 * so the results are read straight away. Recorder keeps the calls in one ordered list, which lets
 * a test compare whole sequences, and notes the offset the delegate sees during each scroll call.
 * The shared 320x480 view over 1000 points of content leaves 520 points to scroll.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ui/ScrollView.h"

namespace qvb::ui::test {
namespace {

struct Recorder : ScrollViewDelegate {
  std::vector<std::string> calls;
  std::vector<double> offsets;
  void scrollViewDidScroll(ScrollView& s) override {
    calls.push_back("scroll");
    offsets.push_back(s.contentOffset().y);
  }
  void scrollViewWillBeginDragging(ScrollView& s) override {
    // Records what the delegate can read inside the callback: the longer text appears only if the
    // dragging flag is set before the call is made.
    calls.push_back(s.isDragging() ? "begin dragging" : "begin");
  }
  void scrollViewDidEndDragging(ScrollView& s, bool decelerate) override {
    calls.push_back(decelerate ? "end 1" : "end 0");
  }
  void scrollViewDidEndDecelerating(ScrollView&) override { calls.push_back("decelerated"); }
};

std::shared_ptr<ScrollView> scroller() {
  auto s = std::make_shared<ScrollView>(Rect(0, 0, 320, 480));
  s->setContentSize({320, 1000});
  return s;
}

TEST(ScrollView, OffsetIsTheBoundsOriginAndReportsOnlyChanges) {
  auto s = scroller();
  auto d = std::make_shared<Recorder>();
  s->setDelegate(d);
  auto child = std::make_shared<View>(Rect(0, 100, 10, 10));
  s->addSubview(child);
  auto screen = std::make_shared<View>(Rect(0, 0, 320, 480));
  screen->addSubview(s);

  // Even an animated change is in place when the setter returns, so offset and bounds can be read
  // at once.
  s->setContentOffset({0, 60}, true);
  EXPECT_EQ(s->contentOffset(), (Point{0, 60}));
  EXPECT_EQ(s->bounds(), Rect(0, 60, 320, 480));
  // Content moves up on screen; the frame stays.
  EXPECT_EQ(s->frame(), Rect(0, 0, 320, 480));
  // The child lies at 100 in the content, so an offset of 60 shows it at 40 on the screen.
  EXPECT_EQ(child->convertPointTo({0, 0}, screen.get()), (Point{0, 40}));
  // The same offset again is no change. NaN needs its own care, because it compares unequal to
  // everything and would otherwise count as a move.
  s->setContentOffset({0, 60});
  s->setContentOffset({0, std::nan("")});
  EXPECT_EQ(d->offsets, (std::vector<double>{60}));
}

TEST(ScrollView, ADelegateMayMoveTheOffsetFromInsideDidScroll) {
  struct Holder : ScrollViewDelegate {
    std::vector<double> seen;
    void scrollViewDidScroll(ScrollView& s) override {
      seen.push_back(s.contentOffset().y);
      // Setting the offset here calls this method again from inside itself. The condition ends
      // that: the inner call sees 0 and sets nothing. The list therefore holds -80, which bouncing
      // allows, and then 0.
      if (s.contentOffset().y < 0) s.setContentOffset({0, 0});
    }
  };
  auto s = scroller();
  auto d = std::make_shared<Holder>();
  s->setDelegate(d);
  s->testDrag({0, 0}, {0, -80});
  EXPECT_EQ(s->contentOffset().y, 0);
  EXPECT_EQ(d->seen, (std::vector<double>{-80, 0}));
}

TEST(ScrollView, DragCallsTheDelegateAsThePlatformDoes) {
  struct Case {
    const char* name;
    bool decelerate;
    std::vector<std::string> calls;
  };
  for (const Case& c : {Case{"stops", false, {"begin dragging", "scroll", "end 0"}},
                        Case{"glides", true, {"begin dragging", "scroll", "end 1", "decelerated"}}}) {
    SCOPED_TRACE(c.name);
    auto s = scroller();
    auto d = std::make_shared<Recorder>();
    s->setDelegate(d);
    s->testDrag({0, 100}, {0, 140}, c.decelerate);
    EXPECT_EQ(d->calls, c.calls);
    // The start offset was placed without an event; the move was reported.
    EXPECT_EQ(d->offsets, (std::vector<double>{140}));
    // The glide is over when the driver returns, so neither flag may be left set in either case.
    EXPECT_FALSE(s->isDragging());
    EXPECT_FALSE(s->isDecelerating());
  }
}

TEST(ScrollView, DragStepsBouncesAndDisabledScrolling) {
  auto s = scroller();
  s->setContentInset({10, 0, 20, 0});
  auto d = std::make_shared<Recorder>();
  s->setDelegate(d);

  // With bounces on, each step is reported as given, even though the top inset of 10 puts the
  // start of the range at -10.
  s->testDragAlong({0, 0}, {{0, -30}, {0, -50}});
  EXPECT_EQ(d->offsets, (std::vector<double>{-30, -50}));

  // Without bounces a drag stops at the content's ends, insets included.
  d->offsets.clear();
  s->setBounces(false);
  // The top inset sets the lower end and the bottom inset extends the upper one: -50 is held at
  // -10 and 2000 at 540.
  s->testDragAlong({0, 0}, {{0, -50}, {0, 2000}});
  EXPECT_EQ(d->offsets, (std::vector<double>{-10, 1000 + 20 - 480}));
  // Content shorter than the view: the range collapses to the top.
  s->setContentSize({320, 100});
  // The plain sum would be 100 + 20 - 480 = -360, which lies before the start of the range, so the
  // start at -10 is used instead.
  EXPECT_EQ(s->maximumContentOffset(), (Point{0, -10}));

  d->calls.clear();
  // With scrolling off the driver makes no delegate call at all, not even the one for the start of
  // a drag.
  s->setScrollEnabled(false);
  s->testDrag({0, 0}, {0, 40});
  EXPECT_TRUE(d->calls.empty());
}

TEST(ScrollView, AGoneDelegateIsSkippedAndTheScrollViewNeedNotBeShared) {
  ScrollView s(Rect(0, 0, 100, 100));
  {
    // The block holds the only owner, so the delegate is gone before the drag: the scroll view
    // does not keep it alive. The scroll view itself is on the stack, so the drag may not depend
    // on a shared pointer to it.
    auto d = std::make_shared<Recorder>();
    s.setDelegate(d);
  }
  s.testDrag({0, 0}, {0, 30}, true);
  EXPECT_EQ(s.contentOffset().y, 30);
}

TEST(ScrollView, RefreshHeaderSitsAboveTheContentAndIsReplaced) {
  auto s = scroller();
  // Only the height of 54 is the header's own. The scroll view gives it its width and places it at
  // minus its height, just above the content.
  auto header = std::make_shared<View>(Rect(0, 0, 0, 54));
  s->setRefreshHeader(header);
  auto screen = std::make_shared<View>(Rect(0, 0, 320, 480));
  screen->addSubview(s);
  EXPECT_EQ(header->superview(), s.get());
  EXPECT_EQ(header->frame(), Rect(0, -54, 320, 54));
  // Pulled down by its height, it shows at the top of the view.
  s->setContentOffset({0, -54});
  EXPECT_EQ(header->convertPointTo({0, 0}, screen.get()), (Point{0, 0}));
  // It follows the scroll view's width.
  s->setWidth(375);
  s->layoutIfNeeded();
  EXPECT_EQ(header->width(), 375);

  auto other = std::make_shared<View>(Rect(0, 0, 0, 40));
  s->setRefreshHeader(other);
  EXPECT_EQ(header->superview(), nullptr);
  EXPECT_EQ(other->frame().y(), -40);
  // Null takes the header away without putting another in its place, leaving no subview behind.
  s->setRefreshHeader(nullptr);
  EXPECT_EQ(other->superview(), nullptr);
  EXPECT_TRUE(s->subviews().empty());
}

TEST(ScrollView, Defaults) {
  ScrollView s;
  EXPECT_EQ(s.className(), "UIScrollView");
  EXPECT_TRUE(s.bounces());
  EXPECT_TRUE(s.isScrollEnabled());
  EXPECT_TRUE(s.showsVerticalScrollIndicator());
  EXPECT_TRUE(s.showsHorizontalScrollIndicator());
  EXPECT_EQ(s.contentInsetAdjustmentBehavior(), ContentInsetAdjustmentBehavior::Automatic);
  EXPECT_EQ(s.delegate(), nullptr);
  EXPECT_EQ(s.refreshHeader(), nullptr);
}

}  // namespace
}  // namespace qvb::ui::test
