/*
 * Turns colour texts into colours, and colours back into a dictionary of their components. Both
 * parsers decode the UTF-8 text to code points first and then part ways: colorFromConfigText reads
 * hexadecimal digits until the first other character and gives a colour for whatever it found,
 * while colorWithHexString wants exactly six digits after its prefixes and can answer nullopt.
 */
#include "shell/ColorCategories.h"

#include <cstdint>
#include <vector>

#include "shell/Config.h"

namespace qvb {

namespace {

// Decodes the code point at `i` and moves past it; ill-formed bytes read as
// one U+FFFD each.
char32_t nextCodePoint(std::string_view s, size_t& i) {
  auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  unsigned char b = byte(i);
  // The lead byte's top bits give the length: 0xE4 shifted right by 4 is 0xE, so three bytes. A
  // stray continuation byte gives 0.
  size_t len = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
  if (len == 0 || i + len > s.size()) {
    ++i;
    return 0xFFFD;
  }
  char32_t c = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
  for (size_t k = 1; k < len; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) {
      // Only the lead byte is skipped, so the byte that broke the sequence is decoded on its own:
      // 0xC3 followed by "A" gives U+FFFD and then "A".
      ++i;
      return 0xFFFD;
    }
    c = (c << 6) | (byte(i + k) & 0x3F);
  }
  i += len;
  return c;
}

// White space and line breaks, the Unicode way.
bool isSpaceOrNewline(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

int hexValue(char32_t c) {
  if (c >= '0' && c <= '9') return int(c - '0');
  if (c >= 'a' && c <= 'f') return int(c - 'a' + 10);
  if (c >= 'A' && c <= 'F') return int(c - 'A' + 10);
  return -1;
}

std::vector<char32_t> codePoints(std::string_view s) {
  std::vector<char32_t> out;
  for (size_t i = 0; i < s.size();) out.push_back(nextCodePoint(s, i));
  return out;
}

}  // namespace

ui::Color colorFromConfigText(std::string_view text, double alpha) {
  std::vector<char32_t> cps = codePoints(text);
  size_t i = 0;
  while (i < cps.size() && isSpaceOrNewline(cps[i])) ++i;
  // A sign is no hexadecimal digit: "-FF0000" stops at once and reads as 0.
  if (i + 1 < cps.size() && cps[i] == '0' && (cps[i + 1] == 'x' || cps[i + 1] == 'X')) i += 2;
  uint64_t value = 0;
  for (; i < cps.size() && hexValue(cps[i]) >= 0; ++i) {
    value = value * 16 + uint64_t(hexValue(cps[i]));
    // Clamping in each round also keeps the 64-bit product from overflowing, however many digits
    // follow.
    if (value > UINT32_MAX) value = UINT32_MAX;  // saturates, as an unsigned read does
  }
  auto number = static_cast<uint32_t>(value);
  // Only the low 24 bits count: "80FF0000" is plain red with the caller's alpha, and "F00" is
  // 0x000F00, a green of 15.
  return ui::Color::rgb255((number >> 16) & 0xFF, (number >> 8) & 0xFF, number & 0xFF, alpha);
}

ui::Color colorFromConfigTextOrClear(std::string_view text, double alpha) {
  return text.empty() ? ui::Color::clear() : colorFromConfigText(text, alpha);
}

ui::Color configColor(std::string_view key, double alpha) {
  return colorFromConfigTextOrClear(configText(key), alpha);
}

std::optional<ui::Color> colorWithHexString(std::string_view text, double alpha) {
  std::vector<char32_t> cps = codePoints(text);
  size_t begin = 0, end = cps.size();
  while (begin < end && isSpaceOrNewline(cps[begin])) ++begin;
  while (end > begin && isSpaceOrNewline(cps[end - 1])) --end;
  std::vector<char32_t> s(cps.begin() + long(begin), cps.begin() + long(end));
  for (auto& c : s)
    if (c >= 'a' && c <= 'z') c = c - 'a' + 'A';

  // Too short a text gives clear, any other wrong length nullopt: "#FFF" is clear, "#FF00000" with
  // its seven digits is nullopt.
  if (s.size() < 6) return ui::Color::clear();
  size_t at = 0;
  if (s.size() >= 2 && s[0] == '0' && s[1] == 'X') at = 2;
  if (at < s.size() && s[at] == '#') ++at;
  if (s.size() - at != 6) return std::nullopt;

  // A pair stops at its first bad digit: "1G" reads as 1 and "G1" as 0. The length check above
  // keeps both indexes in range.
  auto pair = [&](size_t k) -> unsigned {
    int hi = hexValue(s[at + k]);
    if (hi < 0) return 0;
    int lo = hexValue(s[at + k + 1]);
    return lo < 0 ? unsigned(hi) : unsigned(hi * 16 + lo);
  };
  return ui::Color::rgb255(pair(0), pair(2), pair(4), alpha);
}

fnd::Value getRGBDictionary(const ui::Color& color) {
  return fnd::Value{{"R", color.red}, {"G", color.green}, {"B", color.blue}, {"A", color.alpha}};
}

double getAlpah(const ui::Color& color) { return getRGBDictionary(color)["A"].get<double>(); }

}  // namespace qvb
