#include "sdk/ChatClient.h"

namespace qvb::sdk {

namespace {

Call setupCall(const std::string& appKey) { return Call("chat", "setup").arg("appKey", appKey); }

Call tokenCall(const fnd::Bytes& token) { return Call("chat", "deviceToken").arg("token", token); }

Call openCall(const ChatScreenRequest& request) {
  Call call("chat", "open");
  call.arg("avatar", request.avatarImage);
  if (request.customizedId) call.arg("customizedId", *request.customizedId);
  return call;
}

}  // namespace

void StandInChatClient::setup(const std::string& appKey, SetupCompletion completion) {
  announce(setupCall(appKey), kNoServiceError);
  if (completion) deliverWith(deliver_, [completion] { completion(std::string(kNoServiceError)); });
}
void StandInChatClient::registerDeviceToken(const fnd::Bytes& token) { announce(tokenCall(token)); }
void StandInChatClient::openServiceConnection() { announce(Call("chat", "connect"), "no network"); }
void StandInChatClient::closeServiceConnection() { announce(Call("chat", "disconnect")); }
void StandInChatClient::openChat(const ChatScreenRequest& request) {
  announce(openCall(request), "no network");
}

void FakeChatClient::setup(const std::string& appKey, SetupCompletion completion) {
  log_->add(setupCall(appKey).clear());
  std::lock_guard lock(mutex_);
  pending_.push_back(std::move(completion));
}
void FakeChatClient::registerDeviceToken(const fnd::Bytes& token) { log_->add(tokenCall(token).clear()); }
void FakeChatClient::openServiceConnection() { log_->add(Call("chat", "connect").clear()); }
void FakeChatClient::closeServiceConnection() { log_->add(Call("chat", "disconnect").clear()); }
void FakeChatClient::openChat(const ChatScreenRequest& request) { log_->add(openCall(request).clear()); }

bool FakeChatClient::fireSetup(const std::optional<std::string>& error) {
  std::unique_lock lock(mutex_);
  if (pending_.empty()) return false;
  auto completion = std::move(pending_.front());
  pending_.pop_front();
  lock.unlock();
  if (completion) completion(error);
  return true;
}

}  // namespace qvb::sdk
