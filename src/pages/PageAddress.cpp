#include "pages/PageAddress.h"

#include "foundation/Log.h"
#include "foundation/Url.h"

namespace qvb {

std::optional<std::string> pageLink(std::string_view text, std::string_view who) {
  if (text.empty()) return std::nullopt;
  const std::string scheme = fnd::Url::schemeOf(text);
  bool refused = !fnd::Url::parse(text);
  for (const char* local : {"file", "data", "javascript", "about", "blob"})
    refused = refused || scheme == local;
  if (refused) {
    fnd::log(std::string(who) + ": refused the address " + addressForLog(text));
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
  // An opaque address ("tel:123", "javascript:…") keeps no path: it is all data.
  if (parts.authority || parts.scheme.empty()) out += std::string(parts.path);
  return out;
}

std::string replaceStar(std::string_view address, std::string_view param) {
  static const fnd::UrlCharacterSet kept =
      fnd::UrlCharacterSet::alphanumericsAnd("!\"$%'()*,-./:;<>@[\\]^_`{|}~");
  const std::string encoded = fnd::percentEncode(param, kept);
  std::string out;
  for (char c : address) {
    if (c == '*')
      out += encoded;
    else
      out += c;
  }
  return out;
}

}  // namespace qvb
