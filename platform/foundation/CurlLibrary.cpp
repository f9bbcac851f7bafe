#include "foundation/CurlLibrary.h"

#include <dlfcn.h>
#include <openssl/crypto.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace qvb::fnd {

namespace {

[[noreturn]] void cannotLoad(const char* what) {
  const char* why = dlerror();
  std::fprintf(stderr, "qvb: libcurl cannot be loaded (%s): %s\n", what, why ? why : "unknown");
  std::abort();
}

template <class F>
void bind(void* library, F& slot, const char* name) {
  void* symbol = dlsym(library, name);
  if (!symbol) cannotLoad(name);
  slot = reinterpret_cast<F>(symbol);
}

Curl load() {
  void* library = dlopen("libcurl.so.4", RTLD_LAZY | RTLD_LOCAL);
  if (!library) cannotLoad("libcurl.so.4");
  Curl c{};
#define QVB_BIND(name) bind(library, c.name, "curl_" #name)
  QVB_BIND(easy_init);
  QVB_BIND(easy_cleanup);
  QVB_BIND(easy_setopt);
  QVB_BIND(easy_getinfo);
  QVB_BIND(easy_strerror);
  QVB_BIND(multi_init);
  QVB_BIND(multi_cleanup);
  QVB_BIND(multi_setopt);
  QVB_BIND(multi_add_handle);
  QVB_BIND(multi_remove_handle);
  QVB_BIND(multi_socket_action);
  QVB_BIND(multi_info_read);
  QVB_BIND(share_init);
  QVB_BIND(share_cleanup);
  QVB_BIND(share_setopt);
  QVB_BIND(slist_append);
  QVB_BIND(slist_free_all);
  QVB_BIND(url);
  QVB_BIND(url_cleanup);
  QVB_BIND(url_set);
  QVB_BIND(url_get);
  QVB_BIND(free);
  QVB_BIND(global_init);
#undef QVB_BIND
  return c;
}

// Before any other use of OpenSSL: its own exit handler would free its
// tables while a transfer thread that ends after it still holds its state.
// Nothing needs them freed at exit.
[[maybe_unused]] const bool openSslWithoutExitHandler =
    OPENSSL_init_crypto(OPENSSL_INIT_NO_ATEXIT, nullptr) == 1;

std::once_flag loaded;
Curl table;
std::once_flag transfersReady;
std::once_flag preloadStarted;
std::thread preloader;

}  // namespace

const Curl& curl() {
  std::call_once(loaded, [] { table = load(); });
  return table;
}

const Curl& curlForTransfers() {
  const Curl& c = curl();
  std::call_once(transfersReady, [&c] { c.global_init(CURL_GLOBAL_DEFAULT); });
  return c;
}

void preloadCurl() {
  std::call_once(preloadStarted, [] {
    preloader = std::thread([] { curlForTransfers(); });
    // The process does not end while the library, or its own set-up, is
    // half loaded: the exit handlers would run over it.
    std::atexit([] {
      if (preloader.joinable()) preloader.join();
    });
  });
}

}  // namespace qvb::fnd
