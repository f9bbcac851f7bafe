#pragma once
// What the HTTP client and its cookie storage share: libcurl's shared handle
// (cookies and names) and the client's settings. Private to foundation.

#include <curl/curl.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <tuple>
#include <vector>

namespace qvb::fnd {

inline constexpr const char* kDefaultUserAgent = "qvb/1.0";

struct HttpClientState {
  HttpClientState() {
    share = curl_share_init();
    curl_share_setopt(share, CURLSHOPT_LOCKFUNC, &HttpClientState::lock);
    curl_share_setopt(share, CURLSHOPT_UNLOCKFUNC, &HttpClientState::unlock);
    curl_share_setopt(share, CURLSHOPT_USERDATA, this);
    curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE);
    curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
  }
  ~HttpClientState() { curl_share_cleanup(share); }

  static void lock(CURL*, curl_lock_data data, curl_lock_access, void* user) {
    static_cast<HttpClientState*>(user)->locks[static_cast<std::size_t>(data) % CURL_LOCK_DATA_LAST].lock();
  }
  static void unlock(CURL*, curl_lock_data data, void* user) {
    static_cast<HttpClientState*>(user)->locks[static_cast<std::size_t>(data) % CURL_LOCK_DATA_LAST].unlock();
  }

  CURLSH* share = nullptr;
  std::array<std::mutex, CURL_LOCK_DATA_LAST> locks;
  std::atomic<bool> closed{false};
  std::atomic<std::uint64_t> nextId{1};

  mutable std::mutex mutex;  // guards what follows
  std::string userAgent = kDefaultUserAgent;
  std::string trustedCaFile;
  // The cookies' slots (name, domain, path) in the order first seen: libcurl
  // lists its store by hash bucket.
  std::vector<std::tuple<std::string, std::string, std::string>> cookieOrder;
};

struct EasyCleanup {
  void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
struct MultiCleanup {
  void operator()(CURLM* multi) const { curl_multi_cleanup(multi); }
};
struct ListFree {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using EasyHandle = std::unique_ptr<CURL, EasyCleanup>;
using MultiHandle = std::unique_ptr<CURLM, MultiCleanup>;
using CurlList = std::unique_ptr<curl_slist, ListFree>;

}  // namespace qvb::fnd
