/*
 * Hands an address to the system browser or a browser app by wrapping it in that app's own URL
 * scheme. The instance methods work on url_ and fall back to the system browser when the app's URL
 * cannot be opened; the static openUrl takes its address as an argument, reports a result and has
 * no fallback. Both build the URL with browserUrl and check the bare address with
 * OutsideAddress::forBrowser before opening.
 */
#include "web/BrowserType.h"

#include "bridge/OutsideAddress.h"
#include "core/AppContext.h"
#include "core/Config.h"
#include "ui/Application.h"

namespace qvb {

namespace {

constexpr const char* kUser = "browser";

ui::Application& application() { return AppContext::current().ui().application(); }

}  // namespace

std::string BrowserType::browserUrl(const std::string& address, int code, Form form) {
  switch (code) {
    case 0:
      return address;
    case 1:
      return "ucbrowser://" + address;
    case 2:
      return "mttbrowser://url=" + address;
    case 3: {
      if (form == Form::Class) return "googlechrome://" + address;
      // Only the leading scheme goes: the last "://" may be one inside the
      // query ("?r=https://b.com"), which would open another site.
      auto at = address.find("://");
      return "googlechrome://" + (at == std::string::npos ? address : address.substr(at + 3));
    }
    default:
      return "";
  }
}

std::optional<int> BrowserType::configuredCode() {
  std::string text = configText("BrowserType");
  if (text.empty()) return 0;
  // Exactly one character is accepted, so "3" gives 3 while "4", "03" and " 1" give nullopt.
  if (text.size() == 1 && text[0] >= '0' && text[0] <= '3') return text[0] - '0';
  return std::nullopt;
}

void BrowserType::dealWithBrowserBType(int code) {
  switch (code) {
    case 0:
      return goToSystemBrowser();
    case 1:
      return goToUCBrowser();
    case 2:
      return goToQQBrowser();
    case 3:
      return goToGoogleBrowser();
    default:
      return;
  }
}

void BrowserType::goToSystemBrowser() {
  if (!OutsideAddress::forBrowser(url_, kUser)) return;
  application().openURL(url_);
}

void BrowserType::goToUCBrowser() { goToBrowserApp(1); }
void BrowserType::goToQQBrowser() { goToBrowserApp(2); }
void BrowserType::goToGoogleBrowser() { goToBrowserApp(3); }

void BrowserType::goToBrowserApp(int code) {
  // Checks the bare address, since the wrapped one would show only the browser app's scheme.
  if (!OutsideAddress::forBrowser(url_, kUser)) return;
  std::string browser = browserUrl(url_, code, Form::Instance);
  if (application().canOpenURL(browser))
    application().openURL(browser);
  else
    goToSystemBrowser();
}

void BrowserType::openUrl(const std::optional<std::string>& address, int code,
                          std::function<void(int)> done) {
  auto answer = [&done](int result) {
    AppContext::current().runLoop().post([done = std::move(done), result] {
      if (done) done(result);
    });
  };
  std::string text = address.value_or("");
  std::string browser = browserUrl(text, code, Form::Class);
  // This test comes first, so an address that would also be refused still reports 2 when the
  // browser's URL cannot be opened. Both early answers are posted, so `done` does not run inside
  // this call.
  if (!application().canOpenURL(browser)) return answer(2);
  if (!OutsideAddress::forBrowser(text, kUser)) return answer(1);
  application().openURL(browser, [done = std::move(done)](bool ok) {
    if (done) done(ok ? 0 : 1);
  });
}

}  // namespace qvb
