/*
 * Traces chat calls and answers them from one switch, script_.connects, which decides the set-up
 * result and the traced outcomes of connecting and opening a chat.
 */
#include "sdk/ScriptedChatClient.h"

#include "ui/NavigationController.h"

namespace qvb::sdk {

void ScriptedChatClient::setup(const std::string& appKey, SetupCompletion completion) {
  std::optional<std::string> error;
  if (!script_.connects) error = StandInChatClient::kNoServiceError;
  announce(ChatCalls::setup(appKey), error.value_or("connected"));
  if (completion) deliverWith(deliver_, [completion, error] { completion(error); });
}

void ScriptedChatClient::registerDeviceToken(const fnd::Bytes& token) {
  announce(ChatCalls::registerDeviceToken(token));
}

void ScriptedChatClient::openServiceConnection() {
  announce(ChatCalls::openServiceConnection(), script_.connects ? "connected" : "no network");
}

void ScriptedChatClient::closeServiceConnection() { announce(ChatCalls::closeServiceConnection()); }

void ScriptedChatClient::openChat(const ChatScreenRequest& request, ui::NavigationController* navigation) {
  announce(ChatCalls::openChat(request), script_.connects ? "" : "no network");
  // The screen is pushed even when the script does not connect. An identifier "42" gives the title
  // "chat 42"; a missing one gives "chat ".
  if (!navigation) return;
  auto screen = std::make_shared<ui::ViewController>();
  screen->setTitle("chat " + request.customizedId.value_or(""));
  navigation->pushViewController(screen, true);
}

}  // namespace qvb::sdk
