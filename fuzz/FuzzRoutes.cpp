// Fuzzes what the web process reads to decide a request: the routes message
// as it arrives (kResourceRoutesName, bytes of any shape) and the addresses
// of the page's requests, matched against address-key patterns.
//
// Beyond not crashing, the decision keeps its promises: a request moved goes
// to the private scheme with its own address after the prefix, a private
// address not taken comes back as the address after the prefix, and "*"
// matches any text.

#include <glib.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "web/ResourceRoutes.h"
#include "web/engine/EngineMessages.h"
#include "web/engine/extension/RequestRouting.h"

using namespace qvb::web;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Message bytes, then the request's address, then the page's, split at NULs.
  std::string_view input(reinterpret_cast<const char*>(data), size);
  std::size_t cut = input.find('\0');
  std::string_view message = input.substr(0, cut);
  std::string_view rest = cut == std::string_view::npos ? std::string_view() : input.substr(cut + 1);
  std::size_t cut2 = rest.find('\0');
  std::string uri(rest.substr(0, cut2));
  std::string page(cut2 == std::string_view::npos ? std::string_view() : rest.substr(cut2 + 1));

  GBytes* bytes = g_bytes_new(message.data(), message.size());
  GVariant* value =
      g_variant_ref_sink(g_variant_new_from_bytes(G_VARIANT_TYPE(engine::kResourceRoutesType), bytes, FALSE));
  g_bytes_unref(bytes);
  auto routes = engine::routesFromVariant(value);
  g_variant_unref(value);
  if (!routes) std::abort();  // a value of the right type always reads

  for (const auto& r : routes->routes) {
    likeMatches(r.keyPattern, uri);
    if (!likeMatches("*", r.keyPattern)) std::abort();
  }
  engine::RequestFacts facts{uri, nullptr, page, std::nullopt};
  auto moved = engine::routeRequest(*routes, facts);
  std::string_view prefix = kPrivateSchemePrefix;
  bool isPrivate = uri.compare(0, prefix.size(), prefix) == 0;
  if (moved && isPrivate && *moved != uri.substr(prefix.size())) std::abort();
  if (moved && !isPrivate && *moved != std::string(prefix) + uri) std::abort();
  return 0;
}
