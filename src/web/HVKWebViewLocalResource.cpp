// The wrapper's side of local resource replacement: the replace list and
// the switching of "http" and "https" interception.

#include "foundation/Log.h"
#include "web/HVKWebView.h"

namespace qvb {

std::optional<HVKWebView::ReplaceList> HVKWebView::readFile() { return std::nullopt; }

std::optional<fnd::Value> HVKWebView::jsonStringToKeyValues(const std::string&) { return std::nullopt; }

void HVKWebView::wkRegisterScheme() { fnd::log("HVKWebView: local resource replacement is not built yet"); }

void HVKWebView::wkUNRegisterScheme() {}

void HVKWebView::openAndCloseWKRegisterSchemeWithSwitch(bool) {}

}  // namespace qvb
