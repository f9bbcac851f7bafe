// Font weights: the platform's scale on Pango's, what text measures make
// of them and how the trace writes them.

#include <gtest/gtest.h>

#include <limits>

#include "ui/Font.h"
#include "ui/GraphicsContext.h"
#include "ui/TextMeasure.h"

namespace qvb::ui {
namespace {

TEST(Font, WeightsFallOnPangosNamedStepsAndBetweenInProportion) {
  struct Case {
    double weight;
    int pango;
  };
  // Inputs below -1 or above 1 stop at 100 and 1000, and NaN counts as regular. Between steps the
  // scale is linear: bold is 0.4 at 700 and 0.48 gives 750, so 0.5 gives 700 + 62.5, rounded to
  // 763.
  const Case cases[] = {{-5, 100},
                        {-1, 100},
                        {-0.4, 300},
                        {Font::kWeightRegular, 400},
                        {Font::kWeightMedium, 500},
                        {Font::kWeightSemibold, 600},
                        {Font::kWeightBold, 700},
                        {0.48, 750},
                        {0.5, 763},
                        {1, 1000},
                        {7, 1000},
                        {std::numeric_limits<double>::quiet_NaN(), 400},
                        {std::numeric_limits<double>::infinity(), 1000}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.weight);
    EXPECT_EQ(TextMeasure::pangoWeight(c.weight), c.pango);
  }
}

TEST(Font, ABoldFontIsAtLeastBoldAndOnlyAWeightOtherThanRegularIsWritten) {
  EXPECT_EQ(Font::boldSystemFont(15).effectiveWeight(), Font::kWeightBold);
  // The bold flag sets a floor and not a fixed value: a heavier 0.6 stays, while a plain bold font
  // comes out at kWeightBold.
  EXPECT_EQ((Font{"system", 15, true, 0.6}).effectiveWeight(), 0.6);
  EXPECT_EQ(describeFont(Font::systemFont(18)), "system 18");
  EXPECT_EQ(describeFont(Font::systemFont(18, 0.5)), "system 18 weight=0.5");
  // Bold is written as the weight it amounts to, 0.4, with no separate mark for the flag.
  EXPECT_EQ(describeFont(Font::boldSystemFont(12.5)), "system 12.5 weight=0.4");

  GraphicsContext context;
  context.drawText("A", {0, 0}, Font::systemFont(10), Color::black());
  context.drawText("B", {0, 20}, Font::systemFont(10, Font::kWeightSemibold), Color::black());
  auto lines = context.describe();
  ASSERT_EQ(lines.size(), 2u);
  // A regular font leaves the weight out of the drawing trace altogether, so only the semibold
  // line below carries one.
  EXPECT_EQ(lines[0], "text \"A\" at (0,0) system 10 rgba(0,0,0,1)");
  EXPECT_EQ(lines[1], "text \"B\" at (0,20) system 10 weight=0.3 rgba(0,0,0,1)");
}

}  // namespace
}  // namespace qvb::ui
