// The start address in the form a web view loads: IDNA host, percent-encoded
// path, query and fragment.

#include <cctype>

#include "foundation/Url.h"
#include "web/ViewController.h"

namespace qvb {

namespace {

bool isHex(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }

// Percent-encodes what `allowed` does not hold, keeping escapes already
// written ("%41" stays, a lone "%" becomes "%25"), so an encoded address is
// not encoded twice.
std::string encodeKeepingEscapes(std::string_view text, const fnd::UrlCharacterSet& allowed) {
  std::string out;
  std::size_t run = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size() && isHex(text[i + 1]) && isHex(text[i + 2])) {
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

bool isScheme(std::string_view text) {
  if (text.empty() || !std::isalpha(static_cast<unsigned char>(text[0]))) return false;
  for (char c : text)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') return false;
  return true;
}

}  // namespace

std::string ViewController::encodedUrl(const std::string& text) {
  static const auto kUser = fnd::UrlCharacterSet::alphanumericsAnd("-._~!$&'()*+,;=:@");
  static const auto kPath = fnd::UrlCharacterSet::alphanumericsAnd("-._~!$&'()*+,;=:@/");
  static const auto kQuery = fnd::UrlCharacterSet::alphanumericsAnd("-._~!$&'()*+,;=:@/?");

  std::string_view rest = text;
  std::string out;
  if (auto sep = rest.find("://"); sep != std::string_view::npos && isScheme(rest.substr(0, sep))) {
    out.append(rest.substr(0, sep + 3));
    rest.remove_prefix(sep + 3);
    std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
    rest.remove_prefix(authority.size());
    if (auto at = authority.rfind('@'); at != std::string_view::npos) {
      out += encodeKeepingEscapes(authority.substr(0, at), kUser) + "@";
      authority.remove_prefix(at + 1);
    }
    std::string_view host = authority, port;
    if (!authority.empty() && authority[0] != '[') {
      if (auto colon = authority.rfind(':'); colon != std::string_view::npos) {
        host = authority.substr(0, colon);
        port = authority.substr(colon);
      }
    }
    // A host that breaks the IDNA rules stays as given; the load then fails
    // as any bad address does.
    std::string asciiHost(host);
    if (!isAscii(host))
      if (auto converted = fnd::idnaToAscii(host)) asciiHost = *converted;
    out += asciiHost;
    out.append(port);
  }
  auto queryAt = rest.find_first_of("?#");
  out += encodeKeepingEscapes(rest.substr(0, queryAt), kPath);
  if (queryAt == std::string_view::npos) return out;
  rest.remove_prefix(queryAt);
  if (rest[0] == '?') {
    auto fragmentAt = rest.find('#');
    out += '?';
    out += encodeKeepingEscapes(
        rest.substr(1, fragmentAt == std::string_view::npos ? rest.npos : fragmentAt - 1), kQuery);
    if (fragmentAt == std::string_view::npos) return out;
    rest.remove_prefix(fragmentAt);
  }
  out += '#';
  out += encodeKeepingEscapes(rest.substr(1), kQuery);
  return out;
}

}  // namespace qvb
