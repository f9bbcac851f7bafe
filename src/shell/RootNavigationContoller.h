#pragma once
// The navigation container the tab bar and the side menu wrap their pages in:
// the pages draw their own bars, so it hides its bar once its view loads.

#include <string>

#include "ui/NavigationController.h"

namespace qvb {

class RootNavigationContoller : public ui::NavigationController {
 public:
  using ui::NavigationController::NavigationController;
  std::string className() const override { return "RootNavigationContoller"; }

  void viewDidLoad() override;
};

}  // namespace qvb
