#pragma once
// Opens an address outside the app: in the system browser or one of three
// browser apps, chosen by a small code (0 system, 1 UC, 2 QQ, 3 Chrome).
// Only http and https addresses are given to a browser; another scheme would
// open an app or a local file around the app's own gates. Main thread.

#include <functional>
#include <optional>
#include <string>

namespace qvb {

class BrowserType {
 public:
  const std::string& url() const { return url_; }
  void setUrl(std::string url) { url_ = std::move(url); }

  // Opens url() in the browser of `code` (0 to 3); another code does nothing.
  void dealWithBrowserBType(int code);
  // Asks the system to open url() unchanged.
  void goToSystemBrowser();
  // The browser app's URL when the system can open it, else the system
  // browser.
  void goToUCBrowser();
  void goToQQBrowser();
  void goToGoogleBrowser();

  // The class form, which reports: `done` gets 0 when the browser opened the
  // address, 1 when opening failed (a refused address too), 2 when the
  // system cannot open the browser's URL (no fallback here). A missing
  // address counts as empty. `done` runs on the main run loop.
  static void openUrl(const std::optional<std::string>& address, int code, std::function<void(int)> done);

  // The URL that opens `address` in browser `code`, "" for another code.
  // Chrome's URL takes the address without its scheme part, except in the
  // class form, which takes it whole.
  enum class Form { Instance, Class };
  static std::string browserUrl(const std::string& address, int code, Form form);
  // Configuration "BrowserType" as a code: missing or empty is 0, "0" to
  // "3" are themselves, anything else nullopt (opens nothing).
  static std::optional<int> configuredCode();

 private:
  void goToBrowserApp(int code);
  std::string url_;
};

}  // namespace qvb
