#pragma once
// The customer-service chat client: set up at launch with its app key, told
// the device token, connected while the app is in front, and asked by pages
// to open its chat screen.

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "foundation/Value.h"
#include "sdk/Call.h"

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
  // The client shows its own chat screen; the caller is not answered.
  virtual void openChat(const ChatScreenRequest& request) = 0;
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
  void openChat(const ChatScreenRequest& request) override;

 private:
  Deliver deliver_;
};

class FakeChatClient final : public ChatClient {
 public:
  explicit FakeChatClient(std::shared_ptr<CallLog> log) : log_(std::move(log)) {}
  void setup(const std::string& appKey, SetupCompletion completion) override;
  void registerDeviceToken(const fnd::Bytes& token) override;
  void openServiceConnection() override;
  void closeServiceConnection() override;
  void openChat(const ChatScreenRequest& request) override;
  // Fires the oldest waiting set-up; false when none waits.
  bool fireSetup(const std::optional<std::string>& error);

 private:
  std::shared_ptr<CallLog> log_;
  std::mutex mutex_;
  std::deque<SetupCompletion> pending_;
};

}  // namespace qvb::sdk
