#include <gtest/gtest.h>

#include "core/ColorCategories.h"
#include "launch/AppDelegate.h"
#include "support/TestContext.h"

using qvb::fnd::Value;
using qvb::ui::Color;

namespace {
const Color kOrange = Color::rgb255(255, 136, 0);
}

TEST(ConfigColourRule, ReadsOneHexNumber) {
  struct Case {
    const char* text;
    Color colour;
  };
  const Case cases[] = {
      {"FF8800", kOrange},
      {"0xFF8800", kOrange},
      {" ff8800", kOrange},
      {"\n\t0XfF8800", kOrange},
      {"+ff8800", Color::black()},  // a sign is not a digit
      {" -FF8800", Color::black()},
      {"0x-FF8800", Color::black()},
      {"0x", Color::black()},
      {"FF8800zz", kOrange},        // reading stops at the first other character
      {"#FF8800", Color::black()},  // no leading digits
      {"", Color::black()},
      {"red", Color::black()},
      {"8800", Color::rgb255(0, 0x88, 0)},
      {"12FF8800", kOrange},             // bits above 23 are dropped
      {"FFFFFFFFFFFF", Color::white()},  // too large saturates
  };
  for (const auto& c : cases) EXPECT_EQ(qvb::colorFromConfigText(c.text, 1), c.colour) << c.text;
  EXPECT_EQ(qvb::colorFromConfigText("FF8800", 0.5), kOrange.withAlpha(0.5));
  EXPECT_EQ(qvb::colorFromConfigTextOrClear("", 1), Color::clear());
  EXPECT_EQ(qvb::colorFromConfigTextOrClear("FF8800", 0.3), kOrange.withAlpha(0.3));
}

TEST(ConfigColourRule, ReadsConfigurationKeys) {
  qvb::test::TestContext tc;
  qvb::AppDelegate::shared().setPlistDic(
      {{"NavBarBgColor", "FF8800"}, {"TabbarBgColor", ""}, {"NavBarTitleColor", nullptr}, {"Numeric", 8800}});
  EXPECT_EQ(qvb::configColor("NavBarBgColor", 0.8), kOrange.withAlpha(0.8));
  EXPECT_EQ(qvb::configColor("TabbarBgColor", 1), Color::clear());
  EXPECT_EQ(qvb::configColor("NavBarTitleColor", 1), Color::clear());
  EXPECT_EQ(qvb::configColor("Missing", 1), Color::clear());
  EXPECT_EQ(qvb::configColor("Numeric", 1), Color::rgb255(0, 0x88, 0));
}

TEST(ColorWithHexString, Cases) {
  struct Case {
    const char* text;
    std::optional<Color> colour;
  };
  const Case cases[] = {
      {"#ff8800 ", kOrange.withAlpha(0.4)},
      {"\n 0Xff8800\t", kOrange.withAlpha(0.4)},
      {"0x#FF8800", kOrange.withAlpha(0.4)},
      {"FF8800", kOrange.withAlpha(0.4)},
      {"\u3000FF8800\u3000", kOrange.withAlpha(0.4)},  // ideographic blanks are white space too
      {"fff", Color::clear()},
      {"#ff88", Color::clear()},
      {"", Color::clear()},
      {"#ff88000", std::nullopt},
      {"FF88001", std::nullopt},
      {"##FF8800", std::nullopt},
      {"GG8800", Color::rgb255(0, 0x88, 0, 0.4)},    // a pair that does not start with a digit is 0
      {"F 8800", Color::rgb255(0xF, 0x88, 0, 0.4)},  // a pair reads up to its first non-digit
      {"FG8800", Color::rgb255(0xF, 0x88, 0, 0.4)},
  };
  for (const auto& c : cases) EXPECT_EQ(qvb::colorWithHexString(c.text, 0.4), c.colour) << c.text;
}

TEST(ColourComponents, RgbDictionaryAndAlpha) {
  Color c = kOrange.withAlpha(0.25);
  Value d = qvb::getRGBDictionary(c);
  EXPECT_DOUBLE_EQ(d["R"].get<double>(), 1.0);
  EXPECT_DOUBLE_EQ(d["G"].get<double>(), 136 / 255.0);
  EXPECT_DOUBLE_EQ(d["B"].get<double>(), 0.0);
  EXPECT_DOUBLE_EQ(d["A"].get<double>(), 0.25);
  EXPECT_EQ(d.size(), 4u);
  EXPECT_DOUBLE_EQ(qvb::getAlpah(c), 0.25);
  EXPECT_DOUBLE_EQ(qvb::getAlpah(Color::clear()), 0.0);
}
