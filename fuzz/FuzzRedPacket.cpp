// Fuzzes the reading of the red-packet report's reply, as the builder
// platform's server sends it: any bytes give either no promotion or one
// whose reply was a dictionary with the text "200" as its "code".

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "foundation/Value.h"
#include "shell/RedPacketReport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto reply = qvb::fnd::parseJson(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!reply) return 0;
  auto promotion = qvb::RedPacketReport::readReply(*reply);
  if (!promotion) return 0;
  if (!reply->is_object() || (*reply)["code"] != "200") __builtin_trap();
  return 0;
}
