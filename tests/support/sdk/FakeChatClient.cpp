/*
 * Writes each chat call to the log and queues set-up completions, which run when the test calls
 * fireSetup, in the order of the setup calls. The navigation controller is kept as a bare pointer
 * beside the log, because the logged line is built from the request alone.
 */
#include "support/sdk/FakeChatClient.h"

namespace qvb::sdk {

void FakeChatClient::setup(const std::string& appKey, SetupCompletion completion) {
  log_->add(ChatCalls::setup(appKey));
  pending_.add(std::move(completion));
}
void FakeChatClient::registerDeviceToken(const fnd::Bytes& token) {
  log_->add(ChatCalls::registerDeviceToken(token));
}
void FakeChatClient::openServiceConnection() { log_->add(ChatCalls::openServiceConnection()); }
void FakeChatClient::closeServiceConnection() { log_->add(ChatCalls::closeServiceConnection()); }
void FakeChatClient::openChat(const ChatScreenRequest& request, ui::NavigationController* navigation) {
  lastNavigation = navigation;
  log_->add(ChatCalls::openChat(request));
}

bool FakeChatClient::fireSetup(const std::optional<std::string>& error) {
  auto completion = pending_.take();
  if (!completion) return false;
  if (*completion) (*completion)(error);
  return true;
}

}  // namespace qvb::sdk
