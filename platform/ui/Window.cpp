/*
 * Holds a root controller's view at the bottom of the window and tracks the controllers presented
 * from it by following their presented links. makeKeyAndVisible marks the window visible,
 * registers it with the application and then lets the controllers appear. attemptRotation combines
 * the application's allowed orientations with those of the controller picked by
 * orientationController.
 */
#include "ui/Window.h"

#include "foundation/Log.h"
#include "ui/Application.h"
#include "ui/Screen.h"
#include "ui/UIContext.h"

namespace qvb::ui {

Window::Window() {
  if (auto* ctx = UIContext::currentOrNull()) setFrame(ctx->screen().bounds());
}

Window::Window(Rect frame) : View(frame) {}

Window::~Window() = default;

void Window::setRootViewController(ViewControllerPtr controller) {
  if (controller == root_) return;
  // Checking isViewLoaded first keeps view() from loading a view just to remove it.
  if (root_ && root_->isViewLoaded() && root_->view()->superview() == this)
    root_->view()->removeFromSuperview();
  root_ = std::move(controller);
  if (!root_) return;
  const ViewPtr& v = root_->view();
  v->setFrame(bounds());
  insertSubview(v, 0);
  if (isVisible()) fnd::trace("window root=" + root_->className());
}

void Window::makeKeyAndVisible() {
  auto self = std::static_pointer_cast<Window>(weak_from_this().lock());
  // Read before the flags change, so viewMoved can tell a first showing from a repeated call.
  bool wasVisible = isVisible();
  visible_ = true;
  setHidden(false);
  if (auto* ctx = UIContext::currentOrNull()) {
    if (self)
      ctx->application().setKeyWindow(self);
    else
      fnd::log("makeKeyAndVisible: a window not owned by a shared pointer cannot become key");
  }
  fnd::trace("window key root=" + (root_ ? root_->className() : std::string("none")));
  ViewController::viewMoved(*this, wasVisible, true);
}

bool Window::isKeyWindow() const {
  auto* ctx = UIContext::currentOrNull();
  return ctx && ctx->application().keyWindow().get() == this;
}

ViewControllerPtr Window::topViewController() const {
  ViewControllerPtr top = root_;
  while (top && top->presentedViewController()) top = top->presentedViewController();
  return top;
}

ViewControllerPtr Window::orientationController() const {
  ViewControllerPtr chosen = root_;
  // Other presentation styles are passed over but the walk goes on: with root, a page sheet and a
  // FullScreen controller above it, the last is chosen.
  for (auto c = root_ ? root_->presentedViewController() : nullptr; c; c = c->presentedViewController())
    if (c->modalPresentationStyle() == ModalPresentationStyle::FullScreen) chosen = c;
  return chosen;
}

void Window::attemptRotation() {
  auto* ctx = UIContext::currentOrNull();
  auto top = orientationController();
  if (!ctx || !top) return;
  auto& app = ctx->application();
  OrientationMask mask = top->supportedInterfaceOrientations() & app.supportedInterfaceOrientations();
  if (mask == 0) return;
  InterfaceOrientation current = app.statusBarOrientation();
  InterfaceOrientation device = app.deviceOrientation();
  InterfaceOrientation next = current;
  // With Portrait current, the device in LandscapeLeft and both allowed, a controller that refuses
  // to autorotate stays in Portrait, because neither branch changes next.
  if (top->shouldAutorotate() && (maskOf(device) & mask)) {
    next = device;
  } else if (!(maskOf(current) & mask)) {
    InterfaceOrientation preferred = top->preferredInterfaceOrientationForPresentation();
    if (maskOf(preferred) & mask) {
      next = preferred;
    } else {
      for (auto o : {InterfaceOrientation::Portrait, InterfaceOrientation::LandscapeRight,
                     InterfaceOrientation::LandscapeLeft, InterfaceOrientation::PortraitUpsideDown})
        if (maskOf(o) & mask) {
          next = o;
          break;
        }
    }
  }
  if (next != current) app.setStatusBarOrientation(next);
}

// Controllers whose views sit elsewhere, or are not loaded, keep their frames.
void Window::layoutSubviews() {
  for (auto c = root_; c; c = c->presentedViewController())
    if (c->isViewLoaded() && c->view()->superview() == this) c->view()->setFrame(bounds());
}

}  // namespace qvb::ui
