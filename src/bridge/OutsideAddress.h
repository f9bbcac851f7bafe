#pragma once
// Addresses that pages hand to other apps and browsers. A page's text
// reaches the outside world unchecked otherwise, so every path that opens
// one reads it here, once: an address with blanks or control characters is
// refused, as is a scheme that would open a local file, carry script or
// forge another app's return to this one. Each refusal is logged with who
// asked. Any thread.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qvb {

class OutsideAddress {
 public:
  // A text with a scheme and neither blanks nor control characters (ASCII
  // or not); nullopt, logged for `user`, otherwise.
  static std::optional<OutsideAddress> read(std::string_view text, std::string_view user);
  // What a browser may be given: an http or https address with a host.
  static std::optional<OutsideAddress> forBrowser(std::string_view text, std::string_view user);
  // What "openApp" may open: any scheme but "file", "javascript", "data",
  // "blob", "about" and the app's own URL-type schemes.
  static std::optional<OutsideAddress> forApp(std::string_view text, std::string_view user);

  const std::string& text() const { return text_; }
  // In lower case.
  const std::string& scheme() const { return scheme_; }

 private:
  OutsideAddress(std::string text, std::string scheme) : text_(std::move(text)), scheme_(std::move(scheme)) {}
  std::string text_;
  std::string scheme_;
};

// The app's own schemes, the Info.plist's URL types, in lower case.
std::vector<std::string> ownUrlSchemes();

// An address escaped as a URL string: spaces, bytes outside ASCII and the
// other characters a URL may not hold are written "%XX" from their UTF-8;
// letters, digits, the reserved and mark characters, "#" and escapes that
// are already valid stay, so escaping an escaped address changes nothing.
std::string escapeUrlString(std::string_view text);

}  // namespace qvb
