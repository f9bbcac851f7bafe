#pragma once
// Which subresource requests the app takes from the engine: the data the
// web process decides by (the engine asks it synchronously there, for every
// request, so it cannot ask the app). Built in the app from the registered
// schemes, the URL protocol classes' routes and the URL cache's addresses,
// and pushed to every web process whenever one of them changes.
//
// Plain C++ with no dependency: the web-process extension compiles this file
// too, so both sides decide alike.

#include <string>
#include <string_view>
#include <vector>

namespace qvb::web {

// True when the whole of `text` matches `pattern`, where "*" stands for any
// run of characters (none included) and "?" for any one byte; every other
// byte stands for itself. Linear in practice: no pattern makes it backtrack
// more than once per text position.
bool likeMatches(std::string_view pattern, std::string_view text);

// An address's key, under which the resource routes and the app's local
// resources ("LocalResource/replace.txt") know it: the path ("/" for an
// authority with none) and, when the query is not empty, "?" and the query,
// all as written; no fragment. The app and the web process both ask this.
std::string addressKey(std::string_view url);

struct ResourceRoute {
  // Lower case.
  std::string scheme;
  // Matched against the address key: the path and, when there is one, "?"
  // and the query (see likeMatches).
  std::string keyPattern;
};

struct ResourceRoutes {
  // Only for schemes registered for custom protocols.
  std::vector<ResourceRoute> routes;
  // The URL cache's addresses, in its compared form (no fragment).
  std::vector<std::string> cachedUrls;

  // Whether a GET request for `url` (its scheme in lower case, its address
  // key, and the address without fragment) is taken from the engine.
  bool takes(std::string_view scheme, std::string_view key, std::string_view urlWithoutFragment) const;
  bool empty() const { return routes.empty() && cachedUrls.empty(); }
};

// The private schemes a taken request is moved to: the original address
// with this prefix before its scheme ("https://h/p" -> "qvbr-https://h/p"),
// so relative addresses in what is served resolve in the same scheme.
inline constexpr std::string_view kPrivateSchemePrefix = "qvbr-";

}  // namespace qvb::web
