#pragma once
// A view controller: owns its view (made on first use by loadView, then
// viewDidLoad), gets the appearance callbacks as its view comes and goes on
// a visible window, contains child controllers, and presents and dismisses
// others over the whole window. Animated transitions call viewDidAppear /
// viewDidDisappear and the completion after Animation::kTransitionDuration
// on the run loop; unanimated ones at once. Main thread only.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/Geometry.h"
#include "ui/Orientation.h"
#include "ui/View.h"

namespace qvb::ui {

class NavigationController;
class TabBarController;
class Window;

// Only FullScreen takes the presenter's view off the window (and so makes it
// disappear); Automatic, the default, shows as a page sheet.
enum class ModalPresentationStyle {
  FullScreen,
  PageSheet,
  FormSheet,
  OverFullScreen,
  OverCurrentContext,
  Automatic
};

class ViewController : public std::enable_shared_from_this<ViewController> {
 public:
  using Completion = std::function<void()>;

  ViewController();
  virtual ~ViewController();
  ViewController(const ViewController&) = delete;
  ViewController& operator=(const ViewController&) = delete;

  // The platform's (or the subclass's) class name, for traces.
  virtual std::string className() const { return "UIViewController"; }

  // The view, loaded on first use.
  const ViewPtr& view();
  bool isViewLoaded() const { return loaded_ && view_; }
  void loadViewIfNeeded() { view(); }
  // Installs a view. Set before the first view(), it stands in for
  // loadView's, and viewDidLoad still runs at that first view(). None
  // unloads: the next view() loads again.
  void setView(ViewPtr view);

  const std::string& title() const { return title_; }
  virtual void setTitle(std::string t) { title_ = std::move(t); }

  // Life cycle, for subclasses.
  virtual void loadView();
  virtual void viewDidLoad() {}
  virtual void viewWillAppear(bool animated) {}
  virtual void viewDidAppear(bool animated) {}
  virtual void viewWillDisappear(bool animated) {}
  virtual void viewDidDisappear(bool animated) {}
  virtual void viewWillLayoutSubviews() {}
  virtual void viewDidLayoutSubviews() {}

  enum class Appearance { Disappeared, Appearing, Appeared, Disappearing };
  Appearance appearance() const { return appearance_; }
  bool isVisible() const {
    return appearance_ == Appearance::Appeared || appearance_ == Appearance::Appearing;
  }

  // Child containment. The parent owns its children; the child's parent
  // pointer is non-owning.
  void addChildViewController(std::shared_ptr<ViewController> child);
  void removeFromParentViewController();
  const std::vector<std::shared_ptr<ViewController>>& childViewControllers() const { return children_; }
  ViewController* parentViewController() const { return parent_; }
  virtual void willMoveToParentViewController(ViewController* parent) {}
  virtual void didMoveToParentViewController(ViewController* parent) {}
  // The nearest navigation / tab bar controller above, if any.
  NavigationController* navigationController() const;
  TabBarController* tabBarController() const;

  // Presentation. Presenting needs a presenter on a window and a controller
  // that is neither presented nor contained; a presenter that already
  // presents refuses too (each refusal is logged, no completion).
  void presentViewController(const std::shared_ptr<ViewController>& controller, bool animated,
                             Completion completion = {});
  // Dismisses what this controller presents, or, when it presents nothing,
  // this controller from its presenter.
  void dismissViewControllerAnimated(bool animated, Completion completion = {});
  const std::shared_ptr<ViewController>& presentedViewController() const { return presented_; }
  std::shared_ptr<ViewController> presentingViewController() const { return presenting_.lock(); }
  ModalPresentationStyle modalPresentationStyle() const { return modalStyle_; }
  virtual void setModalPresentationStyle(ModalPresentationStyle s) { modalStyle_ = s; }
  bool isBeingPresented() const { return beingPresented_; }
  bool isBeingDismissed() const { return beingDismissed_; }

  // Orientation, asked by the window when it decides how to rotate. The
  // defaults follow the UI context's default policy when one is installed.
  virtual OrientationMask supportedInterfaceOrientations() const;
  virtual bool shouldAutorotate() const;
  // Unknown: no preference.
  virtual InterfaceOrientation preferredInterfaceOrientationForPresentation() const;
  // Asks the key window to turn to an orientation the top controller allows.
  static void attemptRotationToDeviceOrientation();

  const EdgeInsets& additionalSafeAreaInsets() const { return additionalSafeArea_; }
  void setAdditionalSafeAreaInsets(EdgeInsets in) { additionalSafeArea_ = in; }
  // The screen's safe area for the current orientation plus the additional insets.
  EdgeInsets safeAreaInsets() const;

  // The presenter at the root of this controller's containment.
  ViewController* rootAncestor();

  // Platform use: a view subtree moved onto or off a visible window.
  static void viewMoved(View& subtree, bool wasVisible, bool nowVisible);
  // Platform use: appearance transitions of every controller whose view is
  // in `subtree`, parents first.
  struct AppearanceBatch {
    std::vector<std::shared_ptr<ViewController>> controllers;
    bool animated = false;
  };
  static AppearanceBatch beginAppearance(View* subtree, bool appearing, bool animated);
  static void endAppearance(const AppearanceBatch& batch);
  // Runs a pending animated transition's end now; a new transition first
  // finishes the one under way.
  void finishPendingTransition();

 protected:
  // Schedules the end of a transition: at once, or after the transition time.
  void scheduleTransitionEnd(bool animated, std::function<void()> finish);
  // For containers: takes a child out without the move callbacks, and
  // reorders the children (the same set).
  void detachChild(const std::shared_ptr<ViewController>& child);
  void reorderChildren(std::vector<std::shared_ptr<ViewController>> children);
  // The trace event of this controller's presentation.
  virtual std::string presentationEvent(bool animated) const;

 private:
  ViewPtr view_;
  bool loaded_ = false;
  std::string title_;
  std::vector<std::shared_ptr<ViewController>> children_;
  ViewController* parent_ = nullptr;
  std::shared_ptr<ViewController> presented_;
  std::weak_ptr<ViewController> presenting_;
  ModalPresentationStyle modalStyle_ = ModalPresentationStyle::Automatic;
  Appearance appearance_ = Appearance::Disappeared;
  EdgeInsets additionalSafeArea_;
  bool beingPresented_ = false, beingDismissed_ = false;
  std::function<void()> pendingFinish_;
  std::shared_ptr<int> pendingToken_;
};

using ViewControllerPtr = std::shared_ptr<ViewController>;

}  // namespace qvb::ui
