#pragma once
// The push-notification service's client: registration at launch, the
// device token and arriving payloads handed to it, the badge, and the tags,
// alias and registration identifier that pages set and read.

#include <functional>
#include <memory>
#include <set>
#include <string>

#include "foundation/Value.h"
#include "sdk/Call.h"

namespace qvb::sdk {

// Told about pushes the client delivers. Called on the main thread.
class PushDelegate {
 public:
  virtual ~PushDelegate() = default;
  // A push arrived while the app is in front; the completion takes the
  // presentation options (PushClient::kAlert | ...), 0 for no banner.
  virtual void willPresent(const fnd::Value& payload, std::function<void(unsigned options)> completion) {
    completion(0);
  }
  // The user acted on a notification.
  virtual void didReceiveResponse(const fnd::Value& payload, std::function<void()> completion) {
    completion();
  }
};

class PushClient {
 public:
  // Notification types and presentation options.
  enum : unsigned { kAlert = 1, kBadge = 2, kSound = 4 };
  // Result codes of the completions; any non-zero code is a failure.
  static constexpr long kOk = 0;
  static constexpr long kNotRegistered = 1;

  using TagsCompletion = std::function<void(long code, const std::set<std::string>& tags, long seq)>;
  using AliasCompletion = std::function<void(long code, const std::string& alias, long seq)>;
  using RegistrationIdCompletion = std::function<void(long code, const std::string& registrationId)>;

  virtual ~PushClient() = default;

  // Asks for the notification types; the client keeps the delegate weakly.
  virtual void registerForNotifications(unsigned types, std::weak_ptr<PushDelegate> delegate) = 0;
  virtual void setup(const std::string& appKey, const std::string& channel, bool isProduction,
                     const fnd::Value& launchOptions) = 0;
  virtual void registerDeviceToken(const fnd::Bytes& token) = 0;
  // Every payload the platform delivers is handed to the client.
  virtual void handleRemoteNotification(const fnd::Value& payload) = 0;
  virtual void resetBadge() = 0;

  // Completions come later, on a thread of the client's choosing.
  virtual void addTags(const std::set<std::string>& tags, long seq, TagsCompletion completion) = 0;
  // Replaces the device's whole tag set.
  virtual void setTags(const std::set<std::string>& tags, long seq, TagsCompletion completion) = 0;
  virtual void setAlias(const std::string& alias, long seq, AliasCompletion completion) = 0;
  virtual void registrationID(RegistrationIdCompletion completion) = 0;
};

// How each call is written down, by the stand-in and the recording fake
// alike.
struct PushCalls {
  static Call registerForNotifications(unsigned types);
  static Call setup(const std::string& appKey, const std::string& channel, bool isProduction,
                    const fnd::Value& launchOptions);
  static Call registerDeviceToken(const fnd::Bytes& token);
  static Call handleRemoteNotification(const fnd::Value& payload);
  static Call resetBadge();
  static Call addTags(const std::set<std::string>& tags, long seq);
  static Call setTags(const std::set<std::string>& tags, long seq);
  static Call setAlias(const std::string& alias, long seq);
  static Call registrationID();
};

// A phone without the push service: set-up succeeds locally, no token ever
// arrives, and everything that needs the service answers kNotRegistered.
// Registering makes it the system's notification centre delegate (when a
// UI context is current): what the platform hands that goes on to the
// delegate it keeps.
class StandInPushClient final : public PushClient {
 public:
  explicit StandInPushClient(Deliver deliver = {}) : deliver_(std::move(deliver)) {}
  void registerForNotifications(unsigned types, std::weak_ptr<PushDelegate> delegate) override;
  void setup(const std::string& appKey, const std::string& channel, bool isProduction,
             const fnd::Value& launchOptions) override;
  void registerDeviceToken(const fnd::Bytes& token) override;
  void handleRemoteNotification(const fnd::Value& payload) override;
  void resetBadge() override;
  void addTags(const std::set<std::string>& tags, long seq, TagsCompletion completion) override;
  void setTags(const std::set<std::string>& tags, long seq, TagsCompletion completion) override;
  void setAlias(const std::string& alias, long seq, AliasCompletion completion) override;
  void registrationID(RegistrationIdCompletion completion) override;

 private:
  class Forwarder;
  Deliver deliver_;
  std::shared_ptr<Forwarder> forwarder_;
};

}  // namespace qvb::sdk
