/*
 * Keeps a stack of child controllers and swaps views when its top changes. Push, pop and
 * setViewControllers edit the child list at once, then hand the old and new top to swapTop, which
 * places the new view and schedules the end. That end removes the old view, closes the appearance
 * calls and sends the remaining parent notices. Before the view is loaded only the stack changes,
 * and loadView later shows whichever controller is then on top.
 */
#include "ui/NavigationController.h"

#include "foundation/Log.h"
#include "ui/GraphicsContext.h"
#include "ui/UIContext.h"
#include "ui/Window.h"

namespace qvb::ui {

namespace {
// With no window, or a hidden one, swapTop begins no appearance calls.
bool onVisibleWindow(const View& v) {
  Window* w = v.window();
  return w && w->isVisible();
}
}  // namespace

NavigationController::NavigationController(const ViewControllerPtr& root)
    : popGesture_(std::make_shared<ScreenEdgePanGestureRecognizer>()) {
  popGesture_->setEdges(rect_edge::Left);
  popGesture_->addTarget(
      [this](GestureRecognizer& g) {
        auto& pan = static_cast<PanGestureRecognizer&>(g);
        // Only the release counts; the loaded check comes first because the next line needs the
        // view's width.
        if (g.state() != GestureState::Ended || !isViewLoaded()) return;
        // The drag must pass a third of the width: in a 320-point view 107 points pop and 106 do
        // not.
        if (pan.translationInView(view().get()).x > view()->bounds().width() / 3)
          popViewControllerAnimated(true);
      },
      "handleNavigationTransition:");
  // The root skips swapTop, since there is no earlier top to replace; loadView places its view.
  if (root) {
    addChildViewController(root);
    root->didMoveToParentViewController(this);
  }
}

NavigationController::~NavigationController() {
  // The swipe may outlive this controller on a view someone still holds.
  popGesture_->removeAllTargets();
}

ViewControllerPtr NavigationController::topViewController() const {
  const auto& stack = childViewControllers();
  return stack.empty() ? nullptr : stack.back();
}

ViewControllerPtr NavigationController::visibleViewController() const {
  if (presentedViewController()) return presentedViewController();
  return topViewController();
}

void NavigationController::loadView() {
  ViewController::loadView();
  view()->addGestureRecognizer(popGesture_);
  if (auto top = topViewController()) {
    top->view()->setFrame(view()->bounds());
    view()->addSubview(top->view());
  }
}

void NavigationController::viewDidLayoutSubviews() {
  // Checking isViewLoaded first keeps a layout pass from asking for a view that is not there yet,
  // and a view now held elsewhere is not resized.
  if (auto top = topViewController(); top && top->isViewLoaded() && top->view()->superview() == view().get())
    top->view()->setFrame(view()->bounds());
}

void NavigationController::swapTop(const ViewControllerPtr& from, const ViewControllerPtr& to, bool animated,
                                   bool pushing, const std::vector<ViewControllerPtr>& leaving) {
  // Held by the end block below, so that a controller owned by a shared pointer lives until its
  // transition closes.
  auto self = std::static_pointer_cast<NavigationController>(weak_from_this().lock());
  // With no view there is nothing to animate, so the parent notices go out immediately.
  if (!isViewLoaded()) {
    if (pushing && to) to->didMoveToParentViewController(this);
    for (auto& c : leaving) c->didMoveToParentViewController(nullptr);
    return;
  }
  finishPendingTransition();
  bool visible = onVisibleWindow(*view());
  AppearanceBatch hide, show;
  if (to) to->loadViewIfNeeded();
  if (visible && from && from->isViewLoaded()) hide = beginAppearance(from->view().get(), false, animated);
  if (to) {
    const ViewPtr& v = to->view();
    v->setFrame(view()->bounds());
    if (visible) show = beginAppearance(v.get(), true, animated);
    // A push lays the new view on top. Otherwise it goes beneath the old one, which covers it
    // until the end block takes it away.
    if (pushing || !from || !from->isViewLoaded())
      view()->addSubview(v);
    else
      view()->insertSubviewBelow(v, from->view().get());
  }
  scheduleTransitionEnd(animated, [this, self, from, to, hide, show, pushing, leaving] {
    // The old controller may be the top again by the time this runs, and its view must then stay.
    if (from && from->isViewLoaded() && from != topViewController() &&
        from->view()->superview() == view().get())
      from->view()->removeFromSuperview();
    endAppearance(hide);
    endAppearance(show);
    if (pushing && to) to->didMoveToParentViewController(this);
    for (auto& c : leaving) c->didMoveToParentViewController(nullptr);
  });
}

void NavigationController::pushViewController(const ViewControllerPtr& controller, bool animated) {
  if (!controller) return;
  if (controller->parentViewController() || controller->presentingViewController() ||
      controller.get() == this) {
    fnd::log("push " + controller->className() + " refused: it is already shown");
    return;
  }
  auto from = topViewController();
  fnd::trace("push " + controller->className() + " animated=" + (animated ? "1" : "0"));
  addChildViewController(controller);
  swapTop(from, controller, animated, true, {});
}

// Keeps the first `keep` controllers and returns the rest, lowest first. With A, B, C, D and keep
// 1, the result is B, C, D, where D is the old top and A the new one. Keep 0 would empty the stack
// and a keep of the full size removes nothing, so both return an empty list.
std::vector<ViewControllerPtr> NavigationController::popTo(std::size_t keep, bool animated) {
  // A copy, because detachChild changes the live list while stack[keep - 1] is still needed.
  auto stack = childViewControllers();
  if (keep == 0 || keep >= stack.size()) return {};
  auto from = stack.back();
  std::vector<ViewControllerPtr> leaving(stack.begin() + static_cast<std::ptrdiff_t>(keep), stack.end());
  fnd::trace("pop " + from->className() + " animated=" + (animated ? "1" : "0"));
  for (auto& c : leaving) {
    c->willMoveToParentViewController(nullptr);
    c->finishPendingTransition();
  }
  // Out of the stack at once; their views leave when the transition ends.
  for (auto it = leaving.rbegin(); it != leaving.rend(); ++it) {
    auto c = *it;
    if (c != from && c->isViewLoaded() && c->view()->superview() == view().get())
      c->view()->removeFromSuperview();
    detachChild(c);
  }
  swapTop(from, stack[keep - 1], animated, false, leaving);
  return leaving;
}

ViewControllerPtr NavigationController::popViewControllerAnimated(bool animated) {
  // Three controllers give keep 2, so one leaves. A lone root gives 0, and an empty stack wraps
  // round to the largest size_t; popTo turns down both.
  auto popped = popTo(childViewControllers().size() - 1, animated);
  return popped.empty() ? nullptr : popped.front();
}

std::vector<ViewControllerPtr> NavigationController::popToRootViewControllerAnimated(bool animated) {
  return popTo(1, animated);
}

std::vector<ViewControllerPtr> NavigationController::popToViewController(const ViewController* controller,
                                                                         bool animated) {
  const auto& stack = childViewControllers();
  // The controller found is itself kept, so index 1 gives keep 2. Naming the current top pops
  // nothing.
  for (std::size_t i = 0; i < stack.size(); ++i)
    if (stack[i].get() == controller) return popTo(i + 1, animated);
  return {};
}

// Drops the children missing from the new list, adopts the new ones, then sets the order. A
// dropped old top keeps its view and waits for its last parent notice until swapTop ends the
// transition; other dropped children get both here.
void NavigationController::setViewControllers(std::vector<ViewControllerPtr> controllers, bool animated) {
  auto from = topViewController();
  auto old = childViewControllers();
  for (auto& c : old) {
    if (std::find(controllers.begin(), controllers.end(), c) != controllers.end()) continue;
    c->willMoveToParentViewController(nullptr);
    if (c != from && c->isViewLoaded() && c->view()->superview() == view().get())
      c->view()->removeFromSuperview();
    detachChild(c);
    if (c != from) c->didMoveToParentViewController(nullptr);
  }
  std::vector<ViewControllerPtr> stack;
  for (auto& c : controllers) {
    // Nulls, this controller and repeats are skipped: A, null, B, A becomes A, B.
    if (!c || c.get() == this || std::find(stack.begin(), stack.end(), c) != stack.end()) continue;
    if (c->parentViewController() != this) {
      if (c->parentViewController() || c->presentingViewController()) {
        fnd::log("setViewControllers: " + c->className() + " is already shown; left out");
        continue;
      }
      addChildViewController(c);
      c->didMoveToParentViewController(this);
    }
    stack.push_back(c);
  }
  reorderChildren(stack);
  auto to = topViewController();
  // With the same top no view is swapped, even if controllers below it changed.
  if (to == from) return;
  if (to) fnd::trace("push " + to->className() + " animated=" + (animated ? "1" : "0"));
  std::vector<ViewControllerPtr> leaving;
  if (from && from->parentViewController() != this) leaving.push_back(from);
  // Pushing is false because new controllers heard of their parent in the loop above; true would
  // tell the top a second time.
  swapTop(from, to, animated, false, leaving);
}

void NavigationController::setNavigationBarTintColor(const Color& color) {
  barTint_ = color;
  fnd::trace("navigation bar tint=" + describeColor(color));
}

void NavigationController::setNavigationBarTranslucent(bool translucent) {
  barTranslucent_ = translucent;
  fnd::trace(std::string("navigation bar translucent=") + (translucent ? "1" : "0"));
}

}  // namespace qvb::ui
