#pragma once
// Colours from texts: the configuration's colour rule and the "#RRGGBB"
// reader used for colours that pages send; a colour as an R, G, B, A
// dictionary.

#include <optional>
#include <string_view>

#include "foundation/Value.h"
#include "ui/Color.h"

namespace qvb {

// The configuration colour rule: the text read as one unsigned hexadecimal
// number (leading white space skipped, an optional "0x"/"0X", digits up to
// the first other character, 0 without digits, so "#FF0000", "-FF0000" and
// "" give black); red bits 16-23, green 8-15, blue 0-7.
ui::Color colorFromConfigText(std::string_view text, double alpha = 1);
// The same rule for readers that treat an empty text as "not set": the
// clear colour for an empty text.
ui::Color colorFromConfigTextOrClear(std::string_view text, double alpha = 1);
// A colour key of the configuration: missing, null or empty gives the clear
// colour, anything else the rule.
ui::Color configColor(std::string_view key, double alpha = 1);

// "#RRGGBB", "0XRRGGBB" or "RRGGBB", trimmed and case-blind: the clear
// colour for fewer than six characters, nullopt when the prefix removed does
// not leave exactly six; a pair that does not start with a hexadecimal digit
// reads as 0.
std::optional<ui::Color> colorWithHexString(std::string_view text, double alpha);

// {"R", "G", "B", "A"}: the components as numbers from 0 to 1.
fnd::Value getRGBDictionary(const ui::Color& color);
// The "A" of getRGBDictionary.
double getAlpah(const ui::Color& color);

}  // namespace qvb
