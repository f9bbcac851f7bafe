// The page controller's scan function: the bridge's scanner answers the page.

#include "bridge/QRCommands.h"
#include "web/HVKWebView.h"
#include "web/ViewController.h"

namespace qvb {

void ViewController::gotoBarCode() { QRCommands::scanFromPage(myWebView_); }

}  // namespace qvb
