/*
 * Finds the tab bar controller that holds a page, and the page's place among its tabs, from the
 * controller tree at each call.
 */
#include "pages/TabBarHost.h"

#include "ui/NavigationController.h"
#include "ui/TabBarController.h"

namespace qvb {

// Also null when the tab bar controller found is not a TabBarHost.
TabBarHost* TabBarHost::of(const ui::ViewController& controller) {
  return dynamic_cast<TabBarHost*>(controller.tabBarController());
}

std::int64_t TabBarHost::tabIndexOf(const ui::ViewController& controller) {
  ui::TabBarController* tabs = controller.tabBarController();
  if (!tabs) return 0;
  const ui::ViewController* tab = &controller;
  if (auto* nav = controller.navigationController(); nav && nav->parentViewController() == tabs) tab = nav;
  const auto& children = tabs->viewControllers();
  for (std::size_t i = 0; i < children.size(); ++i)
    if (children[i].get() == tab) return static_cast<std::int64_t>(i);
  // A page not found among the tabs gets the first tab's index.
  return 0;
}

}  // namespace qvb
