#pragma once
// What the app, browser, window and cache commands need of the web
// container: its outside browsers, its window stack, its local resource
// switch and its caches. The web view wrapper implements it beside
// BridgeHost, so the bridge never names the container. Main thread only.

#include <functional>
#include <string>

namespace qvb {

class AppWindowHost {
 public:
  virtual ~AppWindowHost() = default;

  // Opens an address in the browser configuration "BrowserType" names
  // (escaped as a URL string first; http and https only).
  virtual void openWithUrl(const std::string& url) = 0;
  // The outside browsers' reporting form: `done` gets 0 opened, 1 opening
  // failed or the address was refused, 2 the browser cannot be opened.
  virtual void openUrlWithBrowser(const std::string& url, int code, std::function<void(int)> done) = 0;
  // Pushes a window for a page's address: http, https and the bundle's own
  // files; anything else is logged and opens nothing.
  virtual void openWindowFromPage(const std::string& url) = 0;
  // Pops the top window, reloading the one below when `refresh`.
  virtual void closeWindowWithRefresh(bool refresh) = 0;
  // Local resource replacement on and off.
  virtual void wkRegisterScheme() = 0;
  virtual void wkUNRegisterScheme() = 0;
  // The size of every cache, written with a unit ("1.50 M").
  virtual std::string cacheSizeText() = 0;
  // What clears the caches: runs on any thread, holds nothing of the main
  // thread's, and answers whether nothing that should go is left.
  virtual std::function<bool()> cacheCleaner() = 0;
};

}  // namespace qvb
