// Fuzzes what a long press reads from a page: the hit test's answer (any
// JSON) as the picture's and link's addresses, and a "data:" address as the
// picture's bytes, decoded and searched for a code.
//
// Beyond not crashing: the addresses are the answer's texts or empty.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "foundation/DataUrl.h"
#include "foundation/Value.h"
#include "web/HVKWebView.h"
#include "web/LongPressPicture.h"

using namespace qvb;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  if (auto answer = fnd::parseJson(text)) {
    LongPressTarget target = LongPressTarget::fromScriptResult(*answer);
    const fnd::Value* img = fnd::member(*answer, "imgUrl");
    if (!target.imgUrl.empty() && !(img && img->is_string())) __builtin_trap();
  }
  // Small pictures only: the fuzzer looks for faults, not for slow decodes.
  if (auto bytes = fnd::dataUrlBytes(text)) LongPressPicture::read(*bytes, 1 << 20);
  return 0;
}
