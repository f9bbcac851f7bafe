#pragma once
// The customer-service chat a page opens for a customer it knows.

#include <optional>
#include <string>

#include "bridge/BridgeCommands.h"

namespace qvb {

class ChatCommands {
 public:
  ChatCommands() = delete;

  static void OpenMQChat(const CommandCall& call);
  // Accepted, and does nothing.
  static void SetHuanxin(const CommandCall& call);

  // Asks the chat client to push its screen, with the bundle's avatar and
  // the customer (none without one), onto the host's navigation stack.
  static void initMeiqiaWithID(BridgeHost& host, const std::optional<std::string>& customizedId);
};

}  // namespace qvb
