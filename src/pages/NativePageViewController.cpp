/*
 * Ties a native page to its tab: it listens for function-tab taps from load until destruction and
 * sets the tab bar's visibility at each appearance. A tap is broadcast, so each listening page
 * checks that its own tab is meant before passing the code to pageActions().
 */
#include "pages/NativePageViewController.h"

#include "core/AppContext.h"
#include "pages/NativePageActions.h"
#include "pages/TabBarHost.h"
#include "ui/NavigationController.h"

namespace qvb {

NativePageViewController::~NativePageViewController() {
  // Both are unset if the view never loaded or the page takes no tab functions.
  if (notifications_ && token_) notifications_->removeObserver(token_);
}

void NativePageViewController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  if (!takesTabFunctions()) return;
  notifications_ = &AppContext::current().notificationCenter();
  std::weak_ptr<ui::ViewController> weak = weak_from_this();
  token_ = notifications_->addObserver("TabBarFunctionClick", [weak, this](const fnd::Notification& note) {
    if (weak.lock()) tabBarFunctionClick(note);
  });
}

void NativePageViewController::viewWillAppear(bool animated) {
  ui::ViewController::viewWillAppear(animated);
  TabBarHost* host = TabBarHost::of(*this);
  if (!host) return;
  // A tab's root shows the bar; a pushed page hides it while it shows.
  auto* nav = navigationController();
  // One page in the stack, or no navigation controller, shows the bar; two or more hide it.
  host->tabBarHidden(nav && nav->viewControllers().size() > 1);
}

void NativePageViewController::tabBarFunctionClick(const fnd::Notification& note) {
  if (!note.object.is_object() || !tabBarController()) return;
  const std::string previous = fnd::textOrEmpty(fnd::member(note.object, "previousIndex"));
  const std::string function = fnd::textOrEmpty(fnd::member(note.object, "function"));
  // A missing index names no tab, not the first.
  if (previous.empty() || TabBarHost::tabIndexOf(*this) != fnd::integerText(previous) || function == "0")
    return;
  pageActions().tabFunction(function);
}

}  // namespace qvb
