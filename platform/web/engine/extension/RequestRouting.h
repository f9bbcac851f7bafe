#pragma once
// The web process's side of the app's URL protocols: reading the routes the
// app sends (kResourceRoutesName) and deciding, for one request about to be
// sent, whether it moves to the app's private scheme. GLib only, so the
// fuzzer runs it as the web process would.

#include <glib.h>

#include <optional>
#include <string>

#include "web/ResourceRoutes.h"

namespace qvb::web::engine {

// The routes in a kResourceRoutesType value; nullopt for anything else.
std::optional<ResourceRoutes> routesFromVariant(GVariant* value);

struct RequestFacts {
  std::string uri;
  // Null: GET.
  const char* method = nullptr;
  // The page's address now: a request for it is the main frame's navigation.
  std::string pageUri;
  // Set when the request follows a redirect: the address that redirected.
  std::optional<std::string> redirectedFrom;
};

// The address the request goes to instead, or nullopt to leave it as it is:
//   - a private-scheme address the routes do not take (a relative address
//     inside something the app served) goes back to its own scheme;
//   - a main-frame navigation, a redirect of one, and anything but GET stay;
//   - a request the routes take moves to the private scheme.
std::optional<std::string> routeRequest(const ResourceRoutes& routes, const RequestFacts& request);

}  // namespace qvb::web::engine
