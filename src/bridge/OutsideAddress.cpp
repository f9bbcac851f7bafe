/*
 * Decides whether an address may be handed to something outside the app, and escapes address text.
 * A common reading step rejects text that is empty, has blanks or has no scheme; the browser and
 * app variants build on it and add their own limits. An accepted address is returned as an object
 * with its text and scheme, while a refusal is logged with the caller's name and gives nullopt.
 */
#include "bridge/OutsideAddress.h"

#include "core/AppContext.h"
#include "foundation/AddressRules.h"
#include "foundation/Log.h"
#include "foundation/Text.h"
#include "foundation/Url.h"
#include "foundation/Value.h"

namespace qvb {

namespace {

// The cast keeps bytes above 127 from turning negative where char is signed.
bool isHex(char c) { return fnd::hexDigitValue(static_cast<unsigned char>(c)) >= 0; }

// The text is cut to 200 bytes first, which may split a character, so the UTF-8 repair has to come
// last.
void refuse(std::string_view user, std::string_view why, std::string_view text) {
  fnd::log(std::string(user) + ": refused " + std::string(why) + ": " +
           fnd::replaceInvalidUtf8(fnd::addressForLog(text.substr(0, 200))));
}

}  // namespace

std::optional<OutsideAddress> OutsideAddress::read(std::string_view text, std::string_view user) {
  if (text.empty()) {
    refuse(user, "an empty address", text);
    return std::nullopt;
  }
  if (fnd::hasBlankOrControl(text)) {
    refuse(user, "an address with blanks or control characters", text);
    return std::nullopt;
  }
  auto parts = fnd::UrlParts::split(text);
  // forBrowser and forApp compare this scheme with lower-case names, so they rely on it being in
  // lower case.
  std::string scheme = fnd::Url::schemeOf(text);
  if (parts.scheme.empty() || scheme.empty()) {
    refuse(user, "an address without a scheme", text);
    return std::nullopt;
  }
  return OutsideAddress(std::string(text), std::move(scheme));
}

std::optional<OutsideAddress> OutsideAddress::forBrowser(std::string_view text, std::string_view user) {
  auto address = read(text, user);
  if (!address) return std::nullopt;
  if (address->scheme() != "http" && address->scheme() != "https") {
    refuse(user, "a " + address->scheme() + " address for a browser", text);
    return std::nullopt;
  }
  // The scheme alone is not enough: an http address without a host passes read but is refused
  // here.
  auto url = fnd::Url::parse(text);
  if (!url || url->host().empty()) {
    refuse(user, "an address that does not parse", text);
    return std::nullopt;
  }
  return address;
}

std::optional<OutsideAddress> OutsideAddress::forApp(std::string_view text, std::string_view user) {
  auto address = read(text, user);
  if (!address) return std::nullopt;
  const std::string& scheme = address->scheme();
  if (fnd::isLocalContentScheme(scheme)) {
    refuse(user, "a " + scheme + " address for an app", text);
    return std::nullopt;
  }
  // An address with one of these schemes would lead straight back into this app instead of to
  // another one.
  for (const auto& own : ownUrlSchemes()) {
    if (scheme == own) {
      refuse(user, "the app's own scheme", text);
      return std::nullopt;
    }
  }
  return address;
}

// Read from the app's property list on each call. Entries of the wrong type are skipped, so a list
// without usable entries gives an empty result and forApp then has no own scheme to refuse.
std::vector<std::string> ownUrlSchemes() {
  std::vector<std::string> schemes;
  const fnd::Value* types = fnd::member(AppContext::current().bundle().infoDictionary(), "CFBundleURLTypes");
  if (!types || !types->is_array()) return schemes;
  for (const auto& type : *types) {
    const fnd::Value* list = fnd::member(type, "CFBundleURLSchemes");
    if (!list || !list->is_array()) continue;
    for (const auto& entry : *list)
      if (entry.is_string()) schemes.push_back(fnd::asciiLowercase(entry.get_ref<const std::string&>()));
  }
  return schemes;
}

// Escapes that are already there are kept, so they are not encoded twice, while a stray "%" is
// encoded: "a b%20c%zz" becomes "a%20b%20c%25zz".
std::string escapeUrlString(std::string_view text) {
  // RFC 2396's reserved and mark characters, and "#" for the fragment.
  static const auto kAllowed = fnd::UrlCharacterSet::alphanumericsAnd(";/?:@&=+$,-_.!~*'()#");
  std::string out;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A "%" among the last two bytes cannot start a full escape, so "%4" at the end becomes
    // "%254".
    if (text[i] != '%' || i + 2 >= text.size() || !isHex(text[i + 1]) || !isHex(text[i + 2])) continue;
    out += fnd::percentEncode(text.substr(start, i - start), kAllowed);
    out += text.substr(i, 3);
    start = i + 3;
    // Together with the loop's own step this moves past the three bytes just copied.
    i += 2;
  }
  out += fnd::percentEncode(text.substr(start), kAllowed);
  return out;
}

}  // namespace qvb
