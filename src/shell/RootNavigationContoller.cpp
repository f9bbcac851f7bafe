/*
 * Hides the navigation bar after the base class has handled the loaded view.
 */
#include "shell/RootNavigationContoller.h"

namespace qvb {

void RootNavigationContoller::viewDidLoad() {
  ui::NavigationController::viewDidLoad();
  setNavigationBarHidden(true, false);
}

}  // namespace qvb
