#pragma once
// A font value: a family name, a size in points and a weight. Nothing is
// drawn, so a font is only what a label or button was told to use; text
// measures (TextMeasure) and the trace read its size and weight.

#include <string>

namespace qvb::ui {

struct Font {
  // The platform's weight scale: 0 is regular, lighter below (to -1),
  // heavier above (to 1).
  static constexpr double kWeightRegular = 0;
  static constexpr double kWeightMedium = 0.23;
  static constexpr double kWeightSemibold = 0.3;
  static constexpr double kWeightBold = 0.4;

  std::string name = "system";
  double pointSize = 17;
  bool bold = false;
  double weight = kWeightRegular;

  static Font systemFont(double size, double weight = kWeightRegular) {
    return {"system", size, false, weight};
  }
  static Font boldSystemFont(double size) { return {"system", size, true}; }
  // The weight the text is set in: a bold font is at least bold.
  double effectiveWeight() const { return bold && !(weight > kWeightBold) ? kWeightBold : weight; }
  bool operator==(const Font&) const = default;
};

// "system 18", with " weight=0.5" after it when the weight is not regular.
std::string describeFont(const Font& font);
// Just that weight part: "" for a regular font.
std::string describeWeight(const Font& font);

}  // namespace qvb::ui
