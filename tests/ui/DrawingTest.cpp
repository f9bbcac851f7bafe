// Display links on the virtual clock, shape layers and dashed strokes.

#include <gtest/gtest.h>

#include <vector>

#include "UiFixture.h"
#include "ui/DisplayLink.h"
#include "ui/GraphicsContext.h"
#include "ui/ShapeLayer.h"

namespace qvb::ui::test {
namespace {

class DrawingTest : public UiTest {};

// Link calls fall on a 1/60 s grid that belongs to the loop's clock, not to the moment the link
// was added. Starting 5 ms after zero is what tells the two apart.
TEST_F(DrawingTest, ADisplayLinkCallsOnceAFrameAtFrameBoundariesUntilPausedOrInvalidated) {
  loop.advance(0.005);  // start between two frames
  std::vector<double> stamps;
  auto link = DisplayLink::make([&](DisplayLink& l) { stamps.push_back(l.timestamp()); });
  EXPECT_TRUE(stamps.empty());
  link->addToRunLoop(loop);
  link->addToRunLoop(loop);  // no second stream of calls
  // The clock runs from 0.005 to 1.005, crossing the boundaries 1/60 to 60/60, so 60 calls come.
  // The first stamp is 1/60, not 0.005 + 1/60, and the next frame due after the last is 61/60.
  loop.advance(1.0);
  ASSERT_EQ(stamps.size(), 60u);
  EXPECT_DOUBLE_EQ(stamps.front(), 1.0 / 60);
  EXPECT_DOUBLE_EQ(stamps.back(), 1.0);
  EXPECT_DOUBLE_EQ(link->targetTimestamp(), 61.0 / 60);

  link->setPaused(true);
  loop.advance(0.5);
  EXPECT_EQ(stamps.size(), 60u);
  link->setPaused(false);
  // From 1.505 to 2.005 the boundaries 91/60 to 120/60 pass, which adds 30 calls to the 60. The
  // half second spent paused is not made up.
  loop.advance(0.5);
  EXPECT_EQ(stamps.size(), 90u);

  link->invalidate();
  loop.advance(1);
  EXPECT_EQ(stamps.size(), 90u);
  // Silence alone could come from a link that still ticks and does nothing; a zero count shows
  // that its timer has left the loop too.
  EXPECT_EQ(loop.pendingTimers(), 0u);
}

TEST_F(DrawingTest, ALateLoopSkipsTheFramesItMissedAndTheLoopKeepsTheLinkAlive) {
  std::vector<double> stamps;
  std::weak_ptr<DisplayLink> weak;
  {
    auto link = DisplayLink::make([&](DisplayLink& l) {
      stamps.push_back(l.timestamp());
      // The first call comes at 1/60, about 0.0167, and the nested advance moves the clock to
      // about 0.1217, or 7.3 frames. The next boundary still ahead is therefore 8/60.
      if (stamps.size() == 1) loop.advance(0.105);  // a frame that takes over six frames' time
      if (stamps.size() == 3) l.invalidate();       // a block may end its own link
    });
    weak = link;
    link->addToRunLoop(loop);
  }
  ASSERT_FALSE(weak.expired()) << "the loop holds the running link";
  loop.advance(1);
  ASSERT_EQ(stamps.size(), 3u);
  EXPECT_NEAR(stamps[1], 8.0 / 60, 1e-9) << "the missed frames are skipped, not served one by one";
  EXPECT_NEAR(stamps[2], 9.0 / 60, 1e-9);
  // The block's own reference ended with the scope above, so once invalidation makes the loop let
  // go nothing else owns the link.
  EXPECT_TRUE(weak.expired()) << "an invalidated link is released";
}

TEST_F(DrawingTest, AShapeLayerFillsThenStrokesItsPathAndDrawsNothingHiddenOrEmpty) {
  Path triangle;
  triangle.moveTo({0, 0});
  triangle.addLineTo({10, 0});
  triangle.addLineTo({0, 10});
  triangle.closeSubpath();
  auto both = ShapeLayer::make();
  both->path = triangle;
  both->fillColor = Color::white().withAlpha(0.5);
  both->strokeColor = Color::rgb255(255, 0, 0);
  both->lineWidth = 4;
  both->lineDashPattern = {12, 10};
  both->lineDashPhase = 3;
  auto defaults = ShapeLayer::make();  // fills black, strokes nothing
  defaults->path = triangle;
  auto strokeOnly = ShapeLayer::make();
  strokeOnly->path = triangle;
  // Without this the default black fill would put one more fill line in the trace.
  strokeOnly->fillColor.reset();
  strokeOnly->strokeColor = Color::white();
  auto hidden = ShapeLayer::make();
  hidden->path = triangle;
  hidden->hidden = true;
  auto empty = ShapeLayer::make();

  GraphicsContext context({0, 0, 20, 20});
  // The trace keeps drawing order, so the expected lines follow this list: two from the first
  // layer, one each from the next two, none from the last two.
  for (const auto& l : {both, defaults, strokeOnly, hidden, empty}) l->render(context);
  const std::string t = "move(0,0) line(10,0) line(0,10) close";
  EXPECT_EQ(context.describe(), (std::vector<std::string>{
                                    "fill " + t + " rgba(1,1,1,0.5)",
                                    "stroke " + t + " rgba(1,0,0,1) width=4 cap=butt dash=12,10@3",
                                    "fill " + t + " rgba(0,0,0,1)",
                                    "stroke " + t + " rgba(1,1,1,1) width=1 cap=butt",
                                }));
}

TEST_F(DrawingTest, ALayerLeavesTheContextsStateAsItFoundIt) {
  GraphicsContext context({0, 0, 10, 10});
  ShapeLayer layer;
  layer.path = Path::ellipse({0, 0, 4, 4});
  layer.strokeColor = Color::white();
  layer.lineDashPattern = {2, 2};
  layer.render(context);
  // This stroke sets no colour or dash of its own, so a white or dashed result would mean that the
  // layer's settings had leaked past its render.
  context.strokePath(Path::ellipse({0, 0, 8, 8}));
  EXPECT_EQ(context.describe().back(), "stroke ellipse(0,0,8,8) rgba(0,0,0,1) width=1 cap=butt");
}

}  // namespace
}  // namespace qvb::ui::test
