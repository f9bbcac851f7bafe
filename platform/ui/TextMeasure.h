#pragma once
// Text measures, the same on every machine: Pango lays the text out in one
// font the build installs (WenQuanYi Micro Hei, CJK included), at 72 dots an
// inch so one point is one pixel. The font's name in a Font is ignored; its
// size and weight count. Any thread.

#include <string_view>

#include "ui/Font.h"
#include "ui/Geometry.h"

namespace qvb::ui {

class TextMeasure {
 public:
  // The size of the text on one line (line breaks start new lines).
  static Size sizeOf(std::string_view text, const Font& font);
  static double widthOf(std::string_view text, const Font& font) { return sizeOf(text, font).width; }
  // The size of the text wrapped at `width` (words, then characters), with
  // `lineSpacing` points between lines.
  static Size sizeOf(std::string_view text, const Font& font, double width, double lineSpacing = 0);
  // The Pango weight (100 thin to 1000 ultraheavy, 400 regular) of a weight
  // on the platform's scale (Font): its named steps fall on Pango's (medium
  // 500, semibold 600, bold 700, ...), weights between them in proportion,
  // anything outside -1..1 at the ends.
  static int pangoWeight(double weight);
};

}  // namespace qvb::ui
