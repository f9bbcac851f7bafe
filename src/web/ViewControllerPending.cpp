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

void ViewController::gotoBarCode() { QRCommands::scanFromPage(myWebView_); }
void ViewController::openRedPacket() { notBuilt("red packet"); }

void ViewController::setCopyrightBtn(const fnd::Notification&) { notBuilt("\"setCopyrightBtn\" handling"); }
void ViewController::jumpToWUVO() { notBuilt("promotion button action"); }

}  // namespace qvb
