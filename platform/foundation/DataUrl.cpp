/*
 * Splits an address at its first comma and lets the end of the media part choose between
 * base64Decode and percentDecode for the rest.
 */
#include "foundation/DataUrl.h"

#include "foundation/Crypto.h"
#include "foundation/Text.h"
#include "foundation/Url.h"

namespace qvb::fnd {

std::optional<std::string> dataUrlBytes(std::string_view url) {
  constexpr std::string_view kScheme = "data:";
  if (url.size() < kScheme.size() || asciiLowercase(url.substr(0, kScheme.size())) != kScheme)
    return std::nullopt;
  std::string_view rest = url.substr(kScheme.size());
  auto comma = rest.find(',');
  if (comma == std::string_view::npos) return std::nullopt;
  // Only this part is lowercased, since case matters in base64: "data:;BASE64,QQ==" keeps its
  // payload "QQ==" and gives "A".
  std::string media = asciiLowercase(rest.substr(0, comma));
  std::string_view payload = rest.substr(comma + 1);
  constexpr std::string_view kBase64 = ";base64";
  if (media.size() >= kBase64.size() && media.ends_with(kBase64)) return base64Decode(payload);
  return percentDecode(payload);
}

}  // namespace qvb::fnd
