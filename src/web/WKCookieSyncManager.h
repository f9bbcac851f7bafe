#pragma once
// The cookie manager: the one process pool every web view of the container
// shares (so they share one cookie store and session), and the copy of the
// shared HTTP cookie storage into the web engine through a hidden page at
// the sync address. No sync address is set anywhere yet, so the copy does
// nothing until one is. One per app context; main thread only.

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "foundation/HttpClient.h"
#include "web/WebView.h"

namespace qvb {

class AppContext;

class WKCookieSyncManager : public web::NavigationDelegate {
 public:
  // Defines setCookie(name, value, days), getCookie(name) and
  // delCookie(name) in the hidden page.
  static const char* const kCookieScript;

  explicit WKCookieSyncManager(AppContext& ctx);
  ~WKCookieSyncManager() override;
  static WKCookieSyncManager& sharedWKCookieSyncManager();

  // The shared pool: the factory's default one, which every web view of the
  // app is given.
  const std::shared_ptr<web::ProcessPool>& processPool();
  // The sync address the copy loads; empty: none.
  std::string url;
  // The hidden web view of the last copy; null before one.
  const std::shared_ptr<web::WebView>& webView() const { return webView_; }

  // Copies the shared HTTP cookie storage into the engine: loads the sync
  // address in a new hidden web view on the shared pool and sets every
  // cookie there by script once it has loaded. Nothing without an address.
  void setCookie();
  // The cookie script followed by one setCookie(...) per cookie, names and
  // values as string literals nothing in them can end.
  static std::string cookieScript(const std::vector<fnd::HttpCookie>& cookies);

  // web::NavigationDelegate of the hidden web view.
  void didFinishNavigation(web::WebView& webView) override;

 private:
  AppContext& ctx_;
  std::once_flag poolOnce_;
  std::shared_ptr<web::ProcessPool> processPool_;
  std::shared_ptr<web::WebView> webView_;
};

}  // namespace qvb
