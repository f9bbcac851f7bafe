/*
 * Describes a font as its name, point size and, only when it is not regular, its weight.
 */
#include "ui/Font.h"

#include "ui/GraphicsContext.h"

namespace qvb::ui {

std::string describeWeight(const Font& font) {
  double w = font.effectiveWeight();
  return w == Font::kWeightRegular ? std::string() : " weight=" + describeNumber(w);
}

std::string describeFont(const Font& font) {
  return font.name + " " + describeNumber(font.pointSize) + describeWeight(font);
}

}  // namespace qvb::ui
