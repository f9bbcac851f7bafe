#pragma once
// A push service that answers as a script says, for qvb-app's --fakes
// "push" section: the device is registered with an identifier, and tag and
// alias changes end with the script's result code. Each call is traced as
// the stand-in's are.

#include <memory>
#include <string>

#include "sdk/PushClient.h"

namespace qvb::sdk {

class PushForwarder;

struct PushScript {
  // The identifier the service gave this device; empty: not yet registered.
  std::string registrationId;
  // Result code of tag and alias changes (0 success).
  long code = PushClient::kOk;
};

class ScriptedPushClient final : public PushClient {
 public:
  ScriptedPushClient(PushScript script, Deliver deliver)
      : script_(std::move(script)), deliver_(std::move(deliver)) {}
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
  PushScript script_;
  Deliver deliver_;
  // Pushes the user opens reach the delegate, as with the stand-in.
  std::shared_ptr<PushForwarder> forwarder_;
};

}  // namespace qvb::sdk
