// Members of the page controller whose behaviour comes with later work. Each
// does the least its callers need and logs one line naming what is missing.

#include "foundation/Log.h"
#include "web/ViewController.h"

namespace qvb {

namespace {

void notBuilt(std::string_view what) { fnd::log("web page: " + std::string(what) + " not built yet"); }

}  // namespace

// No list can open before the function lists exist: nothing to close.
void ViewController::hiddenNavFunctionList() {}

void ViewController::leftCopyBtnAction() { notBuilt("left button page function " + leftBtnStrFunction_); }
void ViewController::rightCopyBtnAction() { notBuilt("right button page function " + rightBtnStrFunction_); }

void ViewController::statusBarOrientationChange(const fnd::Notification&) { notBuilt("orientation layout"); }
void ViewController::tabBarClick(const fnd::Notification&) { notBuilt("\"TabBarClick\" handling"); }
void ViewController::tabBarFunctionClick(const fnd::Notification&) {
  notBuilt("\"TabBarFunctionClick\" handling");
}
void ViewController::QRCodeResult(const fnd::Notification&) { notBuilt("\"QRCodeResult\" handling"); }
void ViewController::QRCodeResult12(const fnd::Notification&) { notBuilt("\"QRCodeResult12\" handling"); }
void ViewController::changeTabbarBgColor(const fnd::Notification&) { notBuilt("\"tabbarcolor\" handling"); }
void ViewController::statusBarHidden(const fnd::Notification&) { notBuilt("\"StatusBarHidden\" handling"); }
void ViewController::suspersionBtnClick(const fnd::Notification&) {
  notBuilt("\"SuspersionBtnClick\" handling");
}
void ViewController::setCopyrightBtn(const fnd::Notification&) { notBuilt("\"setCopyrightBtn\" handling"); }
void ViewController::jumpToWUVO() { notBuilt("promotion button action"); }
void ViewController::tabBarHidden(bool hidden) { notBuilt(hidden ? "tab bar hiding" : "tab bar showing"); }

// The page-driven bars: the state a load reads, without the animation.
void ViewController::jsHiddenNavBar(bool hidden) {
  navBarHideen = hidden;
  notBuilt(hidden ? "navigation bar hiding" : "navigation bar showing");
}
void ViewController::jsHiddenTabbar(bool hidden) {
  if (tabBarController()) tabBarHidden(hidden);
}

}  // namespace qvb
