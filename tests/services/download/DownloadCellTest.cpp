/*
 * Checks how a download row slides open to show its action panel and what it tells its delegate.
 * The fixture loads the cell, attaches a recording listener and feeds the pan, swipe and tap
 * recognizers by hand. Each gesture needs the delegate's consent to begin, then moves one
 * constraint between 0 and 120, and the resulting events are compared in order.
 */
#include <gtest/gtest.h>

#include "services/download/DownloadCell.h"
#include "support/TestContext.h"
#include "ui/UIContext.h"

using namespace qvb;

namespace {

// Notes each event in the order it arrives, while `allow` decides the answer to the consent
// question and leaves no note.
struct Listener : DownloadCellDelegate {
  bool allow = true;
  std::vector<std::string> heard;
  bool DownloadCellShouldShowRightBtn(DownloadCell&) override { return allow; }
  void DownloadCellShowRightBtn(DownloadCell&) override { heard.push_back("show"); }
  void DownloadCellHiddenRightBtn(DownloadCell&) override { heard.push_back("hide"); }
  void DownloadCellSelecteCell(DownloadCell&) override { heard.push_back("select"); }
  void DownloadCellDeleteCell(DownloadCell&) override { heard.push_back("delete"); }
  void DownloadCellReDownloadCell(DownloadCell&) override { heard.push_back("again"); }
};

class DownloadCellTest : public ::testing::Test {
 protected:
  DownloadCellTest() { cell->delegate = listener; }
  // The constraint's constant is the width of the panel in view: 0 is shut and 120 fully open.
  double open() const { return cell->right->constant(); }
  // A horizontal pan on the front, moving by `dx` and released there.
  void pan(double dx) {
    ASSERT_TRUE(cell->panRecognizer()->testBegin({200, 30}, {dx / 2, 0}));
    ASSERT_TRUE(cell->panRecognizer()->testChange({dx, 0}));
    ASSERT_TRUE(cell->panRecognizer()->testEnd({dx, 0}));
  }
  test::TestContext tc;
  std::shared_ptr<DownloadCell> cell = DownloadCell::loadFromNib();
  std::shared_ptr<Listener> listener = std::make_shared<Listener>();
};

TEST_F(DownloadCellTest, PanOpensPastHalfTheClampedPanelAndClosesShortOfIt) {
  EXPECT_EQ(cell->progress->lineWidth(), 2);
  EXPECT_EQ(cell->progress->tintColor(), ui::Color::rgb255(107, 194, 251));
  struct Case {
    double start, dx, end;
  };
  // The distance is added to the start, clamped to 0..120 and compared with the half, 60. From 0,
  // -70 shows 70 and opens while -50 shows 50 and falls back; from 120, a move of 50 leaves 70 and
  // stays open while 70 leaves 50 and shuts. The moves of -400 and 90 reach the clamps.
  for (const Case& c : {Case{0, -70, 120}, Case{0, -50, 0}, Case{0, -400, 120}, Case{120, 50, 120},
                        Case{120, 70, 0}, Case{0, 90, 0}}) {
    cell->right->setConstant(c.start);
    pan(c.dx);
    EXPECT_EQ(open(), c.end) << c.start << " moved " << c.dx;
  }
  // The gesture changes only the constraint, so the frame is current only after a layout pass.
  cell->layoutIfNeeded();
  EXPECT_EQ(cell->slideView->frame().origin.x, 0);
  pan(-70);
  cell->layoutIfNeeded();
  EXPECT_EQ(cell->slideView->frame().origin.x, -120);
}

TEST_F(DownloadCellTest, RefusingDelegateOrVerticalMoveKeepsThePanelShut) {
  listener->allow = false;
  EXPECT_FALSE(cell->panRecognizer()->testBegin({200, 30}, {-70, 0}));
  EXPECT_FALSE(cell->swipeRecognizer()->testSwipe({200, 30}, ui::SwipeDirection::Left));
  EXPECT_FALSE(cell->tapRecognizer()->testTap({200, 30}));
  listener->allow = true;
  // The move is mostly horizontal, yet the 5 points of vertical travel are enough to refuse it and
  // leave the gesture to a scrolling list.
  EXPECT_FALSE(cell->panRecognizer()->testBegin({200, 30}, {-70, 5}));
  EXPECT_FALSE(cell->swipeRecognizer()->testSwipe({200, 30}, ui::SwipeDirection::Right));
  EXPECT_EQ(open(), 0);
  // A cell without a delegate has nobody to give consent, so the pan is refused just as with a
  // delegate that says no.
  cell->delegate.reset();
  EXPECT_FALSE(cell->panRecognizer()->testBegin({200, 30}, {-70, 0}));
}

TEST_F(DownloadCellTest, SwipeOpensTapClosesOrSelectsActionsReachTheDelegate) {
  ASSERT_TRUE(cell->swipeRecognizer()->testSwipe({200, 30}, ui::SwipeDirection::Left));
  EXPECT_EQ(open(), 120);
  ASSERT_TRUE(cell->tapRecognizer()->testTap({200, 30}));
  EXPECT_EQ(open(), 0);
  // The first tap only shut the open panel; a tap selects the row once nothing is left to close.
  ASSERT_TRUE(cell->tapRecognizer()->testTap({200, 30}));
  EXPECT_EQ(listener->heard, (std::vector<std::string>{"show", "hide", "select"}));

  listener->heard.clear();
  cell->showRightBtn(true);
  cell->setSelected(true);
  EXPECT_EQ(open(), 0);
  EXPECT_TRUE(cell->isSelected());
  cell->deletefile();
  cell->showRightBtn(true);
  // Drops the events of the steps above, so that the list below holds those of the repeat download
  // alone.
  listener->heard.clear();
  cell->reDownload();
  EXPECT_EQ(open(), 0);
  EXPECT_EQ(listener->heard, (std::vector<std::string>{"hide"}));  // again only once the panel has shut
  // The request waits for the closing animation, so it comes only when the test clock moves.
  tc.loop().advance(0.3);
  EXPECT_EQ(listener->heard, (std::vector<std::string>{"hide", "again"}));
}

}  // namespace
