// Fuzzes the readers of the outside platforms' replies: any bytes as a JSON
// reply body and as QQ's "/oauth2.0/me" JSONP reply, and every value of what
// they read as a user's field in a forward address. A reader gives an object
// or nothing, and a forward address never leaves its http(s) base.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "bridge/LoginCommands.h"
#include "services/login/PeerReply.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view body(reinterpret_cast<const char*>(data), size);
  auto object = qvb::PeerReply::object(body);
  if (object && !object->is_object()) std::abort();
  auto jsonp = qvb::PeerReply::jsonpObject(body);
  if (jsonp && !jsonp->is_object()) std::abort();
  for (const auto* reply : {&object, &jsonp}) {
    if (!*reply) continue;
    for (const auto& [key, value] : (*reply)->items()) (void)qvb::PeerReply::text(&value);
    qvb::LoginMsg msg;
    msg.forwardurl = "https://shop.example/done?x=1";
    auto address = qvb::LoginCommands::forwardAddress(msg, "qq", true, **reply);
    if (!address || address->rfind("https://shop.example/done?x=1&platform=qq", 0) != 0) std::abort();
    // Every user value is escaped: nothing ends the query or starts a fragment.
    if (address->find('#') != std::string::npos || address->find(' ') != std::string::npos) std::abort();
    (void)qvb::LoginCommands::loginReply("qq", true, **reply);
  }
  return 0;
}
