// The start address in the form a web view loads: IDNA host, percent-encoded
// path, query and fragment.

#include "foundation/Text.h"
#include "foundation/Url.h"
#include "web/ViewController.h"

namespace qvb {

namespace {

bool isEscape(std::string_view text, std::size_t i) {
  return text[i] == '%' && i + 2 < text.size() && fnd::hexDigitValue(text[i + 1]) >= 0 &&
         fnd::hexDigitValue(text[i + 2]) >= 0;
}

// Percent-encodes what `allowed` does not hold, keeping escapes already
// written ("%41" stays, a lone "%" becomes "%25"), so an encoded address is
// not encoded twice.
std::string encodeKeepingEscapes(std::string_view text, const fnd::UrlCharacterSet& allowed) {
  std::string out;
  std::size_t run = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (isEscape(text, i)) {
      out += fnd::percentEncode(text.substr(run, i - run), allowed);
      out.append(text.substr(i, 3));
      i += 2;
      run = i + 1;
    }
  }
  out += fnd::percentEncode(text.substr(run), allowed);
  return out;
}

bool isAscii(std::string_view text) {
  for (char c : text)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

}  // namespace

std::string ViewController::encodedUrl(const std::string& text) {
  static const auto kUser = fnd::UrlCharacterSet::alphanumericsAnd("-._~!$&'()*+,;=:@");
  static const auto kPath = fnd::UrlCharacterSet::alphanumericsAnd("-._~!$&'()*+,;=:@/");
  static const auto kQuery = fnd::UrlCharacterSet::alphanumericsAnd("-._~!$&'()*+,;=:@/?");

  // The configured address may hold blanks and letters outside ASCII, so it
  // is split, not parsed.
  const fnd::UrlParts parts = fnd::UrlParts::split(text);
  std::string out;
  if (!parts.scheme.empty()) {
    out.append(parts.scheme);
    out += ':';
  }
  if (parts.authority) {
    out += "//";
    if (parts.userInfo) out += encodeKeepingEscapes(*parts.userInfo, kUser) + "@";
    // A host that breaks the IDNA rules stays as given; the load then fails
    // as any bad address does.
    std::string host(parts.host);
    if (!isAscii(parts.host))
      if (auto converted = fnd::idnaToAscii(parts.host)) host = *converted;
    out += host;
    if (parts.port) {
      out += ':';
      out.append(*parts.port);
    }
  }
  out += encodeKeepingEscapes(parts.path, kPath);
  if (parts.query) out += "?" + encodeKeepingEscapes(*parts.query, kQuery);
  if (parts.fragment) out += "#" + encodeKeepingEscapes(*parts.fragment, kQuery);
  return out;
}

}  // namespace qvb
