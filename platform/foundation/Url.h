#pragma once
// URLs and percent coding. Hierarchical URLs ("scheme://...") are parsed by
// libcurl's URL API; an opaque URL ("tel:123", "mailto:a@b") keeps only its
// scheme and the rest as its path.

#include <bitset>
#include <optional>
#include <string>
#include <string_view>

namespace qvb::fnd {

// A URL text split by the generic syntax ("scheme:" "//authority" path
// "?query" "#fragment", the authority as "userinfo@" host ":port"), with
// nothing checked, decoded or normalised: for a text that is not a valid URL
// yet, such as a configured address with blanks or letters outside ASCII.
// The parts are views into the text.
struct UrlParts {
  std::string_view scheme;                    // as written, without ":"; empty when there is none
  std::optional<std::string_view> authority;  // after "//", up to the path
  std::optional<std::string_view> userInfo;   // before the last "@" of the authority
  std::string_view host;                      // "[...]" kept for an IPv6 literal
  std::optional<std::string_view> port;       // after the host's ":"
  std::string_view path;
  std::optional<std::string_view> query;     // after the first "?"
  std::optional<std::string_view> fragment;  // after the first "#"

  static UrlParts split(std::string_view text);
};

class Url {
 public:
  // nullopt when the text is not an absolute URL: no scheme, a hierarchical
  // URL without a host (except "file"), blanks or control characters, or a
  // backslash in the user-info (web engines read it as "/", so they would
  // see another host).
  static std::optional<Url> parse(std::string_view text);

  // The scheme of a text in lower case ("weixin" for "weixin://"), "" when it
  // has none. Only the scheme is looked at, so it serves addresses that do
  // not parse as a whole.
  static std::string schemeOf(std::string_view text);

  // A reference (absolute, "/path", "../x", "?q", "#f", "//host/p") resolved
  // against this URL; nullopt when the result is not a URL.
  std::optional<Url> resolve(std::string_view reference) const;

  // Scheme in lower case; the other parts as they stand in the text (still
  // percent-encoded). A part that is absent is empty (port: nullopt), so an
  // empty query "?" and no query read alike.
  const std::string& scheme() const { return scheme_; }
  const std::string& user() const { return user_; }
  const std::string& host() const { return host_; }
  std::optional<int> port() const { return port_; }
  const std::string& path() const { return path_; }
  const std::string& query() const { return query_; }
  const std::string& fragment() const { return fragment_; }
  // True for "tel:", "mailto:" and the like: no authority, the rest is the path.
  bool isOpaque() const { return opaque_; }

  // The whole URL as text, normalised the way the parser writes it back.
  const std::string& absoluteString() const { return absolute_; }

  bool operator==(const Url& other) const { return absolute_ == other.absolute_; }

 private:
  Url() = default;
  static std::optional<Url> fromCurl(void* handle);

  std::string absolute_, scheme_, user_, host_, path_, query_, fragment_;
  std::optional<int> port_;
  bool opaque_ = false;
};

// The ASCII characters left as they are by percentEncode; every other byte is
// written as "%" and two upper-case hexadecimal digits.
class UrlCharacterSet {
 public:
  constexpr UrlCharacterSet() = default;
  // ASCII letters, digits and the given extra characters.
  static UrlCharacterSet alphanumericsAnd(std::string_view extra);
  // Letters, digits, "-", "_", ".", "~" (RFC 3986 unreserved).
  static UrlCharacterSet unreserved() { return alphanumericsAnd("-_.~"); }
  bool contains(unsigned char c) const { return c < 128 && bits_[c]; }

 private:
  std::bitset<128> bits_;
};

enum class TextEncoding { Utf8, Gb18030 };

// Percent-encodes `text` (UTF-8) after converting it to `encoding`. With
// GB 18030 an ill-formed UTF-8 sequence is converted as U+FFFD; with UTF-8 the
// bytes are encoded as they are.
std::string percentEncode(std::string_view text, const UrlCharacterSet& allowed,
                          TextEncoding encoding = TextEncoding::Utf8);

// Replaces every escape "%XY" by its byte and reads the bytes as `encoding`;
// the result is UTF-8. nullopt when a "%" is not followed by two hexadecimal
// digits or the bytes are not valid text in that encoding. Characters that are
// not escaped count as themselves (so a GB 18030 trail byte may stand as a
// plain ASCII character, as browsers write them).
std::optional<std::string> percentDecode(std::string_view text, TextEncoding encoding = TextEncoding::Utf8);

// A host name (UTF-8) in its IDNA ASCII form ("bücher.example" ->
// "xn--bcher-kva.example"); an ASCII host comes back lower-cased. nullopt
// when the name breaks the IDNA rules.
std::optional<std::string> idnaToAscii(std::string_view host);

}  // namespace qvb::fnd
