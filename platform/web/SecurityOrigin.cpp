#include "web/SecurityOrigin.h"

#include <algorithm>
#include <cctype>

namespace qvb::web {

namespace {

std::string lower(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

int defaultPort(std::string_view scheme) {
  if (scheme == "http" || scheme == "ws") return 80;
  if (scheme == "https" || scheme == "wss") return 443;
  return 0;
}

bool validScheme(std::string_view s) {
  if (s.empty() || !std::isalpha(static_cast<unsigned char>(s[0]))) return false;
  return std::all_of(s.begin(), s.end(),
                     [](unsigned char c) { return std::isalnum(c) || c == '+' || c == '-' || c == '.'; });
}

// "scheme://authority..." split into origin parts; `strict` refuses anything
// after the authority (a serialised origin has no path).
SecurityOrigin fromText(std::string_view text, bool strict) {
  auto colon = text.find("://");
  if (colon == std::string_view::npos || !validScheme(text.substr(0, colon))) return {};
  std::string scheme = lower(text.substr(0, colon));
  std::string_view rest = text.substr(colon + 3);
  auto end = rest.find_first_of("/?#");
  if (strict && end != std::string_view::npos) return {};
  std::string_view authority = rest.substr(0, end);
  if (auto at = authority.rfind('@'); at != std::string_view::npos) {
    if (strict) return {};
    authority = authority.substr(at + 1);
  }
  std::string_view host = authority;
  int port = 0;
  std::string_view portText;
  if (!authority.empty() && authority[0] == '[') {
    auto close = authority.find(']');
    if (close == std::string_view::npos) return {};
    host = authority.substr(0, close + 1);
    if (close + 1 < authority.size()) {
      if (authority[close + 1] != ':') return {};
      portText = authority.substr(close + 2);
    }
  } else if (auto c = authority.rfind(':'); c != std::string_view::npos) {
    host = authority.substr(0, c);
    portText = authority.substr(c + 1);
  }
  if (!portText.empty()) {
    if (portText.size() > 5 ||
        !std::all_of(portText.begin(), portText.end(), [](unsigned char ch) { return std::isdigit(ch); }))
      return {};
    port = std::stoi(std::string(portText));
    if (port > 65535) return {};
  }
  if (port == defaultPort(scheme)) port = 0;
  if (host.empty() && scheme != "file") return {};
  for (unsigned char ch : host)
    if (ch <= ' ' || ch == 0x7f) return {};
  return SecurityOrigin{scheme, lower(host), port};
}

}  // namespace

std::string SecurityOrigin::toString() const {
  if (isOpaque()) return "null";
  std::string s = scheme + "://" + host;
  if (port) s += ":" + std::to_string(port);
  return s;
}

SecurityOrigin SecurityOrigin::parse(std::string_view serialized) { return fromText(serialized, true); }

SecurityOrigin SecurityOrigin::ofUrl(std::string_view url) {
  auto colon = url.find(':');
  if (colon == std::string_view::npos) return {};
  std::string scheme = lower(url.substr(0, colon));
  if (scheme != "http" && scheme != "https" && scheme != "ws" && scheme != "wss" && scheme != "file")
    return {};
  return fromText(url, false);
}

}  // namespace qvb::web
