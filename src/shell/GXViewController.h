#pragma once
// The bottom tab bar controller, as a placeholder until the tab bar is
// built: a plain tab bar controller with no tabs.

#include <string>

#include "ui/TabBarController.h"

namespace qvb {

class GXViewController : public ui::TabBarController {
 public:
  GXViewController();
  std::string className() const override { return "GXViewController"; }
};

}  // namespace qvb
