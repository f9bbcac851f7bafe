// Members of the page controller whose behaviour comes with later work. Each
// does the least its callers need and logs one line naming what is missing.

#include "bridge/QRCommands.h"
#include "foundation/Log.h"
#include "web/HVKWebView.h"
#include "web/ViewController.h"

namespace qvb {

namespace {

void notBuilt(std::string_view what) { fnd::log("web page: " + std::string(what) + " not built yet"); }

}  // namespace

void ViewController::share() { notBuilt("share panel"); }
void ViewController::gotoBarCode() { QRCommands::scanFromPage(myWebView_); }

void ViewController::QRCodeResult(const fnd::Notification&) { notBuilt("\"QRCodeResult\" handling"); }
void ViewController::QRCodeResult12(const fnd::Notification&) { notBuilt("\"QRCodeResult12\" handling"); }

}  // namespace qvb
