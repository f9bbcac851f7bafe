/*
 * Decides which outside addresses may be loaded and how addresses are written to the log.
 * loadableAddress() relies on addressRefusal() for the verdict and logs a refusal through
 * addressForLog(), so the refused text itself is not written out in full. valueForLog() applies
 * the same shortening throughout a nested value.
 */
#include "foundation/AddressRules.h"

#include "foundation/Log.h"
#include "foundation/Text.h"

namespace qvb::fnd {

namespace {

bool isBlankOrControl(char32_t c) {
  return c <= 0x20 || (c >= 0x7F && c <= 0x9F) || isUnicodeWhitespace(c) || (c >= 0x200B && c <= 0x200F) ||
         (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069) || c == 0xFEFF;
}

bool isLoopbackHost(const std::string& host) {
  return host == "127.0.0.1" || host == "localhost" || host == "[::1]";
}

}  // namespace

bool isLocalContentScheme(std::string_view scheme) {
  for (const char* local : {"file", "data", "javascript", "about", "blob"})
    if (scheme == local) return true;
  return false;
}

bool hasBlankOrControl(std::string_view text) {
  // Checked first because the loop below decodes code points and needs well-formed input.
  if (!isValidUtf8(text)) return true;
  for (std::size_t i = 0; i < text.size();)
    if (isBlankOrControl(decodeUtf8(text, i))) return true;
  return false;
}

std::optional<std::string> addressRefusal(std::string_view text) {
  // The order picks the reason that gets logged: a text with a blank in it is reported as such,
  // even if it would not parse either.
  if (hasBlankOrControl(text)) return "blanks or control characters";
  if (!Url::parse(text)) return "not an address";
  const std::string scheme = Url::schemeOf(text);
  if (isLocalContentScheme(scheme)) return "a " + scheme + " address";
  return std::nullopt;
}

std::optional<std::string> loadableAddress(std::string_view text, std::string_view who) {
  if (text.empty()) return std::nullopt;
  if (auto why = addressRefusal(text)) {
    log(std::string(who) + ": refused the address " + addressForLog(text) + " (" + *why + ")");
    return std::nullopt;
  }
  return std::string(text);
}

std::string addressForLog(std::string_view text) {
  const UrlParts parts = UrlParts::split(text);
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

Value valueForLog(const Value& value) {
  if (value.is_string()) {
    const auto& text = value.get_ref<const std::string&>();
    const UrlParts parts = UrlParts::split(text);
    // "Sale: now" is a text; "tel:1", "javascript:…" and any "scheme://…" are addresses.
    const bool address = !parts.scheme.empty() && (parts.authority || Url::parse(text));
    return address ? Value(addressForLog(text)) : value;
  }
  if (!value.is_structured()) return value;
  Value out = value;
  // Recurses into arrays and objects. Iterating an object visits its values, so the keys stay
  // untouched.
  for (auto& item : out) item = valueForLog(item);
  return out;
}

bool isSecureContextAddress(std::string_view url) {
  auto parsed = Url::parse(url);
  if (!parsed) return false;
  if (parsed->scheme() == "https") return true;
  return parsed->scheme() == "http" && isLoopbackHost(asciiLowercase(parsed->host()));
}

}  // namespace qvb::fnd
