// What the bridge's app, browser, window and cache commands ask of the
// wrapper: outside browsers, windows pushed for a page, the caches.

#include <cstdio>

#include "bridge/OutsideAddress.h"
#include "core/AppContext.h"
#include "foundation/Log.h"
#include "foundation/Url.h"
#include "web/BrowserType.h"
#include "web/CacheManager.h"
#include "web/HVKWebView.h"

namespace qvb {

void HVKWebView::openWithUrl(const std::string& url) {
  auto code = BrowserType::configuredCode();
  if (!code) return;
  BrowserType browser;
  browser.setUrl(escapeUrlString(url));
  browser.dealWithBrowserBType(*code);
}

void HVKWebView::openUrlWithBrowser(const std::string& url, int code, std::function<void(int)> done) {
  BrowserType::openUrl(url, code, std::move(done));
}

void HVKWebView::openWindowFromPage(const std::string& url) {
  auto address = OutsideAddress::read(url, "OpenWindow");
  if (!address) return;
  const std::string& scheme = address->scheme();
  // The window's own policy governs what loads in it; a page may not push
  // one for a script, a local file or another app's address.
  if (scheme != "http" && scheme != "https" && !(scheme == "file" && isBundleFileUrl(url))) {
    fnd::log("OpenWindow: refused a " + scheme + " address");
    return;
  }
  openNewWindowWithUrl(url);
}

std::string HVKWebView::cacheSizeText() {
  // As text with six decimals first, as the size always went to the page.
  char bytes[64];
  std::snprintf(bytes, sizeof bytes, "%f", static_cast<double>(CacheManager::sizeOfAllCache()) * 1024 * 1024);
  return CacheManager::transformedValue(fnd::Value(bytes));
}

std::function<bool()> HVKWebView::cacheCleaner() {
  return [sandbox = context().sandbox()] { return CacheManager::cleanCache(sandbox); };
}

}  // namespace qvb
