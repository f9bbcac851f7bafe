/*
 * Decides whether a request keeps its address or moves behind the private scheme's prefix. One
 * function turns the app's variant into routes, the other tests a request against them. Moving
 * puts the prefix before the whole address, so cutting it off gives the original back, and nothing
 * is kept between calls.
 */
#include "web/engine/extension/RequestRouting.h"

#include <algorithm>
#include <string_view>

#include "web/engine/EngineMessages.h"

namespace qvb::web::engine {

namespace {

constexpr std::string_view kPrefix = kPrivateSchemePrefix;

bool isPrivate(std::string_view uri) { return uri.substr(0, kPrefix.size()) == kPrefix; }

std::string withoutFragment(std::string_view uri) {
  // Without a '#', find gives npos, and min turns that into the full length.
  return std::string(uri.substr(0, std::min(uri.find('#'), uri.size())));
}

// An address GLib cannot parse is not taken. The scheme is lowercased because routesFromVariant
// lowercases the rules' schemes too.
bool taken(const ResourceRoutes& routes, const std::string& uri) {
  GUri* parsed = g_uri_parse(uri.c_str(), G_URI_FLAGS_ENCODED, nullptr);
  if (!parsed) return false;
  gchar* scheme = g_ascii_strdown(g_uri_get_scheme(parsed), -1);
  bool yes = routes.takes(scheme, addressKey(uri), withoutFragment(uri));
  g_free(scheme);
  g_uri_unref(parsed);
  return yes;
}

}  // namespace

std::optional<ResourceRoutes> routesFromVariant(GVariant* value) {
  if (!value || !g_variant_is_of_type(value, G_VARIANT_TYPE(kResourceRoutesType))) return std::nullopt;
  ResourceRoutes routes;
  GVariantIter* rules = nullptr;
  GVariantIter* cached = nullptr;
  g_variant_get(value, "(a(ss)as)", &rules, &cached);
  const char *scheme, *pattern;
  while (g_variant_iter_loop(rules, "(&s&s)", &scheme, &pattern)) {
    gchar* lower = g_ascii_strdown(scheme, -1);
    routes.routes.push_back({lower, pattern});
    g_free(lower);
  }
  const char* url;
  while (g_variant_iter_loop(cached, "&s", &url)) routes.cachedUrls.emplace_back(url);
  g_variant_iter_free(rules);
  g_variant_iter_free(cached);
  return routes;
}

std::optional<std::string> routeRequest(const ResourceRoutes& routes, const RequestFacts& request) {
  // Tested before the empty-routes check, so a private address is still examined when there are no
  // routes.
  if (isPrivate(request.uri)) {
    std::string original = request.uri.substr(kPrefix.size());
    if (taken(routes, original)) return std::nullopt;
    return original;
  }
  if (routes.empty()) return std::nullopt;
  if (request.method && std::string_view(request.method) != "GET") return std::nullopt;
  if (request.uri == request.pageUri) return std::nullopt;
  if (request.redirectedFrom &&
      (*request.redirectedFrom == request.pageUri || isPrivate(*request.redirectedFrom)))
    return std::nullopt;
  if (!taken(routes, request.uri)) return std::nullopt;
  return std::string(kPrefix) + request.uri;
}

}  // namespace qvb::web::engine
