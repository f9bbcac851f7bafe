#pragma once
// The logged-in user's state, one per process.

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/HttpClient.h"

namespace qvb {

class UserManager {
 public:
  static UserManager& shareInstance();

  // Cookie pairs from the latest web responses, each written "name=value;".
  std::string cookieString() const;
  // Replaces the cookie text. Without a domain the text is kept but sent to
  // no host: cookies of unknown origin must not leak to other sites.
  void setCookieString(std::string cookies);
  // Replaces the cookie text and records the host name (or cookie domain)
  // the cookies belong to.
  void setCookieString(std::string cookies, std::string domain);
  std::string cookieDomain() const;

  // A site cookie with the domain and path it belongs to.
  struct DomainCookie {
    std::string name;
    std::string value;
    std::string domain;
    std::string path = "/";
  };
  // Replaces the cookie text with these cookies, each kept with its domain:
  // cookieString() holds them all, cookieStringForHost() a host's own.
  void setCookies(std::vector<DomainCookie> cookies);

  // The cookie text when `host` is the recorded domain or lies under it (the
  // browser's domain rule); "" for any other host or when none is recorded.
  // A cookie of `jar` (the HTTP client's own store, which sends its cookies
  // itself) with the same name, domain and path is left out, so a request
  // carries each cookie once.
  std::string cookieStringForHost(std::string_view host, const std::vector<fnd::HttpCookie>& jar = {}) const;

  // The member state the member page reads from its server's reply.
  bool isLogin() const;
  void setIsLogin(bool isLogin);
  std::string headImageUrl() const;
  void setHeadImageUrl(std::string url);
  std::string name() const;
  void setName(std::string name);

 private:
  mutable std::mutex mutex_;  // set on the main thread, read by requests on the global queue
  std::string cookieString_;
  std::string cookieDomain_;
  // Set by setCookies(); empty otherwise.
  std::vector<DomainCookie> cookies_;
  bool isLogin_ = false;
  std::string headImageUrl_;
  std::string name_;
};

}  // namespace qvb
