// Fuzzes what the start-up checks read from servers before storing or
// comparing it: a reply cleaned of nulls holds none at any depth (user
// defaults refuse them) and keeps everything else; versions order
// consistently whatever text the store sends.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "foundation/Value.h"
#include "foundation/ValueBounds.h"
#include "shell/DictionaryCategories.h"
#include "shell/VersionCompare.h"

namespace {

bool holdsNull(const qvb::fnd::Value& v) {
  if (v.is_null()) return true;
  if (v.is_object() || v.is_array())
    for (const auto& member : v)
      if (holdsNull(member)) return true;
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  // Two version texts split at the first newline.
  auto cut = text.find('\n');
  std::string_view a = text.substr(0, cut), b = cut == std::string_view::npos ? "" : text.substr(cut + 1);
  int ab = qvb::compareDottedVersions(a, b), ba = qvb::compareDottedVersions(b, a);
  if ((ab < 0) != (ba > 0) || (ab == 0) != (ba == 0)) __builtin_trap();
  if (qvb::compareDottedVersions(a, a) != 0) __builtin_trap();

  auto reply = qvb::fnd::parseJson(text);
  if (!reply) return 0;
  auto clean = qvb::fnd::withoutNulls(*reply);
  if (!reply->is_null() && holdsNull(clean)) __builtin_trap();
  if (qvb::fnd::withoutNulls(clean) != clean) __builtin_trap();
  return 0;
}
