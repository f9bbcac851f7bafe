#pragma once
// A font value: a family name and a size in points. Nothing is drawn, so a
// font is only what a label or button was told to use.

#include <string>

namespace qvb::ui {

struct Font {
  std::string name = "system";
  double pointSize = 17;
  bool bold = false;

  static Font systemFont(double size) { return {"system", size, false}; }
  static Font boldSystemFont(double size) { return {"system", size, true}; }
  bool operator==(const Font&) const = default;
};

}  // namespace qvb::ui
