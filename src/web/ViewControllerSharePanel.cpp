// Page function "0": the share panel for the shown page.

#include "bridge/ShareCommands.h"
#include "web/HVKWebView.h"
#include "web/ViewController.h"

namespace qvb {

// The page's share data first; the panel then fills what the page left out
// (its address, the app icon) and asks the page's charset.
void ViewController::share() {
  std::weak_ptr<ViewController> weak = self();
  getshareMsg([weak](const ShareMsg& msg) {
    auto strong = weak.lock();
    if (strong && strong->myWebView_) ShareCommands::shareFromPage(strong->myWebView_, msg);
  });
}

}  // namespace qvb
