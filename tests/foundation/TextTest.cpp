#include <gtest/gtest.h>

#include <clocale>
#include <cstdint>
#include <string>

#include "foundation/Text.h"

namespace fnd = qvb::fnd;

TEST(Utf8, AcceptsWellFormedAndRefusesTheRest) {
  struct Case {
    std::string_view bytes;
    bool valid;
  };
  const Case cases[] = {
      {"", true},
      {"plain ascii", true},
      {"caf\xc3\xa9 \xe4\xb8\xad \xf0\x9f\x98\x80", true},
      {"\xef\xbf\xbf", true},      // U+FFFF
      {"\xf4\x8f\xbf\xbf", true},  // U+10FFFF
      {std::string_view("\0", 1), true},
      {"\x80", false},  // lone continuation
      {"\xc3", false},  // cut short
      {"\xe4\xb8", false},
      {"\xc0\xaf", false},              // overlong "/"
      {"\xe0\x80\xaf", false},          // overlong
      {"\xf0\x80\x80\xaf", false},      // overlong
      {"\xed\xa0\x80", false},          // surrogate U+D800
      {"\xed\xbf\xbf", false},          // surrogate U+DFFF
      {"\xf4\x90\x80\x80", false},      // above U+10FFFF
      {"\xf8\x88\x80\x80\x80", false},  // five-byte form
      {"\xc3\x28", false},              // continuation missing
      {"\xff", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(fnd::isValidUtf8(c.bytes), c.valid) << testing::PrintToString(std::string(c.bytes));
}

TEST(Utf8, RepairReplacesEachBrokenByteAndKeepsTheRest) {
  struct Case {
    std::string_view bytes;
    std::string repaired;
  };
  const Case cases[] = {
      {"caf\xc3\xa9 \xf0\x9f\x98\x80", "café 😀"},
      {"a\xff"
       "b",
       "a\uFFFD"
       "b"},
      {"\xc3\x28", "\uFFFD("},                 // the byte after a broken lead is read again
      {"\xe4\xb8", "\uFFFD\uFFFD"},            // cut short
      {"\xed\xa0\x80", "\uFFFD\uFFFD\uFFFD"},  // a surrogate
      {"\xc0\xaf", "\uFFFD\uFFFD"},            // overlong "/"
      {std::string_view("a\0b", 3), std::string("a\0b", 3)},
  };
  for (const auto& c : cases) {
    std::string repaired = fnd::replaceInvalidUtf8(c.bytes);
    EXPECT_EQ(repaired, c.repaired) << testing::PrintToString(std::string(c.bytes));
    EXPECT_TRUE(fnd::isValidUtf8(repaired));
  }
}

TEST(Utf8, DecodesAndEncodesEveryLength) {
  for (char32_t cp : {0x0u, 0x7Fu, 0x80u, 0x7FFu, 0x800u, 0xFFFFu, 0x10000u, 0x10FFFFu, 0x3000u}) {
    std::string bytes;
    fnd::appendUtf8(bytes, cp);
    std::size_t i = 0;
    EXPECT_EQ(fnd::decodeUtf8(bytes, i), cp);
    EXPECT_EQ(i, bytes.size());
  }
  // What UTF-8 cannot carry is written as U+FFFD.
  for (char32_t cp : {0xD800u, 0xDFFFu, 0x110000u}) {
    std::string bytes;
    fnd::appendUtf8(bytes, cp);
    EXPECT_EQ(bytes, "\uFFFD");
  }
}

TEST(AsciiText, CaseAndBlanksChangeOnlyAscii) {
  EXPECT_EQ(fnd::asciiLowercase("Content-TYPE: ÀÉ"), "content-type: ÀÉ");
  EXPECT_EQ(fnd::asciiUppercase("ff88aa é"), "FF88AA é");
  EXPECT_TRUE(fnd::equalsIgnoringAsciiCase("Set-Cookie", "set-COOKIE"));
  EXPECT_FALSE(fnd::equalsIgnoringAsciiCase("ß", "SS"));
  EXPECT_FALSE(fnd::equalsIgnoringAsciiCase("abc", "ab"));
  EXPECT_FALSE(fnd::equalsIgnoringAsciiCase("É", "é"));  // not ASCII: compared as bytes
  EXPECT_EQ(fnd::trimAsciiSpace(" \t\r\n\v\f a b \r\n"), "a b");
  EXPECT_EQ(fnd::trimAsciiSpace("\u3000a\u3000"), "\u3000a\u3000");
  EXPECT_EQ(fnd::trimAsciiSpace(" \n "), "");
}

TEST(AsciiText, HexDigits) {
  std::string digits = "0123456789abcdefABCDEF";
  for (std::size_t i = 0; i < digits.size(); ++i)
    EXPECT_EQ(fnd::hexDigitValue(digits[i]), i < 16 ? int(i) : int(i) - 6) << digits[i];
  for (char32_t c : {U'g', U'G', U'/', U':', U'@', U'`', U' ', U'\0', U'\uFF10'})
    EXPECT_EQ(fnd::hexDigitValue(c), -1) << std::uint32_t(c);
  EXPECT_EQ(fnd::hexDigitValue('\xC3'), -1);  // a byte of a longer character
  for (unsigned v = 0; v < 16; ++v) {
    EXPECT_EQ(fnd::hexDigitValue(fnd::hexDigitUpper(v)), int(v));
    EXPECT_EQ(fnd::hexDigitValue(fnd::hexDigitLower(v)), int(v));
  }
  EXPECT_EQ(std::string() + fnd::hexDigitUpper(0xAB) + fnd::hexDigitLower(0xAB), "Bb");  // the low four bits
}

// Dialog texts from the configuration lose every white space and line break
// at their ends, the full-width space of Chinese texts included.
TEST(UnicodeText, TrimTakesEveryWhiteSpaceAndLineBreak) {
  struct Case {
    std::string_view text;
    std::string_view trimmed;
  };
  const Case cases[] = {
      {"  确定 \r\n", "确定"},
      {"\u3000\u3000确定\u3000", "确定"},
      {"\t\v\f\u0085\u00A0\u1680\u2000\u200A\u2028\u2029\u202F\u205F好\u3000", "好"},
      {"重新\u3000加载", "重新\u3000加载"},  // inside stays
      {"\u3000 \n", ""},
      {"", ""},
      {"\u200Bx\u200B", "\u200Bx\u200B"},  // a zero-width space is not white space
      {"\xff \xfe", "\xff \xfe"},          // broken bytes are text
  };
  for (const auto& c : cases)
    EXPECT_EQ(fnd::trimWhitespaceAndNewlines(c.text), c.trimmed)
        << testing::PrintToString(std::string(c.text));
}

// Six decimals with a point, as "%f" writes in the C locale, whatever the
// process's locale.
TEST(TextTest, FormatFixedWritesPrintfsFixedFormWithAPoint) {
  const std::pair<double, const char*> cases[] = {
      {0, "0.000000"},         {39.915, "39.915000"},   {-0.5, "-0.500000"}, {116.4039744, "116.403974"},
      {1e6, "1000000.000000"}, {0.0000006, "0.000001"},
  };
  for (const auto& [value, text] : cases) EXPECT_EQ(fnd::formatFixed(value), text);
  EXPECT_EQ(fnd::formatFixed(1.23456, 2), "1.23");
  std::string saved = std::setlocale(LC_NUMERIC, nullptr);
  if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") || std::setlocale(LC_NUMERIC, "fr_FR.UTF-8")) {
    EXPECT_EQ(fnd::formatFixed(39.915), "39.915000");
    std::setlocale(LC_NUMERIC, saved.c_str());
  }
}
