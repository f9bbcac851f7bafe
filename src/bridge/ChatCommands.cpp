/*
 * Opens the customer-service chat through the shared chat client, and does nothing when the host
 * is gone or no client is set.
 */
#include "bridge/ChatCommands.h"

#include "bridge/BridgeHost.h"
#include "core/AppContext.h"
#include "sdk/ChatClient.h"
#include "ui/ViewController.h"

namespace qvb {

void ChatCommands::OpenMQChat(const CommandCall& call) {
  auto host = call.lockHost();
  if (!host) return;
  initMeiqiaWithID(*host, call.textForm("customizedId"));
}

void ChatCommands::SetHuanxin(const CommandCall&) {}

void ChatCommands::initMeiqiaWithID(BridgeHost& host, const std::optional<std::string>& customizedId) {
  auto& chat = AppContext::current().clients().chat;
  if (!chat) return;
  sdk::ChatScreenRequest request;
  request.avatarImage = "meiqia-icon";
  request.customizedId = customizedId;
  ui::ViewController* controller = host.viewController();
  // A host with no view controller above it passes a null navigation controller, so the client
  // must accept one.
  chat->openChat(request, controller ? controller->navigationController() : nullptr);
}

}  // namespace qvb
