// Fuzzes the reader of the kept cookie archive, a file in the sandbox: any
// bytes give either nothing or cookies the store takes, and what it gives
// archives and reads back as the same cookies.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "foundation/HttpClient.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace qvb::fnd;
  auto cookies = unarchiveCookies(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!cookies) return 0;
  for (const auto& c : *cookies) {
    if (c.name.empty() || c.domain.empty() || c.expires < 0) __builtin_trap();
    for (std::string_view text : {std::string_view(c.name), std::string_view(c.value),
                                  std::string_view(c.domain), std::string_view(c.path)})
      if (text.find_first_of(std::string_view("\t\r\n\0", 4)) != std::string_view::npos) __builtin_trap();
  }
  if (unarchiveCookies(archiveCookies(*cookies)) != cookies) __builtin_trap();
  return 0;
}
