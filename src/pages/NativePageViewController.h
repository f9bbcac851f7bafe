#pragma once
// What the native pages (home, list, member, classification) share: the
// part of the link their pattern's "*" matched, a title, and their place
// under the tab bar: they show the bar while they are a tab's root and hide
// it when pushed, and they take the function tabs' "TabBarFunctionClick"
// meant for their own tab to their page functions. Each page grows its own
// behaviour on top. Main thread.

#include <string>

#include "foundation/NotificationCenter.h"
#include "ui/ViewController.h"

namespace qvb {

class NativePageActions;

class NativePageViewController : public ui::ViewController {
 public:
  ~NativePageViewController() override;

  // The part of the link that the "*" of the page's address pattern matched.
  const std::string& param() const { return param_; }
  void setParam(std::string param) { param_ = std::move(param); }
  // The tab's navigation title.
  const std::string& myTitle() const { return myTitle_; }
  void setMyTitle(std::string title) { myTitle_ = std::move(title); }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;

  // A function tab or drop-up row: acts only when "previousIndex" names the
  // page's own tab under a tab bar and "function" is not "0".
  void tabBarFunctionClick(const fnd::Notification& note);

  // The page functions its bar buttons, function tabs and links reach.
  virtual NativePageActions& pageActions() = 0;

 protected:
  // Whether the page acts on function tabs (the classification page does not).
  virtual bool takesTabFunctions() const { return true; }

 private:
  std::string param_;
  std::string myTitle_;
  fnd::NotificationCenter* notifications_ = nullptr;
  fnd::NotificationCenter::Token token_ = 0;
};

}  // namespace qvb
