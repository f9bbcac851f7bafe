#pragma once
// The bottom tab bar controller, as a placeholder until the tab bar is
// built: a plain tab bar controller with no tabs, holding the fields the web
// container reads and writes.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "ui/Color.h"
#include "ui/ImageView.h"
#include "ui/TabBarController.h"

namespace qvb {

class GXViewController : public ui::TabBarController {
 public:
  GXViewController();
  std::string className() const override { return "GXViewController"; }

  // Selects a tab (the bar's own selection).
  void selectedIndex(std::int64_t index);
  using ui::TabBarController::selectedIndex;

  // The bar's current alpha and lasting colour, and whether a page changed
  // its alpha or colour for itself only.
  double tabAlpha = 1;
  std::optional<ui::Color> tabForeverColor;
  bool changeTabbarAlpha = false;
  bool changeTabbarColor = false;
  // The bar's background view.
  std::shared_ptr<ui::ImageView> tabBarView = std::make_shared<ui::ImageView>();
};

}  // namespace qvb
