#pragma once
// The logged-in user's state, one per process.

#include <mutex>
#include <string>
#include <string_view>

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

  // The cookie text when `host` is the recorded domain or lies under it (the
  // browser's domain rule); "" for any other host or when none is recorded.
  std::string cookieStringForHost(std::string_view host) const;

 private:
  mutable std::mutex mutex_;  // set on the main thread, read by requests on the global queue
  std::string cookieString_;
  std::string cookieDomain_;
};

}  // namespace qvb
