#pragma once
// The app's own schemes and the outside apps' identifiers, read from the
// Info.plist URL types by the type's name. Any thread.

#include <optional>
#include <string>
#include <string_view>

namespace qvb {

class ReadUrlScheme {
 public:
  ReadUrlScheme() = delete;

  // The first scheme of the first URL type named `name` whose scheme list is
  // not empty; nullopt when there is none.
  static std::optional<std::string> ReadUrlSchemeWithName(std::string_view name);
  // "tencentId" without "tencent" and blanks; nullopt for "0" or no type.
  static std::optional<std::string> getQQID();
  // "weiboId" without "wb" and blanks; nullopt for "0" or no type.
  static std::optional<std::string> getWBID();
  // "wxId" without blanks; nullopt for the placeholder "WX" or no type.
  static std::optional<std::string> getWXID();
  static std::optional<std::string> getQVBUrlScheme();
  static std::optional<std::string> getBundleUrlScheme();
  // "H5WXPayScheme" without blanks; "" for the placeholder
  // "QVBWEBWXPayScheme"; nullopt when the type is missing.
  static std::optional<std::string> getmyUrlScheme();
};

}  // namespace qvb
