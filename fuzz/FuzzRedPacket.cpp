// Fuzzes the reading of the counter endpoint's replies, as the builder
// platform's server sends them: any bytes give either no promotion or one
// whose reply was a dictionary with the text "200" as its "code" (for the
// launch's "98" request, a code that reads "200" as text), and the
// launch's button texts are always three texts.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "foundation/Value.h"
#include "shell/RedPacketReport.h"
#include "shell/SliderViewController.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto reply = qvb::fnd::parseJson(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!reply) return 0;
  if (auto launch = qvb::SliderViewController::copyrightBtnObject(*reply)) {
    if (!reply->is_object() || qvb::fnd::textValue(qvb::fnd::member(*reply, "code")) != "200")
      __builtin_trap();
    for (const char* key : {"urlStr", "url", "redpacketID"})
      if (!(*launch)[key].is_string()) __builtin_trap();
  }
  auto promotion = qvb::RedPacketReport::readReply(*reply);
  if (!promotion) return 0;
  if (!reply->is_object() || (*reply)["code"] != "200") __builtin_trap();
  return 0;
}
