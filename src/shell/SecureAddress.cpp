/*
 * Decides by scheme and host alone: https passes for any host, http only for three exact loopback
 * names, and an unparsable address is refused.
 */
#include "shell/SecureAddress.h"

#include "foundation/Text.h"
#include "foundation/Url.h"

namespace qvb {

namespace {

bool isLoopbackHost(const std::string& host) {
  return host == "127.0.0.1" || host == "localhost" || host == "[::1]";
}

}  // namespace

bool isSecureContextAddress(std::string_view url) {
  auto parsed = fnd::Url::parse(url);
  if (!parsed) return false;
  if (parsed->scheme() == "https") return true;
  return parsed->scheme() == "http" && isLoopbackHost(fnd::asciiLowercase(parsed->host()));
}

}  // namespace qvb
