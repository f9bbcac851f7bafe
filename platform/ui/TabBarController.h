#pragma once
// A tab bar controller: owns one child per tab and shows the selected one's
// view, with its own bar along the bottom (49 points, plus the bottom inset
// on a notched screen). Selection is traced. As on the phone, the selected
// child's view is loaded and installed in the first layout pass once the
// controller's view is on a window, not while the controller loads; later
// selections swap views at once.

#include <memory>
#include <vector>

#include "ui/View.h"
#include "ui/ViewController.h"

namespace qvb::ui {

class TabBarController : public ViewController {
 public:
  static constexpr double kBarHeight = 49;
  // Means "none selected".
  static constexpr std::size_t kNoSelection = static_cast<std::size_t>(-1);

  TabBarController();
  ~TabBarController() override;
  std::string className() const override { return "UITabBarController"; }

  const std::vector<ViewControllerPtr>& viewControllers() const { return childViewControllers(); }
  // Selects the first one.
  void setViewControllers(const std::vector<ViewControllerPtr>& controllers, bool animated = false);
  std::size_t selectedIndex() const { return selected_; }
  // An index out of range is ignored.
  void setSelectedIndex(std::size_t index);
  ViewControllerPtr selectedViewController() const;
  void setSelectedViewController(const ViewController* controller);

  // The platform's own bar; subclasses may hide it and draw their own.
  const ViewPtr& tabBar() const { return tabBar_; }

  void loadView() override;
  void viewDidLayoutSubviews() override;

 private:
  friend class TabContainerView;
  void show(const ViewControllerPtr& from, const ViewControllerPtr& to);
  void installSelected();

  std::size_t selected_ = kNoSelection;
  ViewPtr tabBar_;
};

}  // namespace qvb::ui
