#pragma once
// The push service's client, recording every call; completions wait until
// the test fires them, oldest first, and the test plays the service's side
// to the registered delegate.

#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>

#include "sdk/PushClient.h"
#include "support/sdk/CallLog.h"

namespace qvb::sdk {

class FakePushClient final : public PushClient {
 public:
  explicit FakePushClient(std::shared_ptr<CallLog> log) : log_(std::move(log)) {}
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

  // Each fires the oldest waiting completion of its kind (addTags and setTags
  // share one queue); false when none waits.
  bool fireTags(long code);
  bool fireAlias(long code);
  bool fireRegistrationID(long code, const std::string& registrationId);
  // The registered delegate, as the client would call it; false without one.
  bool fireWillPresent(const fnd::Value& payload, std::function<void(unsigned)> completion);
  bool fireResponse(const fnd::Value& payload, std::function<void()> completion);

 private:
  struct PendingTags {
    std::set<std::string> tags;
    long seq;
    TagsCompletion completion;
  };
  struct PendingAlias {
    std::string alias;
    long seq;
    AliasCompletion completion;
  };
  std::shared_ptr<PushDelegate> delegate();

  std::shared_ptr<CallLog> log_;
  std::mutex mutex_;
  std::weak_ptr<PushDelegate> delegate_;
  Pending<PendingTags> tags_;
  Pending<PendingAlias> aliases_;
  Pending<RegistrationIdCompletion> registrationIds_;
};

}  // namespace qvb::sdk
