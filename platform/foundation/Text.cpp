/*
 * Checks, decodes, writes and trims UTF-8, and does ASCII case mapping and number formatting
 * without the locale. sequenceAt() holds the rules for well-formed UTF-8; isValidUtf8(),
 * decodeUtf8() and replaceInvalidUtf8() step through a text with it and differ in what they do
 * when it returns 0. The functions share no state.
 */
#include "foundation/Text.h"

#include <unicode/uchar.h>

#include <charconv>
#include <cmath>
#include <cstdint>

namespace qvb::fnd {

namespace {

// The length of a well-formed sequence at `i`, 0 when it is ill-formed; the
// code point goes to `cp`.
std::size_t sequenceAt(std::string_view s, std::size_t i, char32_t& cp) {
  // Bytes are read as unsigned, since a plain char may be negative from 0x80 up and would fail the
  // range tests.
  auto byte = [&](std::size_t k) { return static_cast<std::uint8_t>(s[k]); };
  const std::uint8_t b0 = byte(i);
  if (b0 < 0x80) {
    cp = b0;
    return 1;
  }
  std::size_t length = 0;
  char32_t min = 0;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    length = 2, cp = b0 & 0x1F, min = 0x80;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    length = 3, cp = b0 & 0x0F, min = 0x800;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    length = 4, cp = b0 & 0x07, min = 0x10000;
  } else {
    return 0;  // a continuation byte, C0/C1 (always overlong) or F5..FF
  }
  // Cannot wrap around, as callers pass an index below the size.
  if (s.size() - i < length) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    const std::uint8_t b = byte(i + k);
    if ((b & 0xC0) != 0x80) return 0;
    // Each continuation byte adds six bits. E2 82 AC starts as 2, becomes 0x82 and ends as 0x20AC.
    cp = (cp << 6) | (b & 0x3F);
  }
  // The lead byte alone does not rule out overlong forms: E0 80 80 decodes to 0, below the 0x800
  // that three bytes must reach. F4 can likewise pass U+10FFFF, and ED can give a surrogate.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return length;
}

}  // namespace

bool isValidUtf8(std::string_view bytes) {
  char32_t cp = 0;
  for (std::size_t i = 0; i < bytes.size();) {
    std::size_t length = sequenceAt(bytes, i, cp);
    if (length == 0) return false;
    i += length;
  }
  return true;
}

char32_t decodeUtf8(std::string_view bytes, std::size_t& i) {
  char32_t cp = 0;
  std::size_t length = sequenceAt(bytes, i, cp);
  if (length == 0) {
    ++i;
    return kReplacementCharacter;
  }
  i += length;
  return cp;
}

void appendUtf8(std::string& out, char32_t cp) {
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = kReplacementCharacter;
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    // U+1F600 comes out as F0 9F 98 80.
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

std::string replaceInvalidUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    char32_t cp = 0;
    std::size_t length = sequenceAt(text, i, cp);
    if (length == 0) {
      appendUtf8(out, kReplacementCharacter);
      // One byte at a time, as in decodeUtf8(): E2 82 41 gives two U+FFFD and then "A".
      ++i;
    } else {
      out.append(text.substr(i, length));
      i += length;
    }
  }
  return out;
}

std::string asciiLowercase(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = toAsciiLower(c);
  return out;
}

std::string asciiUppercase(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = toAsciiUpper(c);
  return out;
}

bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  // ASCII case mapping keeps the length, so texts of different sizes cannot be equal.
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (toAsciiLower(a[i]) != toAsciiLower(b[i])) return false;
  return true;
}

std::string_view trimAsciiSpace(std::string_view text) {
  while (!text.empty() && isAsciiSpace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && isAsciiSpace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  return text;
}

bool isUnicodeWhitespace(char32_t c) { return u_isUWhiteSpace(static_cast<UChar32>(c)) != 0; }

std::string_view trimWhitespaceAndNewlines(std::string_view text) {
  // Forward only: the end is the byte after the last character that is not
  // white space, which a backward walk through broken UTF-8 could misplace.
  std::size_t begin = text.size(), end = 0;
  for (std::size_t i = 0; i < text.size();) {
    std::size_t at = i;
    if (!isUnicodeWhitespace(decodeUtf8(text, i))) {
      // The text's size stands for "nothing found yet". For " a b " begin becomes 1 and end
      // finishes at 4, which keeps the inner space.
      if (begin == text.size()) begin = at;
      end = i;
    }
  }
  // True for empty or all-blank text, where end is still 0.
  if (begin >= end) return {};
  return text.substr(begin, end - begin);
}

std::string formatFixed(double value, int decimals) {
  // Ample for the default six decimals: the largest double has 309 digits before the point, so 317
  // characters with sign and point.
  char buffer[512];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
  if (ec != std::errc()) return std::isnan(value) ? "nan" : (value < 0 ? "-inf" : "inf");
  return std::string(buffer, end);
}

}  // namespace qvb::fnd
