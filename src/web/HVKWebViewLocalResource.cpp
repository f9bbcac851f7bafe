// The wrapper's side of local resource replacement: the replace list and
// the switching of "http" and "https" interception. The registration is the
// web views' loading system's, global to every web view; the flag tells the
// wrapper what it last asked for.

#include "core/AppContext.h"
#include "core/Config.h"
#include "web/HVKWebView.h"
#include "web/LocalResourceList.h"

namespace qvb {

std::optional<HVKWebView::ReplaceList> HVKWebView::readFile() {
  if (!configOn("isReadResource")) return std::nullopt;
  return LocalResourceList::read();
}

std::optional<fnd::Value> HVKWebView::jsonStringToKeyValues(const std::string& text) {
  return LocalResourceList::parse(text);
}

void HVKWebView::wkRegisterScheme() {
  isWKRegisterScheme_ = true;
  web::WebViewFactory& factory = context().webViewFactory();
  factory.registerSchemeForCustomProtocol("http");
  factory.registerSchemeForCustomProtocol("https");
}

void HVKWebView::wkUNRegisterScheme() {
  isWKRegisterScheme_ = false;
  web::WebViewFactory& factory = context().webViewFactory();
  factory.unregisterSchemeForCustomProtocol("http");
  factory.unregisterSchemeForCustomProtocol("https");
}

void HVKWebView::openAndCloseWKRegisterSchemeWithSwitch(bool on) {
  if (!configOn("isReadResource")) return;
  if (on && !isWKRegisterScheme_)
    wkRegisterScheme();
  else if (!on && isWKRegisterScheme_)
    wkUNRegisterScheme();
}

}  // namespace qvb
