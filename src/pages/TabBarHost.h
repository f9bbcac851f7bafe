#pragma once
// What a page needs of the bottom tab bar controller that holds it: hiding
// and showing the bar, selecting a tab, and the page's own tab index. The
// tab bar controller implements it; pages find it through their tab bar
// controller. Main thread.

#include <cstdint>

namespace qvb::ui {
class ViewController;
}

namespace qvb {

class TabBarHost {
 public:
  virtual ~TabBarHost() = default;
  // Slides the bar out of sight below the view, or back.
  virtual void tabBarHidden(bool hidden) = 0;
  // Selects tab `index` as if its button were touched; an index that names
  // no tab button is ignored.
  virtual void selectedIndex(std::int64_t index) = 0;

  // The tab host of the tab bar controller that holds `controller`, if any.
  static TabBarHost* of(const ui::ViewController& controller);
  // The page's tab index: the position, among its tab bar controller's
  // children, of the navigation container that holds it (or of the page
  // itself when the tab holds it directly); 0 without a tab bar.
  static std::int64_t tabIndexOf(const ui::ViewController& controller);
};

}  // namespace qvb
