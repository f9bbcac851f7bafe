#pragma once
// The red-packet report: a POST of type "99" to the builder platform's
// counter endpoint, sent by the tab bar's promotion button, the web page's
// red-packet function and the side menu. Main thread.

#include <functional>
#include <optional>
#include <string>

#include "foundation/Value.h"

namespace qvb {

// The promotion a successful reply hands back; absent values are "".
struct RedPacketReply {
  std::string url;
  std::string title;
  std::string redpacketID;
};

class RedPacketReport {
 public:
  static constexpr const char* kPath = "/public/adv/index/appcount";

  // Sends "inid", "deviceid", "type" "99", "mark" and "redpacket_id" (missing
  // values as ""). `onSuccess` runs on the main queue only for a JSON reply
  // whose "code" is the text "200"; other replies and failures are silent.
  static void send(const std::string& redpacketID, std::function<void(const RedPacketReply&)> onSuccess);

  // The promotion of a reply: only a dictionary whose "code" is the text
  // "200" brings one; its values are read as texts.
  static std::optional<RedPacketReply> readReply(const fnd::Value& reply);
};

}  // namespace qvb
