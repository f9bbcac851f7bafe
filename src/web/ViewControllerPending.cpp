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
void ViewController::showLeftNavBarTable(ui::Button&) { notBuilt("left function list"); }
void ViewController::showRightNavBarTable(ui::Button&) { notBuilt("right function list"); }

void ViewController::share() { notBuilt("share panel"); }
void ViewController::gotoBarCode() { notBuilt("scanner"); }
void ViewController::gotoAbout() { notBuilt("About page"); }
void ViewController::openURLWithBrowser() { notBuilt("outside browser"); }
void ViewController::openRedPacket() { notBuilt("red packet"); }

// Until the tab bar keeps its selection, the home tab is tab 0.
long long ViewController::homeTabIndex() const { return 0; }

void ViewController::statusBarOrientationChange(const fnd::Notification&) { notBuilt("orientation layout"); }
void ViewController::QRCodeResult(const fnd::Notification&) { notBuilt("\"QRCodeResult\" handling"); }
void ViewController::QRCodeResult12(const fnd::Notification&) { notBuilt("\"QRCodeResult12\" handling"); }
void ViewController::statusBarHidden(const fnd::Notification&) { notBuilt("\"StatusBarHidden\" handling"); }
void ViewController::setCopyrightBtn(const fnd::Notification&) { notBuilt("\"setCopyrightBtn\" handling"); }
void ViewController::jumpToWUVO() { notBuilt("promotion button action"); }
void ViewController::tabBarHidden(bool hidden) { notBuilt(hidden ? "tab bar hiding" : "tab bar showing"); }
ui::View* ViewController::tabBarView() const { return nullptr; }
double ViewController::tabBarAlphaMemory() const { return 0; }
void ViewController::jsChangeTabbarBtnTitle(const std::string&, const std::string&, const std::string&,
                                            const std::string&, std::int64_t, const std::string&,
                                            const std::string&, const std::string&, const std::string&,
                                            const std::string&, const std::string&, std::int64_t,
                                            const std::string&) {
  notBuilt("tab button rewrite");
}

}  // namespace qvb
