#pragma once
// A window: the root of a view tree, holding its root controller's view and
// the views of presented controllers above it. Made key and visible, it
// registers with the application, and the controllers on it appear. It
// decides rotations from the top full-screen controller's answers.

#include <memory>

#include "ui/View.h"
#include "ui/ViewController.h"

namespace qvb::ui {

// Where a window stands among the others: a higher level lies in front.
struct WindowLevel {
  static constexpr double Normal = 0;
  static constexpr double StatusBar = 1000;
  static constexpr double Alert = 2000;
};

class Window : public View {
 public:
  Window();
  explicit Window(Rect frame);
  ~Window() override;
  std::string className() const override { return "UIWindow"; }

  const ViewControllerPtr& rootViewController() const { return root_; }
  // Loads the controller's view at once and puts it under everything else.
  void setRootViewController(ViewControllerPtr controller);

  // Needs the window to be owned by a shared pointer.
  void makeKeyAndVisible();
  bool isKeyWindow() const;
  bool isVisible() const { return visible_ && !isHidden(); }
  // Normal unless set; see Application::windowsFrontToBack.
  double windowLevel() const { return level_; }
  void setWindowLevel(double level) { level_ = level; }

  // The root controller, or the top of what it presents.
  ViewControllerPtr topViewController() const;
  // The controller whose orientation answers count: the top full-screen one.
  ViewControllerPtr orientationController() const;
  // Turns the interface to the device orientation when the orientation
  // controller allows it, else keeps the current one when allowed, else the
  // controller's preferred one, else the first one it allows.
  void attemptRotation();

  void layoutSubviews() override;

 private:
  ViewControllerPtr root_;
  bool visible_ = false;
  double level_ = WindowLevel::Normal;
};

using WindowPtr = std::shared_ptr<Window>;

}  // namespace qvb::ui
