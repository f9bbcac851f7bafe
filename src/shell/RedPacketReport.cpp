/*
 * Posts the report and turns the reply into a promotion. send builds the fields and the address
 * from configuration and settings, and its reply handler hands the answer to readReply, which
 * alone decides whether it counts. Only a reply that passes reaches the caller; the rest end in
 * the log.
 */
#include "shell/RedPacketReport.h"

#include "core/AppContext.h"
#include "core/Config.h"
#include "foundation/Log.h"
#include "services/device/UUID.h"
#include "shell/DataRequest.h"
#include "shell/DictionaryCategories.h"

namespace qvb {

void RedPacketReport::send(const std::string& redpacketID,
                           std::function<void(const RedPacketReply&)> onSuccess) {
  fnd::Value fields{{"inid", configText("inid")},
                    {"deviceid", UUID::getUUID()},
                    {"type", "99"},
                    {"mark", configText("hb_mark")},
                    {"redpacket_id", redpacketID}};
  std::string url = AppContext::current().settings().builderHost + kPath;
  DataRequest().PostForUrl(
      url, fields,
      [onSuccess = std::move(onSuccess)](const DataRequest::Handle&, const fnd::Value& reply) {
        auto promotion = readReply(reply);
        if (!promotion) {
          fnd::log("red-packet report: the reply brings no promotion");
          return;
        }
        // An empty callback is allowed; the report is still sent.
        if (onSuccess) onSuccess(*promotion);
      },
      [](const DataRequest::Handle&, const fnd::HttpError&) {
        fnd::log("red-packet report: request failed");
      });
}

std::optional<RedPacketReply> RedPacketReport::readReply(const fnd::Value& reply) {
  const fnd::Value* code = reply.is_object() ? fnd::member(reply, "code") : nullptr;
  // The code must be the text "200"; a number 200 is refused here.
  if (!code || !code->is_string() || code->get<std::string>() != "200") return std::nullopt;
  return RedPacketReply{stringForKey_qvb(reply, "url"), stringForKey_qvb(reply, "title"),
                        stringForKey_qvb(reply, "redpacket_id")};
}

}  // namespace qvb
