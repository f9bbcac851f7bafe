#include "pages/PageAddress.h"

#include "foundation/Log.h"
#include "foundation/Url.h"

namespace qvb {

std::optional<std::string> pageLink(std::string_view text, std::string_view who) {
  if (text.empty()) return std::nullopt;
  const std::string scheme = fnd::Url::schemeOf(text);
  for (const char* refused : {"file", "data", "javascript", "about", "blob"}) {
    if (scheme == refused) {
      fnd::log(std::string(who) + ": refused a \"" + scheme + ":\" address");
      return std::nullopt;
    }
  }
  if (!fnd::Url::parse(text)) {
    fnd::log(std::string(who) + ": refused an address that is not a URL: " + addressForLog(text));
    return std::nullopt;
  }
  return std::string(text);
}

std::string addressForLog(std::string_view text) {
  const fnd::UrlParts parts = fnd::UrlParts::split(text);
  std::string out;
  if (!parts.scheme.empty()) out += std::string(parts.scheme) + ":";
  if (parts.authority) {
    out += "//" + std::string(parts.host);
    if (parts.port) out += ":" + std::string(*parts.port);
  }
  // An opaque address ("tel:123") keeps no path: it is all data.
  if (parts.authority || parts.scheme.empty()) out += std::string(parts.path);
  return out;
}

}  // namespace qvb
