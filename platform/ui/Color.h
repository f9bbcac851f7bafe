#pragma once
// A colour value: red, green, blue and alpha from 0 to 1.

namespace qvb::ui {

struct Color {
  double red = 0, green = 0, blue = 0, alpha = 0;

  static Color clear() { return {0, 0, 0, 0}; }
  static Color black() { return {0, 0, 0, 1}; }
  static Color white() { return {1, 1, 1, 1}; }
  // Components from 0 to 255, as the colour texts give them.
  static Color rgb255(unsigned r, unsigned g, unsigned b, double alpha = 1) {
    return {r / 255.0, g / 255.0, b / 255.0, alpha};
  }
  Color withAlpha(double a) const { return {red, green, blue, a}; }

  bool operator==(const Color&) const = default;
};

}  // namespace qvb::ui
