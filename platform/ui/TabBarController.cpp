/*
 * Keeps one child controller per tab and puts the selected child's view under the bar. Selection
 * changes go through show(), which takes out the outgoing view and then installs the new one, at
 * once on a window or else in a later layout pass. That pass reaches installSelected() through the
 * container view, which holds a plain pointer back to the controller.
 */
#include "ui/TabBarController.h"

#include "foundation/Log.h"
#include "ui/Screen.h"
#include "ui/UIContext.h"

namespace qvb::ui {

// The controller's own view: its layout pass installs the selected child.
class TabContainerView : public View {
 public:
  explicit TabContainerView(TabBarController* owner) : owner_(owner) {}
  void layoutSubviews() override {
    if (owner_) owner_->installSelected();
  }
  TabBarController* owner_;
};

TabBarController::TabBarController() : tabBar_(std::make_shared<View>()) {
  tabBar_->setBackgroundColor(Color::white());
}

// The container is shared and may outlive the controller, so its back pointer is cleared to keep a
// later layout pass from calling a dead object.
TabBarController::~TabBarController() {
  if (auto* container = dynamic_cast<TabContainerView*>(isViewLoaded() ? view().get() : nullptr))
    container->owner_ = nullptr;
}

void TabBarController::setViewControllers(const std::vector<ViewControllerPtr>& controllers, bool animated) {
  auto from = selectedViewController();
  // A copy, because the loop removes children from the live list.
  auto old = childViewControllers();
  for (auto& c : old) {
    c->willMoveToParentViewController(nullptr);
    // The selected child's view stays for show() to handle: if that child is again the first tab,
    // its view is never taken out.
    if (c != from && c->isViewLoaded() && isViewLoaded() && c->view()->superview() == view().get())
      c->view()->removeFromSuperview();
    c->removeFromParentViewController();
  }
  for (auto& c : controllers) {
    // A controller listed twice already has this parent the second time, so it gets one tab.
    if (!c || c.get() == this || c->parentViewController() == this) continue;
    if (c->parentViewController() || c->presentingViewController()) {
      fnd::log("tab bar: " + c->className() + " is already shown; left out");
      continue;
    }
    addChildViewController(c);
    c->didMoveToParentViewController(this);
  }
  selected_ = childViewControllers().empty() ? kNoSelection : 0;
  show(from, selectedViewController());
}

ViewControllerPtr TabBarController::selectedViewController() const {
  const auto& tabs = childViewControllers();
  return selected_ < tabs.size() ? tabs[selected_] : nullptr;
}

void TabBarController::setSelectedIndex(std::size_t index) {
  const auto& tabs = childViewControllers();
  if (index >= tabs.size()) return;
  auto from = selectedViewController();
  selected_ = index;
  fnd::trace("tab " + std::to_string(index) + " " + tabs[index]->className());
  if (from != tabs[index]) show(from, tabs[index]);
}

void TabBarController::setSelectedViewController(const ViewController* controller) {
  const auto& tabs = childViewControllers();
  for (std::size_t i = 0; i < tabs.size(); ++i)
    if (tabs[i].get() == controller) return setSelectedIndex(i);
}

void TabBarController::show(const ViewControllerPtr& from, const ViewControllerPtr& to) {
  if (!isViewLoaded()) return;
  if (from && from != to && from->isViewLoaded() && from->view()->superview() == view().get())
    from->view()->removeFromSuperview();
  if (view()->window())
    installSelected();
  else
    view()->setNeedsLayout();
}

// Runs on every layout pass, so it returns early when the view is already in place. Calling view()
// here is what loads a tab's view on first showing.
void TabBarController::installSelected() {
  auto to = selectedViewController();
  if (!to || !view()->window()) return;
  if (to->isViewLoaded() && to->view()->superview() == view().get()) return;
  to->view()->setFrame(view()->bounds());
  view()->insertSubviewBelow(to->view(), tabBar_.get());
}

void TabBarController::loadView() {
  auto container = std::make_shared<TabContainerView>(this);
  if (auto* ctx = UIContext::currentOrNull()) container->setFrame(ctx->screen().bounds());
  setView(container);
  container->addSubview(tabBar_);
}

// With a bottom inset of 34, the bar is 49 + 34 = 83 high; in bounds 812 high its top is at 729.
// The child fills the full bounds and runs beneath the bar.
void TabBarController::viewDidLayoutSubviews() {
  const Rect& b = view()->bounds();
  double height = kBarHeight;
  if (auto* ctx = UIContext::currentOrNull()) height += ctx->screen().bottomInset(b.height() > b.width());
  tabBar_->setFrame({0, b.height() - height, b.width(), height});
  if (auto sel = selectedViewController();
      sel && sel->isViewLoaded() && sel->view()->superview() == view().get())
    sel->view()->setFrame(b);
}

}  // namespace qvb::ui
