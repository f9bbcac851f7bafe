/*
 * Looks up URL schemes in the bundle's Info.plist. One lookup by type name does the reading; the
 * other getters call it with a fixed name, and some then strip a prefix or blanks and test for a
 * placeholder. Nothing is cached, so each call walks the list again.
 */
#include "shell/ReadUrlScheme.h"

#include "core/AppContext.h"

namespace qvb {

namespace {

// `what` must not be empty, since erasing an empty match makes no progress. The search goes on
// from the cut, so text joined by it is not matched again: "wwbb" without "wb" leaves "wb".
void removeAll(std::string& text, std::string_view what) {
  for (auto pos = text.find(what); pos != std::string::npos; pos = text.find(what, pos))
    text.erase(pos, what.size());
}

void removeBlanks(std::string& text) { removeAll(text, " "); }

}  // namespace

std::optional<std::string> ReadUrlScheme::ReadUrlSchemeWithName(std::string_view name) {
  const fnd::Value* types = fnd::member(AppContext::current().bundle().infoDictionary(), "CFBundleURLTypes");
  if (!types || !types->is_array()) return std::nullopt;
  for (const auto& type : *types) {
    const fnd::Value* typeName = fnd::member(type, "CFBundleURLName");
    if (!typeName || !typeName->is_string() || typeName->get_ref<const std::string&>() != name) continue;
    const fnd::Value* schemes = fnd::member(type, "CFBundleURLSchemes");
    if (!schemes || !schemes->is_array() || schemes->empty()) continue;
    // A first scheme that gives no text does not end the search; a later type of the same name may
    // still answer.
    if (auto scheme = fnd::textValue(&schemes->front())) return scheme;
  }
  return std::nullopt;
}

std::optional<std::string> ReadUrlScheme::getQQID() {
  auto scheme = ReadUrlSchemeWithName("tencentId");
  if (!scheme) return std::nullopt;
  // The prefix goes before the blanks and the placeholder test comes last: "tencent 0" becomes "
  // 0", then "0", and gives nullopt.
  removeAll(*scheme, "tencent");
  removeBlanks(*scheme);
  if (*scheme == "0") return std::nullopt;
  return scheme;
}

std::optional<std::string> ReadUrlScheme::getWBID() {
  auto scheme = ReadUrlSchemeWithName("weiboId");
  if (!scheme) return std::nullopt;
  removeAll(*scheme, "wb");
  removeBlanks(*scheme);
  if (*scheme == "0") return std::nullopt;
  return scheme;
}

std::optional<std::string> ReadUrlScheme::getWXID() {
  auto scheme = ReadUrlSchemeWithName("wxId");
  if (!scheme) return std::nullopt;
  removeBlanks(*scheme);
  if (*scheme == "WX") return std::nullopt;
  return scheme;
}

std::optional<std::string> ReadUrlScheme::getQVBUrlScheme() { return ReadUrlSchemeWithName("QVBUrlScheme"); }

std::optional<std::string> ReadUrlScheme::getBundleUrlScheme() {
  return ReadUrlSchemeWithName("BundleUrlScheme");
}

std::optional<std::string> ReadUrlScheme::getmyUrlScheme() {
  auto scheme = ReadUrlSchemeWithName("H5WXPayScheme");
  if (!scheme) return std::nullopt;
  removeBlanks(*scheme);
  if (*scheme == "QVBWEBWXPayScheme") return std::string();
  return scheme;
}

}  // namespace qvb
