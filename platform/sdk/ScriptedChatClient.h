#pragma once
// A customer-service chat that answers as a script says, for qvb-app's
// --fakes "chat" section: set-up reaches the service or fails, and an
// opened chat pushes a screen titled with its customer. Each call is traced
// as the stand-in's are.

#include <string>

#include "sdk/ChatClient.h"

namespace qvb::sdk {

struct ChatScript {
  // Set-up reaches the service; else it fails as the stand-in's does.
  bool connects = true;
};

class ScriptedChatClient final : public ChatClient {
 public:
  ScriptedChatClient(ChatScript script, Deliver deliver) : script_(script), deliver_(std::move(deliver)) {}
  void setup(const std::string& appKey, SetupCompletion completion) override;
  void registerDeviceToken(const fnd::Bytes& token) override;
  void openServiceConnection() override;
  void closeServiceConnection() override;
  void openChat(const ChatScreenRequest& request, ui::NavigationController* navigation) override;

 private:
  ChatScript script_;
  Deliver deliver_;
};

}  // namespace qvb::sdk
