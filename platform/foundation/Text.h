#pragma once
// Text helpers every layer shares: UTF-8 checked, decoded and repaired; ASCII
// case, blanks and hexadecimal digits; and the Unicode trim that texts shown
// to a person (dialog buttons and titles from the configuration) get.
// Nothing here depends on the locale.

#include <cstddef>
#include <string>
#include <string_view>

namespace qvb::fnd {

// ---- UTF-8

inline constexpr char32_t kReplacementCharacter = 0xFFFD;

// True when the bytes are well-formed UTF-8: no stray continuation byte, no
// sequence cut short, no overlong form, no surrogate, nothing above U+10FFFF.
bool isValidUtf8(std::string_view bytes);

// The code point at `i` (< bytes.size()), moving `i` past it. An ill-formed
// sequence gives U+FFFD and moves past its first byte only, so the character
// after a broken one is still read.
char32_t decodeUtf8(std::string_view bytes, std::size_t& i);

// Appends the UTF-8 form of `cp`; a surrogate or a value above U+10FFFF is
// written as U+FFFD.
void appendUtf8(std::string& out, char32_t cp);

// The text with each ill-formed sequence replaced by U+FFFD; well-formed
// text comes back unchanged.
std::string replaceInvalidUtf8(std::string_view text);

// ---- ASCII

constexpr bool isAsciiDigit(char32_t c) { return c >= '0' && c <= '9'; }
constexpr bool isAsciiAlpha(char32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
constexpr bool isAsciiAlphanumeric(char32_t c) { return isAsciiAlpha(c) || isAsciiDigit(c); }
// Space, tab, line feed, vertical tab, form feed and carriage return.
constexpr bool isAsciiSpace(char32_t c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

constexpr char toAsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
constexpr char toAsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// Only A-Z and a-z change; every other byte, UTF-8 included, stays.
std::string asciiLowercase(std::string_view text);
std::string asciiUppercase(std::string_view text);
bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b);

// The text without ASCII white space (isAsciiSpace) at either end.
std::string_view trimAsciiSpace(std::string_view text);

// The value of a hexadecimal digit (either case), -1 for anything else.
constexpr int hexDigitValue(char32_t c) {
  if (c >= '0' && c <= '9') return static_cast<int>(c - '0');
  if (c >= 'a' && c <= 'f') return static_cast<int>(c - 'a' + 10);
  if (c >= 'A' && c <= 'F') return static_cast<int>(c - 'A' + 10);
  return -1;
}

// The digit of the low four bits of `value`: 0-9, then A-F or a-f.
constexpr char hexDigitUpper(unsigned value) { return "0123456789ABCDEF"[value & 15]; }
constexpr char hexDigitLower(unsigned value) { return "0123456789abcdef"[value & 15]; }

// ---- Unicode white space

// White space and line breaks the Unicode way (the White_Space property):
// tab to carriage return, space, U+0085, the no-break spaces, U+1680,
// U+2000-U+200A, the line and paragraph separators, U+205F and the
// full-width space U+3000.
bool isUnicodeWhitespace(char32_t c);

// The text without white space and line breaks (isUnicodeWhitespace) at
// either end. Ill-formed bytes count as text and are kept.
std::string_view trimWhitespaceAndNewlines(std::string_view text);

// ---- numbers

// The number as "%f" writes it in the C locale: six decimals, "-" for a
// negative one ("0.500000", "-1.000000"), whatever the process's locale.
std::string formatFixed(double value, int decimals = 6);

}  // namespace qvb::fnd
