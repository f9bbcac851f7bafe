/*
 * Plays a chat service that cannot be reached. Each request is turned into a Call by ChatCalls and
 * announced; set-up then answers with an error, and opening a chat pushes a bare titled screen.
 * Connecting and registering a token leave no state behind, so the calls may come in any order.
 */
#include "sdk/ChatClient.h"

#include "ui/NavigationController.h"

namespace qvb::sdk {

Call ChatCalls::setup(const std::string& appKey) { return Call("chat", "setup").arg("appKey", appKey); }
Call ChatCalls::registerDeviceToken(const fnd::Bytes& token) {
  return Call("chat", "deviceToken").arg("token", token);
}
Call ChatCalls::openServiceConnection() { return Call("chat", "connect"); }
Call ChatCalls::closeServiceConnection() { return Call("chat", "disconnect"); }
Call ChatCalls::openChat(const ChatScreenRequest& request) {
  Call call("chat", "open");
  call.arg("avatar", request.avatarImage);
  // Without a customer the argument is left out, which keeps "none given" apart from an empty id,
  // written as "".
  if (request.customizedId) call.arg("customizedId", *request.customizedId);
  return call;
}

void StandInChatClient::setup(const std::string& appKey, SetupCompletion completion) {
  announce(ChatCalls::setup(appKey), kNoServiceError);
  // The check is needed because calling an empty std::function throws.
  if (completion) deliverWith(deliver_, [completion] { completion(std::string(kNoServiceError)); });
}
void StandInChatClient::registerDeviceToken(const fnd::Bytes& token) {
  announce(ChatCalls::registerDeviceToken(token));
}
void StandInChatClient::openServiceConnection() {
  announce(ChatCalls::openServiceConnection(), "no network");
}
void StandInChatClient::closeServiceConnection() { announce(ChatCalls::closeServiceConnection()); }
void StandInChatClient::openChat(const ChatScreenRequest& request, ui::NavigationController* navigation) {
  announce(ChatCalls::openChat(request), "no network");
  // The call is already logged here; only the push needs a navigation controller.
  if (!navigation) return;
  auto screen = std::make_shared<ui::ViewController>();
  screen->setTitle("chat");
  navigation->pushViewController(screen, true);
}

}  // namespace qvb::sdk
