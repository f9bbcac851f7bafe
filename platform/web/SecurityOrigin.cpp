#include "web/SecurityOrigin.h"

#include <optional>

#include "foundation/Text.h"
#include "foundation/Url.h"

namespace qvb::web {

namespace {

int defaultPort(std::string_view scheme) {
  if (scheme == "http" || scheme == "ws") return 80;
  if (scheme == "https" || scheme == "wss") return 443;
  return 0;
}

// The origin parts of a parsed URL: libcurl has already taken out the
// user-info, decoded and checked the host and read the port.
SecurityOrigin fromUrl(const fnd::Url& url) {
  int port = url.port().value_or(0);
  if (port == defaultPort(url.scheme())) port = 0;
  return SecurityOrigin{url.scheme(), fnd::asciiLowercase(url.host()), port};
}

}  // namespace

std::string SecurityOrigin::toString() const {
  if (isOpaque()) return "null";
  std::string s = scheme + "://" + host;
  if (port) s += ":" + std::to_string(port);
  return s;
}

SecurityOrigin SecurityOrigin::parse(std::string_view serialized) {
  // The engine writes the origin of a local file so; it has no host to parse.
  if (fnd::equalsIgnoringAsciiCase(serialized, "file://")) return SecurityOrigin{"file", "", 0};
  std::optional<fnd::Url> url = fnd::Url::parse(serialized);
  if (!url || url->isOpaque() || url->host().empty()) return {};
  // A serialised origin is scheme, host and port alone, so written back from
  // its parts it reads as it came: a path, user-info, query or a host the
  // parser had to decode makes it something else.
  std::string written = url->scheme() + "://" + url->host();
  if (url->port()) written += ":" + std::to_string(*url->port());
  if (!fnd::equalsIgnoringAsciiCase(written, serialized)) return {};
  return fromUrl(*url);
}

SecurityOrigin SecurityOrigin::ofUrl(std::string_view url) {
  std::optional<fnd::Url> parsed = fnd::Url::parse(url);
  if (!parsed || parsed->isOpaque()) return {};
  const std::string& scheme = parsed->scheme();
  if (scheme != "http" && scheme != "https" && scheme != "ws" && scheme != "wss" && scheme != "file")
    return {};
  return fromUrl(*parsed);
}

}  // namespace qvb::web
