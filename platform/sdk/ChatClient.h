#pragma once
// The customer-service chat client: set up at launch with its app key, told
// the device token, connected while the app is in front, and asked by pages
// to open its chat screen.

#include <functional>
#include <optional>
#include <string>

#include "foundation/Value.h"
#include "sdk/Call.h"

namespace qvb::ui {
class NavigationController;
}

namespace qvb::sdk {

struct ChatScreenRequest {
  // App-bundle image shown as the user's default avatar.
  std::string avatarImage;
  // The conversation belongs to this customer; none when the page gave none.
  std::optional<std::string> customizedId;
};

class ChatClient {
 public:
  // nullopt on success, else the client's error text.
  using SetupCompletion = std::function<void(const std::optional<std::string>& error)>;
  virtual ~ChatClient() = default;
  // The completion comes later, on a thread of the client's choosing.
  virtual void setup(const std::string& appKey, SetupCompletion completion) = 0;
  virtual void registerDeviceToken(const fnd::Bytes& token) = 0;
  virtual void openServiceConnection() = 0;
  virtual void closeServiceConnection() = 0;
  // The client pushes its own chat screen onto `navigation` (may be null);
  // the caller is not answered. Main thread.
  virtual void openChat(const ChatScreenRequest& request, ui::NavigationController* navigation) = 0;
};

// How each call is written down, by the stand-in and the recording fake
// alike.
struct ChatCalls {
  static Call setup(const std::string& appKey);
  static Call registerDeviceToken(const fnd::Bytes& token);
  static Call openServiceConnection();
  static Call closeServiceConnection();
  static Call openChat(const ChatScreenRequest& request);
};

// Without a network the client cannot reach its service: set-up fails.
class StandInChatClient final : public ChatClient {
 public:
  static constexpr const char* kNoServiceError = "customer-service chat unreachable: no network";
  explicit StandInChatClient(Deliver deliver = {}) : deliver_(std::move(deliver)) {}
  void setup(const std::string& appKey, SetupCompletion completion) override;
  void registerDeviceToken(const fnd::Bytes& token) override;
  void openServiceConnection() override;
  void closeServiceConnection() override;
  // Pushes an empty chat screen: there is no service to talk to.
  void openChat(const ChatScreenRequest& request, ui::NavigationController* navigation) override;

 private:
  Deliver deliver_;
};

}  // namespace qvb::sdk
