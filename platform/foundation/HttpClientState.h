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

#include "foundation/CurlLibrary.h"

namespace qvb::fnd {

inline constexpr const char* kDefaultUserAgent = "qvb/1.0";

struct HttpClientState {
  HttpClientState() = default;
  ~HttpClientState() {
    if (share_) curl().share_cleanup(share_);
  }
  HttpClientState(const HttpClientState&) = delete;
  HttpClientState& operator=(const HttpClientState&) = delete;

  // Made at its first use, so making a client waits for no library. Any
  // thread.
  CURLSH* share() {
    std::call_once(shareMade_, [this] {
      share_ = curlForTransfers().share_init();
      curl().share_setopt(share_, CURLSHOPT_LOCKFUNC, &HttpClientState::lock);
      curl().share_setopt(share_, CURLSHOPT_UNLOCKFUNC, &HttpClientState::unlock);
      curl().share_setopt(share_, CURLSHOPT_USERDATA, this);
      curl().share_setopt(share_, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE);
      curl().share_setopt(share_, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
    });
    return share_;
  }

  static void lock(CURL*, curl_lock_data data, curl_lock_access, void* user) {
    static_cast<HttpClientState*>(user)->locks[static_cast<std::size_t>(data) % CURL_LOCK_DATA_LAST].lock();
  }
  static void unlock(CURL*, curl_lock_data data, void* user) {
    static_cast<HttpClientState*>(user)->locks[static_cast<std::size_t>(data) % CURL_LOCK_DATA_LAST].unlock();
  }

  std::array<std::mutex, CURL_LOCK_DATA_LAST> locks;
  std::atomic<bool> closed{false};
  std::atomic<std::uint64_t> nextId{1};

  mutable std::mutex mutex;  // guards what follows up to the share
  std::string userAgent = kDefaultUserAgent;
  std::string trustedCaFile;
  // The cookies' slots (name, domain, path) in the order first seen: libcurl
  // lists its store by hash bucket.
  std::vector<std::tuple<std::string, std::string, std::string>> cookieOrder;

 private:
  std::once_flag shareMade_;
  CURLSH* share_ = nullptr;
};

struct EasyCleanup {
  void operator()(CURL* easy) const { curl().easy_cleanup(easy); }
};
struct MultiCleanup {
  void operator()(CURLM* multi) const { curl().multi_cleanup(multi); }
};
struct ListFree {
  void operator()(curl_slist* list) const { curl().slist_free_all(list); }
};
using EasyHandle = std::unique_ptr<CURL, EasyCleanup>;
using MultiHandle = std::unique_ptr<CURLM, MultiCleanup>;
using CurlList = std::unique_ptr<curl_slist, ListFree>;

}  // namespace qvb::fnd
