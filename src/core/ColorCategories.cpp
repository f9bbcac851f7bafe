/*
 * Turns texts into colours by two separate rules and gives a colour's components back as a
 * dictionary. Configuration values run from configColor through the empty-text check to the
 * hexadecimal reader, which accepts any text; the six-digit reader has its own path and can refuse
 * a text. Both first decode UTF-8 into code points, so positions and lengths count characters, not
 * bytes.
 */
#include "core/ColorCategories.h"

#include <cstdint>
#include <vector>

#include "core/Config.h"
#include "foundation/Text.h"

namespace qvb {

namespace {

std::vector<char32_t> codePoints(std::string_view s) {
  std::vector<char32_t> out;
  for (size_t i = 0; i < s.size();) out.push_back(fnd::decodeUtf8(s, i));
  return out;
}

}  // namespace

ui::Color colorFromConfigText(std::string_view text, double alpha) {
  std::vector<char32_t> cps = codePoints(text);
  size_t i = 0;
  while (i < cps.size() && fnd::isUnicodeWhitespace(cps[i])) ++i;
  // A sign is no hexadecimal digit: "-FF0000" stops at once and reads as 0.
  if (i + 1 < cps.size() && cps[i] == '0' && (cps[i + 1] == 'x' || cps[i + 1] == 'X')) i += 2;
  // 64 bits leave room for one more digit after the clamp: 0xFFFFFFFF * 16 + 15 still fits, so the
  // value cannot wrap.
  uint64_t value = 0;
  for (; i < cps.size() && fnd::hexDigitValue(cps[i]) >= 0; ++i) {
    value = value * 16 + uint64_t(fnd::hexDigitValue(cps[i]));
    if (value > UINT32_MAX) value = UINT32_MAX;  // saturates, as an unsigned read does
  }
  auto number = static_cast<uint32_t>(value);
  return ui::Color::rgb255((number >> 16) & 0xFF, (number >> 8) & 0xFF, number & 0xFF, alpha);
}

ui::Color colorFromConfigTextOrClear(std::string_view text, double alpha) {
  return text.empty() ? ui::Color::clear() : colorFromConfigText(text, alpha);
}

ui::Color configColor(std::string_view key, double alpha) {
  return colorFromConfigTextOrClear(configText(key), alpha);
}

std::optional<ui::Color> colorWithHexString(std::string_view text, double alpha) {
  std::vector<char32_t> s = codePoints(fnd::trimWhitespaceAndNewlines(text));
  for (auto& c : s)
    if (c >= 'a' && c <= 'z') c = c - 'a' + 'A';

  if (s.size() < 6) return ui::Color::clear();
  size_t at = 0;
  if (s.size() >= 2 && s[0] == '0' && s[1] == 'X') at = 2;
  if (at < s.size() && s[at] == '#') ++at;
  // Counts what follows the prefix, so `pair` can index six places without a range check: "#12345"
  // passes the length test above with six characters but leaves five and gives nullopt.
  if (s.size() - at != 6) return std::nullopt;

  auto pair = [&](size_t k) -> unsigned {
    int hi = fnd::hexDigitValue(s[at + k]);
    if (hi < 0) return 0;
    int lo = fnd::hexDigitValue(s[at + k + 1]);
    // A lone first digit counts as itself, so "1G" gives 1, not 16.
    return lo < 0 ? unsigned(hi) : unsigned(hi * 16 + lo);
  };
  return ui::Color::rgb255(pair(0), pair(2), pair(4), alpha);
}

fnd::Value getRGBDictionary(const ui::Color& color) {
  return fnd::Value{{"R", color.red}, {"G", color.green}, {"B", color.blue}, {"A", color.alpha}};
}

double getAlpah(const ui::Color& color) { return getRGBDictionary(color)["A"].get<double>(); }

}  // namespace qvb
