#pragma once
// The customer-service chat client, recording its calls and holding its
// set-up completions for the test to fire.

#include <memory>
#include <optional>
#include <string>

#include "sdk/ChatClient.h"
#include "support/sdk/CallLog.h"

namespace qvb::sdk {

class FakeChatClient final : public ChatClient {
 public:
  explicit FakeChatClient(std::shared_ptr<CallLog> log) : log_(std::move(log)) {}
  void setup(const std::string& appKey, SetupCompletion completion) override;
  void registerDeviceToken(const fnd::Bytes& token) override;
  void openServiceConnection() override;
  void closeServiceConnection() override;
  void openChat(const ChatScreenRequest& request, ui::NavigationController* navigation) override;
  // Where the last chat screen was asked for.
  ui::NavigationController* lastNavigation = nullptr;
  // Fires the oldest waiting set-up; false when none waits.
  bool fireSetup(const std::optional<std::string>& error);

 private:
  std::shared_ptr<CallLog> log_;
  Pending<SetupCompletion> pending_;
};

}  // namespace qvb::sdk
