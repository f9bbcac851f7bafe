// The loading ring: what each style draws, the percentage text, and the
// appearance shared by views without their own.

#include <gtest/gtest.h>

#include <cmath>

#include "services/media/ZRQProgressView.h"
#include "support/TestContext.h"
#include "ui/TextMeasure.h"

namespace qvb::test {
namespace {

// Gives one text per drawing operation, in the order drawn, so comparing the whole list also
// catches an extra, missing or misplaced step.
std::vector<std::string> drawn(ZRQProgressView& view) {
  return ui::GraphicsContext::drawView(view).describe();
}

// Where the percentage of a 60-point ring goes: centred 3 points right of the
// middle, 6 points above it.
std::string textLine(const std::string& text, const std::string& color = "rgba(1,1,1,1)") {
  // The text is centred on x = 33, so its left edge is 33 minus half the measured width: a text 20
  // wide starts at 23. Measuring here keeps the expectation free of fixed glyph widths.
  double w = ui::TextMeasure::widthOf(text, ui::Font::systemFont(10));
  return "text \"" + text + "\" at (" + ui::describeNumber(30 + 3 - w / 2) + ",24) system 10 " + color;
}

// A new view stands at progress 0, where the clipped sector steps are left out altogether instead
// of being drawn empty.
TEST(ZRQProgressViewTest, TheDiscAtNothingDrawsOnlyTheFaintDiscItsRingAndZeroPercent) {
  TestContext tc;
  ZRQProgressView view({0, 0, 60, 60});
  EXPECT_EQ(drawn(view), (std::vector<std::string>{
                             "fill ellipse(2,2,56,56) rgba(1,1,1,0.05)",
                             "stroke ellipse(2,2,56,56) rgba(1,1,1,0.2) width=2 cap=butt",
                             textLine("0%"),
                         }));
}

TEST(ZRQProgressViewTest, TheFullDiscFillsTheBackgroundTintInsideTheWholeSectorWithTheFullRing) {
  TestContext tc;
  ZRQProgressView view({0, 0, 60, 60});
  view.setProgress(1);
  // The sector starts at the top (-90) and sweeps 360 degrees to 270. Its radius 30 reaches past
  // the ring, whose outer edge is 28 + 1 = 29, so the clip cuts nothing off the stroke.
  const std::string sector = " clip[move(30,30) arc(30,30 r=30 -90..270) close]";
  EXPECT_EQ(drawn(view), (std::vector<std::string>{
                             "fill ellipse(2,2,56,56) rgba(1,1,1,0.05)",
                             "stroke ellipse(2,2,56,56) rgba(1,1,1,0.2) width=2 cap=butt",
                             "fill ellipse(2,2,56,56) rgba(1,1,1,0.1)" + sector,
                             "stroke ellipse(2,2,56,56) rgba(1,1,1,1) width=2 cap=butt" + sector,
                             textLine("100%"),
                         }));
}

TEST(ZRQProgressViewTest, ThePercentageIsTruncatedAndTheFractionClamped) {
  TestContext tc;
  // 0.999 must not round up to 100. In doubles 0.29 * 100 comes out just under 29, so a bare
  // truncation would give 28. NaN fails every ordered comparison, so an ordinary clamp can let it
  // through; it has to end as 0.
  const std::pair<double, const char*> cases[] = {{0.999, "99%"}, {0.5, "50%"}, {0.29, "29%"},
                                                  {1.5, "100%"},  {-0.2, "0%"}, {std::nan(""), "0%"}};
  for (const auto& [progress, text] : cases) {
    ZRQProgressView view({0, 0, 60, 60});
    view.setProgress(progress);
    // The text is drawn last, on top of the disc, so the last operation is the one to compare.
    EXPECT_EQ(drawn(view).back(), textLine(text)) << progress;
    EXPECT_GE(view.progress(), 0);
    EXPECT_LE(view.progress(), 1);
  }
}

TEST(ZRQProgressViewTest, TheRingAndThePieStyles) {
  TestContext tc;
  // The test keeps its own pointer to the appearance the view uses, so the changes to it below
  // show at the next draw without setting it again.
  auto look = std::make_shared<ZRQProgressAppearance>();
  ZRQProgressView view({0, 0, 60, 60});
  view.setProgressAppearance(look);
  view.setProgress(0.25);

  // The radius is (60 - 5) / 2 = 27.5, which puts the outer edge of the 5-wide stroke exactly on
  // the bounds. A progress of 0.25 sweeps 90 degrees, from -90 to 0.
  look->type = 0;
  EXPECT_EQ(drawn(view), (std::vector<std::string>{
                             "stroke arc(30,30 r=27.5 0..360) rgba(1,1,1,0.1) width=5 cap=round",
                             "stroke arc(30,30 r=27.5 -90..0) rgba(1,1,1,1) width=5 cap=round",
                             textLine("25%"),
                         }));

  // The pie's radius 25 leaves 2 points free inside the ring, whose inner edge is at 28 - 1 = 27.
  look->type = 7;
  look->showPercentage = true;  // the pie never writes it
  EXPECT_EQ(drawn(view), (std::vector<std::string>{
                             "fill ellipse(2,2,56,56) rgba(1,1,1,0.1)",
                             "stroke ellipse(2,2,56,56) rgba(1,1,1,1) width=2 cap=butt",
                             "fill move(30,30) arc(30,30 r=25 -90..0) close rgba(1,1,1,1)",
                         }));

  // Without the percentage the track and the progress arc remain.
  look->type = 0;
  look->showPercentage = false;
  EXPECT_EQ(drawn(view).size(), 2u);
}

TEST(ZRQProgressViewTest, ViewsWithoutTheirOwnAppearanceFollowTheSharedOne) {
  TestContext tc;
  ZRQProgressView plain({0, 0, 60, 60});
  ZRQProgressView own({0, 0, 60, 60});
  own.setProgressAppearance(std::make_shared<ZRQProgressAppearance>());
  EXPECT_EQ(plain.progressAppearance(), ZRQProgressAppearance::progressAppearance());

  // The view already exists when the shared colour changes, so it must look the appearance up when
  // it draws and not keep a copy from its creation.
  ZRQProgressAppearance::progressAppearance()->setSchemeColor({1, 0, 0, 1});
  const std::string red = "rgba(1,0,0,1)";
  auto lines = drawn(plain);
  EXPECT_EQ(lines[0], "fill ellipse(2,2,56,56) rgba(1,0,0,0.05)");
  EXPECT_EQ(lines[1], "stroke ellipse(2,2,56,56) rgba(1,0,0,0.2) width=2 cap=butt");
  EXPECT_EQ(lines[2], textLine("0%", red));
  EXPECT_EQ(drawn(own)[2], textLine("0%"));

  // One scheme colour sets all three: progress and text take it as it is, the background takes it
  // at alpha 0.1.
  const auto& shared = *ZRQProgressAppearance::progressAppearance();
  EXPECT_EQ(shared.progressTintColor, (ui::Color{1, 0, 0, 1}));
  EXPECT_EQ(shared.backgroundTintColor, (ui::Color{1, 0, 0, 0.1}));
  EXPECT_EQ(shared.percentageTextColor, (ui::Color{1, 0, 0, 1}));
}

TEST(ZRQProgressViewTest, ANewProgressMarksTheViewForRedrawing) {
  TestContext tc;
  ZRQProgressView view;
  EXPECT_EQ(view.bounds(), (ui::Rect{0, 0, 40, 40}));
  // Drawing clears the mark first; otherwise the last check would hold even if setProgress marked
  // nothing.
  ui::GraphicsContext::drawView(view);
  EXPECT_FALSE(view.needsDisplay());
  view.setProgress(0.3);
  EXPECT_TRUE(view.needsDisplay());
}

}  // namespace
}  // namespace qvb::test
