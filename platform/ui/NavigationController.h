#pragma once
// A navigation controller: owns its stack of controllers (its children) and
// shows the top one's view filling its own. Push and pop are traced; animated
// ones finish after Animation::kTransitionDuration.

#include <memory>
#include <vector>

#include "ui/ScreenEdgePanGestureRecognizer.h"
#include "ui/ViewController.h"

namespace qvb::ui {

class NavigationController : public ViewController {
 public:
  explicit NavigationController(const ViewControllerPtr& root = nullptr);
  ~NavigationController() override;
  std::string className() const override { return "UINavigationController"; }

  const std::vector<ViewControllerPtr>& viewControllers() const { return childViewControllers(); }
  ViewControllerPtr topViewController() const;
  // The top controller, or what it presents.
  ViewControllerPtr visibleViewController() const;

  // A controller already contained or presented is refused (logged).
  void pushViewController(const ViewControllerPtr& controller, bool animated);
  // None when only the root is left.
  ViewControllerPtr popViewControllerAnimated(bool animated);
  std::vector<ViewControllerPtr> popToRootViewControllerAnimated(bool animated);
  // Empty when the controller is not in the stack.
  std::vector<ViewControllerPtr> popToViewController(const ViewController* controller, bool animated);
  void setViewControllers(std::vector<ViewControllerPtr> controllers, bool animated = false);

  bool isNavigationBarHidden() const { return barHidden_; }
  void setNavigationBarHidden(bool hidden, bool animated = false) { barHidden_ = hidden; }

  // The bar's tint (the colour of its buttons) and whether content shows
  // through it; each change is traced "navigation bar tint=rgba(R,G,B,A)" or
  // "navigation bar translucent=0|1".
  const Color& navigationBarTintColor() const { return barTint_; }
  void setNavigationBarTintColor(const Color& color);
  bool isNavigationBarTranslucent() const { return barTranslucent_; }
  void setNavigationBarTranslucent(bool translucent);

  // The left-edge swipe that pops the top controller.
  const std::shared_ptr<ScreenEdgePanGestureRecognizer>& interactivePopGestureRecognizer() const {
    return popGesture_;
  }

  void loadView() override;
  void viewDidLayoutSubviews() override;

 private:
  std::vector<ViewControllerPtr> popTo(std::size_t keep, bool animated);
  void swapTop(const ViewControllerPtr& from, const ViewControllerPtr& to, bool animated, bool pushing,
               const std::vector<ViewControllerPtr>& leaving);

  bool barHidden_ = false;
  // The platform's default tint, a blue.
  Color barTint_ = Color::rgb255(0, 122, 255);
  bool barTranslucent_ = true;
  std::shared_ptr<ScreenEdgePanGestureRecognizer> popGesture_;
};

}  // namespace qvb::ui
