/*
 * Keeps the user's cookies and member state behind one mutex, which each getter and setter locks
 * for its own call only; the getters return copies, so nothing refers to the state once the lock
 * is released. Cookies come in two forms: one text with one domain, or a list whose cookies each
 * have their own. The cookie setters replace both forms together, and cookieStringForHost chooses
 * between them by whether the list is empty.
 */
#include "services/social/UserManager.h"

#include <algorithm>

#include "core/AppContext.h"
#include "foundation/HttpClient.h"

namespace qvb {

UserManager& UserManager::shareInstance() { return AppContext::current().shared<UserManager>(); }

std::string UserManager::cookieString() const {
  std::lock_guard lock(mutex_);
  return cookieString_;
}

void UserManager::setCookieString(std::string cookies) { setCookieString(std::move(cookies), std::string()); }

void UserManager::setCookieString(std::string cookies, std::string domain) {
  std::lock_guard lock(mutex_);
  cookieString_ = std::move(cookies);
  cookieDomain_ = std::move(domain);
  // An old list left here would still win in cookieStringForHost, and the new text would not be
  // sent.
  cookies_.clear();
}

void UserManager::setCookies(std::vector<DomainCookie> cookies) {
  std::string text;
  // Cookies a=1 and b=2 give "a=1;b=2;".
  for (const auto& cookie : cookies) text += cookie.name + "=" + cookie.value + ";";
  std::lock_guard lock(mutex_);
  cookieString_ = std::move(text);
  cookieDomain_.clear();
  cookies_ = std::move(cookies);
}

std::string UserManager::cookieDomain() const {
  std::lock_guard lock(mutex_);
  return cookieDomain_;
}

std::string UserManager::cookieStringForHost(std::string_view host,
                                             const std::vector<fnd::HttpCookie>& jar) const {
  std::lock_guard lock(mutex_);
  if (!cookies_.empty()) {
    auto inJar = [&jar](const DomainCookie& c) {
      return std::any_of(jar.begin(), jar.end(), [&c](const fnd::HttpCookie& held) {
        // All three must match: a jar cookie of the same name under another path does not suppress
        // this one.
        return held.name == c.name && held.domain == c.domain && held.path == c.path;
      });
    };
    std::string text;
    for (const auto& cookie : cookies_)
      if (fnd::HttpClient::hostMatchesDomain(host, cookie.domain) && !inJar(cookie))
        text += cookie.name + "=" + cookie.value + ";";
    return text;
  }
  if (!fnd::HttpClient::hostMatchesDomain(host, cookieDomain_)) return {};
  return cookieString_;
}

}  // namespace qvb

namespace qvb {

bool UserManager::isLogin() const {
  std::lock_guard lock(mutex_);
  return isLogin_;
}

void UserManager::setIsLogin(bool isLogin) {
  std::lock_guard lock(mutex_);
  isLogin_ = isLogin;
}

std::string UserManager::headImageUrl() const {
  std::lock_guard lock(mutex_);
  return headImageUrl_;
}

void UserManager::setHeadImageUrl(std::string url) {
  std::lock_guard lock(mutex_);
  headImageUrl_ = std::move(url);
}

std::string UserManager::name() const {
  std::lock_guard lock(mutex_);
  return name_;
}

void UserManager::setName(std::string name) {
  std::lock_guard lock(mutex_);
  name_ = std::move(name);
}

}  // namespace qvb
