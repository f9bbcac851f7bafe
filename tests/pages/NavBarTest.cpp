// The native pages' bar view and their colour reader.

#include <gtest/gtest.h>

#include "pages/ColorFromHexText.h"
#include "support/TestContext.h"
#include "views/NavView.h"

namespace qvb::test {
namespace {

// Checks the two pieces under the native pages' bar: the reader that turns hex text into a colour,
// and the bar view with its layout and tap reports. The reader takes the digits as one number
// whose low byte is blue, so "12zz" gives blue 0x12, and "#ff0000" stops before any digit and
// gives black, while empty text gives clear. The bar tests lay the view out per screen profile,
// then send taps to a recording delegate.
TEST(ColorFromHexText, ReadsOneHexNumber) {
  struct Case {
    const char* text;
    ui::Color color;
  };
  const Case cases[] = {
      {"", ui::Color::clear()},
      {"ff0000", ui::Color::rgb255(255, 0, 0)},
      {"0xF5F5F5", ui::Color::rgb255(0xF5, 0xF5, 0xF5)},
      {"0X00ff00", ui::Color::rgb255(0, 255, 0)},
      // Reading stops at the first other character.
      {"#ff0000", ui::Color::black()},
      {"12zz", ui::Color::rgb255(0, 0, 0x12)},
      // Beyond 32 bits: the largest number.
      {"123456789abcdef", ui::Color::rgb255(255, 255, 255)},
  };
  for (const auto& c : cases) EXPECT_EQ(colorFromHexText(c.text), c.color) << c.text;
  EXPECT_EQ(colorFromHexText("ff0000", 0.5), ui::Color::rgb255(255, 0, 0, 0.5));
}

// Appends a letter per tap, so the string shows the order and number of the calls.
class Taps : public NavViewDelegate {
 public:
  std::string seen;
  void leftBtnAction() override { seen += "L"; }
  void rightBtnAction() override { seen += "R"; }
};

TEST(NavView, LaysOutBelowTheStatusBarAndReportsTaps) {
  struct Case {
    const char* profile;
    double scaleH;
    double title;
    double buttons;
  };
  // The title starts at the status bar height and the buttons 12 points lower, both times scaleH:
  // (20 + 12) * 568 / 667 is about 27.25. The side margin follows the width scale instead, 15 *
  // 320 / 375 = 12.8, and the buttons stay 20 by 20.
  const Case cases[] = {{"375x812@3x", 1, 44, 56},
                        {"390x844@3x", 1, 44, 56},
                        {"375x667@2x", 1, 20, 32},
                        {"320x568@2x", 568.0 / 667, 20 * 568.0 / 667, 32 * 568.0 / 667}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.profile);
    TestContext tc({}, TestContext::testSettings(), {}, 4, c.profile);
    NavView bar(320.0 / 375, c.scaleH);
    bar.setFrame({0, 0, 320, 88});
    bar.layoutSubviews();
    EXPECT_DOUBLE_EQ(bar.titleLabel().frame().minY(), c.title);
    EXPECT_DOUBLE_EQ(bar.titleLabel().frame().height(), 88 - c.title);
    EXPECT_DOUBLE_EQ(bar.leftButton().frame().minY(), c.buttons);
    EXPECT_EQ(bar.leftButton().frame().size, (ui::Size{20, 20}));
    EXPECT_DOUBLE_EQ(bar.leftButton().frame().minX(), 12.8);
    EXPECT_DOUBLE_EQ(bar.rightButton().frame().maxX(), 320 - 12.8);
  }
  TestContext tc;
  NavView bar(1, 1);
  // Tapped with no delegate set, which must do nothing; the final "LR" holds only the later taps.
  bar.leftButton().sendActions(ui::ControlEvent::TouchUpInside);
  auto taps = std::make_shared<Taps>();
  bar.setDelegate(taps);
  bar.setTitleColor(std::nullopt);
  EXPECT_EQ(bar.titleLabel().textColor(), ui::Color::black());
  bar.leftButton().sendActions(ui::ControlEvent::TouchUpInside);
  bar.rightButton().sendActions(ui::ControlEvent::TouchUpInside);
  EXPECT_EQ(taps->seen, "LR");
}

}  // namespace
}  // namespace qvb::test
