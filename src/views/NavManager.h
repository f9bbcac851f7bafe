#pragma once
// A process-wide holder of a navigation bar's two colours. Nothing reads it
// yet; the pages take their bar colours from the configuration. Any thread
// may reach the instance; the colours are for the main thread.

#include <optional>

#include "ui/Color.h"

namespace qvb {

class NavManager {
 public:
  // Made on the first call, exactly once, with both colours unset; it lives
  // as long as the app context.
  static NavManager& shareInstance();

  const std::optional<ui::Color>& titleColor() const { return titleColor_; }
  void setTitleColor(std::optional<ui::Color> color) { titleColor_ = color; }
  const std::optional<ui::Color>& bgColor() const { return bgColor_; }
  void setBgColor(std::optional<ui::Color> color) { bgColor_ = color; }

 private:
  std::optional<ui::Color> titleColor_;
  std::optional<ui::Color> bgColor_;
};

}  // namespace qvb
