#pragma once
// libcurl, opened with dlopen rather than by the loader before main: it and
// the dozen libraries it needs then load on a thread of their own while the
// app starts (HttpClient::preload), not ahead of everything else. Inside the
// foundation only.

#include <curl/curl.h>

namespace qvb::fnd {

struct Curl {
  decltype(&::curl_easy_init) easy_init;
  decltype(&::curl_easy_cleanup) easy_cleanup;
  decltype(&::curl_easy_setopt) easy_setopt;
  decltype(&::curl_easy_getinfo) easy_getinfo;
  decltype(&::curl_easy_strerror) easy_strerror;
  decltype(&::curl_multi_init) multi_init;
  decltype(&::curl_multi_cleanup) multi_cleanup;
  decltype(&::curl_multi_setopt) multi_setopt;
  decltype(&::curl_multi_add_handle) multi_add_handle;
  decltype(&::curl_multi_remove_handle) multi_remove_handle;
  decltype(&::curl_multi_socket_action) multi_socket_action;
  decltype(&::curl_multi_info_read) multi_info_read;
  decltype(&::curl_share_init) share_init;
  decltype(&::curl_share_cleanup) share_cleanup;
  decltype(&::curl_share_setopt) share_setopt;
  decltype(&::curl_slist_append) slist_append;
  decltype(&::curl_slist_free_all) slist_free_all;
  decltype(&::curl_url) url;
  decltype(&::curl_url_cleanup) url_cleanup;
  decltype(&::curl_url_set) url_set;
  decltype(&::curl_url_get) url_get;
  decltype(&::curl_free) free;
  decltype(&::curl_global_init) global_init;
};

// The library, opened and initialised once, by whichever thread asks first;
// the others wait for it. Without it the app cannot run at all, as when a
// linked library is missing: the process ends with the loader's reason on
// standard error.
const Curl& curl();

// The library with its set-up for transfers done (its TLS library's); asked
// for before any easy, multi or share handle is made. Addresses alone need
// none of it.
const Curl& curlForTransfers();

// Starts opening it, and its set-up for transfers, on a thread of its own;
// at once when that has begun.
void preloadCurl();

}  // namespace qvb::fnd
