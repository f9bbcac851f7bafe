/*
 * Gathers base-16 digits into a clamped number and cuts its low three bytes into red, green and
 * blue.
 */
#include "pages/ColorFromHexText.h"

#include <cstdint>

#include "foundation/Text.h"

namespace qvb {

ui::Color colorFromHexText(std::string_view text, double alpha) {
  if (text.empty()) return ui::Color::clear();
  // "0x" alone leaves no digits and gives black, not clear.
  if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) text.remove_prefix(2);
  std::uint64_t value = 0;
  for (char c : text) {
    int digit = c >= '0' && c <= '9'   ? c - '0'
                : c >= 'a' && c <= 'f' ? c - 'a' + 10
                : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                       : -1;
    if (digit < 0) break;
    // An overflowing number reads as the largest one.
    value = value << 4 | static_cast<std::uint64_t>(digit);
    // 64 bits hold the shifted value before the test, so "123456789" is caught and ends as white.
    if (value > 0xFFFFFFFFu) value = 0xFFFFFFFFu;
  }
  return ui::Color::rgb255(static_cast<unsigned>(value >> 16 & 0xFF),
                           static_cast<unsigned>(value >> 8 & 0xFF), static_cast<unsigned>(value & 0xFF),
                           alpha);
}

}  // namespace qvb
