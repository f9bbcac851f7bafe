/*
 * Runs the life of view controllers: loading views on demand, containment, appearance callbacks,
 * and modal presentation. Appearance is a small state machine per controller: beginAppearance
 * sends the "will" calls and endAppearance the "did" calls, with a transition possibly running in
 * between. View tree changes outside such a transition arrive through viewMoved, which does both
 * steps at once. Presenting and dismissing start at the topmost container, relink the controllers
 * immediately, and leave the view removal, "did" calls and completion to a finish step that
 * scheduleTransitionEnd runs now or after the animation.
 */
#include "ui/ViewController.h"

#include <algorithm>

#include "foundation/Log.h"
#include "ui/Animation.h"
#include "ui/Application.h"
#include "ui/NavigationController.h"
#include "ui/Screen.h"
#include "ui/TabBarController.h"
#include "ui/UIContext.h"
#include "ui/Window.h"

namespace qvb::ui {

namespace {

// Views with an accessibility identifier (the launch image, the
// advertisement, the guide, the privacy card...) are what a person sees come
// and go at start-up; the trace names them.
void traceIdentifiedViews(const View& view, bool shown) {
  // A hidden view hides its subviews as well, so the whole branch goes unreported.
  if (view.isHidden()) return;
  if (!view.accessibilityIdentifier().empty())
    fnd::trace(std::string(shown ? "view shown " : "view gone ") + view.accessibilityIdentifier());
  for (const auto& sub : view.subviews()) traceIdentifiedViews(*sub, shown);
}

}  // namespace

namespace {

// A shared pointer to a controller; non-owning when nothing owns it shared.
std::shared_ptr<ViewController> holdOf(ViewController* c) {
  if (auto s = c->weak_from_this().lock()) return s;
  // The aliasing constructor with an empty owner gives a pointer that does not keep the controller
  // alive, for controllers that are not held by a shared pointer.
  return std::shared_ptr<ViewController>(std::shared_ptr<ViewController>{}, c);
}

void collect(View& v, std::vector<ViewController*>& out) {
  // The loaded test comes first because view() would otherwise load a view just by being asked.
  // Outer controllers are listed before those inside them.
  if (auto* c = v.viewController(); c && c->isViewLoaded() && c->view().get() == &v) out.push_back(c);
  for (auto& s : v.subviews()) collect(*s, out);
}

}  // namespace

ViewController::ViewController() = default;

namespace {
const DefaultOrientationPolicy* orientationPolicy() {
  auto* ctx = UIContext::currentOrNull();
  return ctx ? ctx->defaultOrientationPolicy() : nullptr;
}
}  // namespace

OrientationMask ViewController::supportedInterfaceOrientations() const {
  // A policy set on the context decides for controllers that do not override this; the fixed value
  // is used without one.
  if (auto* p = orientationPolicy()) return p->supportedInterfaceOrientations();
  return orientation_mask::AllButUpsideDown;
}

bool ViewController::shouldAutorotate() const {
  if (auto* p = orientationPolicy()) return p->shouldAutorotate();
  return true;
}

InterfaceOrientation ViewController::preferredInterfaceOrientationForPresentation() const {
  if (auto* p = orientationPolicy()) return p->preferredInterfaceOrientationForPresentation();
  return InterfaceOrientation::Unknown;
}

ViewController::~ViewController() {
  // The view may have been handed to another controller since, whose back pointer must stay.
  if (view_ && view_->controller_ == this) view_->controller_ = nullptr;
  for (auto& c : children_) c->parent_ = nullptr;
}

// Loads on first use. A view given through setView beforehand skips loadView but still gets its
// viewDidLoad.
const ViewPtr& ViewController::view() {
  if (!loaded_ || !view_) {
    // Set before viewDidLoad runs, so that calling view() from inside it returns the view instead
    // of loading again.
    loaded_ = true;
    if (!view_) loadView();
    // An overridden loadView may leave no view; an empty one stands in, so that callers can rely
    // on a non-null result.
    if (!view_) setView(std::make_shared<View>());
    viewDidLoad();
  }
  return view_;
}

// Setting null also clears the loaded flag, so the next view() builds a new view and calls
// viewDidLoad again.
void ViewController::setView(ViewPtr view) {
  if (view_ && view_->controller_ == this) view_->controller_ = nullptr;
  view_ = std::move(view);
  if (view_)
    view_->controller_ = this;
  else
    loaded_ = false;
}

void ViewController::loadView() {
  auto v = std::make_shared<View>();
  if (auto* ctx = UIContext::currentOrNull()) v->setFrame(ctx->screen().bounds());
  setView(std::move(v));
}

// Links the controllers only: the child's view is not inserted, and didMoveToParentViewController
// is not called here.
void ViewController::addChildViewController(std::shared_ptr<ViewController> child) {
  if (!child || child.get() == this || child->parent_ == this) return;
  // Making an ancestor a child would close a loop, and walks up the parents such as rootAncestor
  // would not end.
  for (ViewController* p = this; p; p = p->parent_)
    if (p == child.get()) {
      fnd::log("addChildViewController: " + child->className() + " is an ancestor; ignored");
      return;
    }
  if (child->parent_) child->removeFromParentViewController();
  // Called while the parent is still unset, so the child can tell that the move has not happened
  // yet.
  child->willMoveToParentViewController(this);
  child->parent_ = this;
  children_.push_back(std::move(child));
}

void ViewController::removeFromParentViewController() {
  ViewController* parent = parent_;
  if (!parent) return;
  // The parent's list may hold the last reference; this one keeps the controller alive through the
  // callback below.
  auto self = holdOf(this);
  std::erase_if(parent->children_, [&](const auto& c) { return c.get() == this; });
  parent_ = nullptr;
  didMoveToParentViewController(nullptr);
}

// Unlinks the child without calling it, unlike removeFromParentViewController.
void ViewController::detachChild(const std::shared_ptr<ViewController>& child) {
  if (!child || child->parent_ != this) return;
  std::erase(children_, child);
  child->parent_ = nullptr;
}

void ViewController::reorderChildren(std::vector<std::shared_ptr<ViewController>> children) {
  // Accepts only a list of the same length made up of present children; otherwise the old order
  // stays.
  if (children.size() != children_.size()) return;
  for (auto& c : children)
    if (c->parent_ != this) return;
  children_ = std::move(children);
}

NavigationController* ViewController::navigationController() const {
  // The search starts at the parent, so a navigation controller does not find itself, only the
  // nearest one around it.
  for (ViewController* p = parent_; p; p = p->parent_)
    if (auto* n = dynamic_cast<NavigationController*>(p)) return n;
  return nullptr;
}

TabBarController* ViewController::tabBarController() const {
  for (ViewController* p = parent_; p; p = p->parent_)
    if (auto* t = dynamic_cast<TabBarController*>(p)) return t;
  return nullptr;
}

// Follows containment only, not presentation, so a presented controller without a parent is its
// own root.
ViewController* ViewController::rootAncestor() {
  ViewController* r = this;
  while (r->parent_) r = r->parent_;
  return r;
}

EdgeInsets ViewController::safeAreaInsets() const {
  EdgeInsets in;
  if (auto* ctx = UIContext::currentOrNull()) {
    auto& app = ctx->application();
    in = ctx->screen().safeAreaInsets(app.statusBarOrientation(), app.isStatusBarHidden());
  }
  // The controller's own insets add to the screen's: 44 from the screen and 10 extra make 54.
  // Without a context only the extra ones count.
  in.top += additionalSafeArea_.top;
  in.left += additionalSafeArea_.left;
  in.bottom += additionalSafeArea_.bottom;
  in.right += additionalSafeArea_.right;
  return in;
}

// --- appearance ---

ViewController::AppearanceBatch ViewController::beginAppearance(View* subtree, bool appearing,
                                                                bool animated) {
  AppearanceBatch batch;
  batch.animated = animated;
  if (!subtree) return batch;
  std::vector<ViewController*> found;
  collect(*subtree, found);
  // The controllers are collected and held before the first callback, since a callback may change
  // the tree or release one of them.
  for (auto* c : found) batch.controllers.push_back(holdOf(c));
  std::vector<std::shared_ptr<ViewController>> changed;
  for (auto& c : batch.controllers) {
    // A controller caught halfway out may turn back: from Disappearing it goes to Appearing and
    // gets viewWillAppear without a viewDidDisappear.
    if (appearing &&
        (c->appearance_ == Appearance::Disappeared || c->appearance_ == Appearance::Disappearing)) {
      c->appearance_ = Appearance::Appearing;
      c->viewWillAppear(animated);
      changed.push_back(c);
    } else if (!appearing &&
               (c->appearance_ == Appearance::Appeared || c->appearance_ == Appearance::Appearing)) {
      c->appearance_ = Appearance::Disappearing;
      c->viewWillDisappear(animated);
      changed.push_back(c);
    }
  }
  // Only those whose state changed stay in the batch, so ending it leaves the others alone.
  batch.controllers = std::move(changed);
  return batch;
}

void ViewController::endAppearance(const AppearanceBatch& batch) {
  for (auto& c : batch.controllers) {
    // Goes by the present state, not by the direction the batch began with. If a controller turned
    // round meanwhile, the first batch to end completes the newer direction, and the second finds
    // nothing left to do.
    if (c->appearance_ == Appearance::Appearing) {
      c->appearance_ = Appearance::Appeared;
      c->viewDidAppear(batch.animated);
    } else if (c->appearance_ == Appearance::Disappearing) {
      c->appearance_ = Appearance::Disappeared;
      c->viewDidDisappear(batch.animated);
    }
  }
}

void ViewController::viewMoved(View& subtree, bool wasVisible, bool nowVisible) {
  // Moves within a visible window, or wholly outside one, are no appearance change.
  if (wasVisible == nowVisible) return;
  traceIdentifiedViews(subtree, nowVisible);
  // Controllers in a transition of their own are left to it.
  std::vector<ViewController*> found;
  collect(subtree, found);
  AppearanceBatch batch;
  for (auto* c : found) {
    // Only settled states are taken up, so a controller that beginAppearance has already started
    // does not get its callbacks twice when its view is attached or removed.
    if ((nowVisible && c->appearance_ == Appearance::Disappeared) ||
        (!nowVisible && c->appearance_ == Appearance::Appeared))
      batch.controllers.push_back(holdOf(c));
  }
  for (auto& c : batch.controllers) {
    c->appearance_ = nowVisible ? Appearance::Appearing : Appearance::Disappearing;
    if (nowVisible)
      c->viewWillAppear(false);
    else
      c->viewWillDisappear(false);
  }
  endAppearance(batch);
}

void ViewController::scheduleTransitionEnd(bool animated, std::function<void()> finish) {
  // One transition can be pending per controller, so an older one is completed before its finish
  // step is replaced.
  finishPendingTransition();
  if (!animated) {
    finish();
    return;
  }
  pendingFinish_ = std::move(finish);
  auto token = std::make_shared<int>(0);
  pendingToken_ = token;
  // The timer holds the token weakly, and the controller keeps it. If the controller is gone, or
  // the transition was finished early, the lock fails and the captured controller pointer is not
  // touched.
  std::weak_ptr<int> alive = token;
  Animation::after(Animation::kTransitionDuration, [this, alive] {
    if (alive.lock()) finishPendingTransition();
  });
}

void ViewController::finishPendingTransition() {
  if (!pendingFinish_) return;
  // Moved out and cleared before it runs, so a finish step that comes back here finds nothing
  // pending and one that starts a new transition does not lose it.
  auto finish = std::move(pendingFinish_);
  pendingFinish_ = nullptr;
  pendingToken_.reset();
  finish();
}

void ViewController::attemptRotationToDeviceOrientation() {
  auto* ctx = UIContext::currentOrNull();
  if (!ctx) return;
  if (auto w = ctx->application().keyWindow()) w->attemptRotation();
}

// --- presentation ---

std::string ViewController::presentationEvent(bool animated) const {
  return "present " + className() + " animated=" + (animated ? "1" : "0");
}

void ViewController::presentViewController(const std::shared_ptr<ViewController>& controller, bool animated,
                                           Completion completion) {
  if (!controller) return;
  ViewController* presenter = rootAncestor();
  auto hold = holdOf(presenter);
  // One controller can be presented at a time per presenter. On this and the later refusals the
  // completion is not called.
  if (presenter->presented_) {
    fnd::log("present " + controller->className() + " refused: " + presenter->className() +
             " already presents " + presenter->presented_->className());
    return;
  }
  if (controller->parent_ || controller->presenting_.lock() || controller.get() == presenter) {
    fnd::log("present " + controller->className() + " refused: it is already shown");
    return;
  }
  Window* window = presenter->isViewLoaded() ? presenter->view_->window() : nullptr;
  auto windowHold = window ? std::static_pointer_cast<Window>(window->weak_from_this().lock()) : nullptr;
  if (!window) {
    fnd::log("present " + controller->className() + " refused: " + presenter->className() +
             " is not in a window");
    return;
  }
  // Transitions still running on either side are completed first; a late finish step could
  // otherwise pull out views that this presentation has just put in.
  presenter->finishPendingTransition();
  controller->finishPendingTransition();

  fnd::trace(controller->presentationEvent(animated));
  presenter->presented_ = controller;
  controller->presenting_ = hold;
  controller->beingPresented_ = true;
  // Only a full-screen presentation makes the presenter disappear; under other styles its view
  // stays in the window and it gets no appearance calls.
  bool covers = controller->modalStyle_ == ModalPresentationStyle::FullScreen;

  const ViewPtr& shown = controller->view();
  shown->setFrame(window->bounds());
  AppearanceBatch hide;
  if (covers) hide = beginAppearance(presenter->view_.get(), false, animated);
  // Must come before addSubview: viewMoved then finds the controller already Appearing and leaves
  // it alone. Otherwise both callbacks would run at once as unanimated, before the transition has
  // ended.
  AppearanceBatch appear = beginAppearance(shown.get(), true, animated);
  window->addSubview(shown);

  std::weak_ptr<ViewController> weakPresented = controller;
  controller->scheduleTransitionEnd(
      animated, [hold, windowHold, weakPresented, covers, hide, appear, completion = std::move(completion)] {
        // The presenter's view is removed before the "did" calls, so its viewDidDisappear finds it
        // outside the window, and only if this presentation still stands. The completion follows
        // the "did" calls, and rotation is tried last.
        auto presented = weakPresented.lock();
        // The presenter's view leaves the window while a full-screen controller covers it.
        if (covers && presented && hold->presented_ == presented && hold->view_)
          hold->view_->removeFromSuperview();
        endAppearance(hide);
        endAppearance(appear);
        if (presented) presented->beingPresented_ = false;
        if (completion) completion();
        if (windowHold) windowHold->attemptRotation();
      });
}

// Dismisses what the root container presents or, if it presents nothing, that container itself.
// When A presents B and B presents C, calling this on B or C removes C, while calling it on A
// removes B and C.
void ViewController::dismissViewControllerAnimated(bool animated, Completion completion) {
  ViewController* presenter = rootAncestor();
  std::shared_ptr<ViewController> dismissed;
  if (presenter->presented_) {
    dismissed = presenter->presented_;
  } else if (auto p = presenter->presenting_.lock()) {
    dismissed = holdOf(presenter);
    presenter = p.get();
  } else {
    fnd::log("dismiss from " + className() + " ignored: nothing is presented");
    return;
  }
  // The pointer locked above has gone out of scope, so the presenter needs a reference of its own
  // from here on.
  auto hold = holdOf(presenter);
  presenter->finishPendingTransition();

  // Everything presented above goes with it.
  std::vector<std::shared_ptr<ViewController>> chain;
  for (auto c = dismissed; c; c = c->presented_) {
    // Finished before the next link is read, so a controller presented by a completion that runs
    // here still joins the chain.
    c->finishPendingTransition();
    chain.push_back(c);
  }
  fnd::trace("dismiss " + dismissed->className() + " animated=" + (animated ? "1" : "0"));
  // The links are cut before the appearance callbacks, so those already find the presentation
  // undone. From here on the chain keeps the controllers alive.
  for (auto& c : chain) {
    if (auto p = c->presenting_.lock()) p->presented_ = nullptr;
    c->presenting_.reset();
  }
  presenter->presented_ = nullptr;
  dismissed->beingDismissed_ = true;

  Window* window = dismissed->isViewLoaded() ? dismissed->view_->window() : nullptr;
  auto windowHold = window ? std::static_pointer_cast<Window>(window->weak_from_this().lock()) : nullptr;
  std::vector<AppearanceBatch> hides;
  // Runs from the topmost controller down, so C gets viewWillDisappear before the B that presented
  // it.
  for (auto it = chain.rbegin(); it != chain.rend(); ++it)
    hides.push_back(beginAppearance((*it)->isViewLoaded() ? (*it)->view_.get() : nullptr, false, animated));
  AppearanceBatch show;
  if (window && presenter->isViewLoaded()) {
    // Begun before the view goes back in, for the same reason as when presenting: viewMoved must
    // find it Appearing.
    show = beginAppearance(presenter->view_.get(), true, animated);
    // A presenter that was not covered is still in the window. One that was goes directly below
    // the leaving view, which stays in front until the finish step.
    if (presenter->view_->window() != window)
      window->insertSubviewBelow(presenter->view_, dismissed->view_.get());
  }

  // The finish step is kept on the dismissed controller, so presenting it again completes this
  // dismissal first. The captured chain holds the controllers until their views are out and the
  // "did" calls are made.
  dismissed->scheduleTransitionEnd(
      animated, [chain, hides, show, hold, windowHold, completion = std::move(completion)] {
        for (auto& c : chain)
          if (c->view_) c->view_->removeFromSuperview();
        for (auto& h : hides) endAppearance(h);
        endAppearance(show);
        chain.front()->beingDismissed_ = false;
        if (completion) completion();
        if (windowHold) windowHold->attemptRotation();
      });
}

}  // namespace qvb::ui
