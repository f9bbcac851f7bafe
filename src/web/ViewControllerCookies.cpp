// The page's copy of the shared HTTP cookie storage in the user defaults:
// saved after every finished load, restored at set-up, so cookies survive
// a relaunch.

#include <string_view>

#include "core/AppContext.h"
#include "foundation/HttpClient.h"
#include "foundation/Log.h"
#include "web/ViewController.h"

namespace qvb {

namespace {

constexpr const char* kCookieSaveKey = "org.morlip.cookiesave";

}  // namespace

void ViewController::saveCookies() {
  AppContext& ctx = AppContext::current();
  fnd::Bytes archive = fnd::archiveCookies(ctx.httpClient().cookieStorage().cookies());
  // The user defaults write through: the copy is on disk when this returns.
  if (!ctx.userDefaults().setObject(kCookieSaveKey, fnd::Value(std::move(archive))))
    fnd::log("web page: the cookie copy could not be saved");
}

void ViewController::loadSavedCookies() {
  AppContext& ctx = AppContext::current();
  std::optional<fnd::Value> saved = ctx.userDefaults().objectForKey(kCookieSaveKey);
  if (!saved || !saved->is_binary()) return;
  const fnd::Bytes& bytes = saved->get_binary();
  auto cookies =
      fnd::unarchiveCookies(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  if (!cookies) {
    fnd::log("web page: the saved cookie copy does not read; nothing restored");
    return;
  }
  fnd::HttpCookieStorage& storage = ctx.httpClient().cookieStorage();
  for (const fnd::HttpCookie& cookie : *cookies) storage.setCookie(cookie);
}

}  // namespace qvb
