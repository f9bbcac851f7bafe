#pragma once
// The colour reader of the native pages and the side menu: the text is one
// unsigned base-16 number ("0x" allowed; reading stops at the first other
// character, so "#ff0000" is black) as 0xRRGGBB; missing or empty: clear.

#include <string_view>

#include "ui/Color.h"

namespace qvb {

ui::Color colorFromHexText(std::string_view text, double alpha = 1);

}  // namespace qvb
