#pragma once
// The shared URL cache: responses kept by address, which the web views
// answer from before going to the network. The app stores what it wants a
// page to get without a request (a bundled image for an outside address).
//
// Addresses are compared as a web engine writes the address it requests
// (scheme and host in lower case, no default port, no fragment); a text that
// does not parse is kept as it stands. Safe from any thread;
// observers run on the thread that made the change, after it.

#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace qvb::fnd {

struct CachedUrlResponse {
  std::string mimeType;
  // The body's length as the response announced it; -1: unknown.
  long long expectedContentLength = -1;
  // Empty: none (binary data).
  std::string textEncodingName;
  std::string data;
};

class UrlCache {
 public:
  void storeCachedResponse(const std::string& url, CachedUrlResponse response);
  std::optional<CachedUrlResponse> cachedResponseForUrl(const std::string& url) const;
  void removeCachedResponseForUrl(const std::string& url);
  void removeAllCachedResponses();
  // Every address held, in their compared form.
  std::vector<std::string> urls() const;

  // The form an address is compared in.
  static std::string keyFor(const std::string& url);

  // Called after every change; an observer must not add or remove observers.
  int addObserver(std::function<void()> observer);
  void removeObserver(int id);

 private:
  void changed();

  mutable std::mutex mutex_;
  std::map<std::string, CachedUrlResponse> entries_;
  std::map<int, std::function<void()>> observers_;
  int nextObserver_ = 1;
};

}  // namespace qvb::fnd
