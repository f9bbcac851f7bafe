#include "sdk/ScriptedPushClient.h"

#include "sdk/PushForwarder.h"

namespace qvb::sdk {

namespace {

// Code 0 reads "ok" and code 1 reads "code 1".
std::string outcome(long code) { return code == PushClient::kOk ? "ok" : "code " + std::to_string(code); }

}  // namespace

void ScriptedPushClient::registerForNotifications(unsigned types, std::weak_ptr<PushDelegate> delegate) {
  announce(PushCalls::registerForNotifications(types));
  // Held here so that the forwarder lives as long as the client or until the next registration.
  forwarder_ = std::make_shared<PushForwarder>(std::move(delegate));
  PushForwarder::install(forwarder_);
}

void ScriptedPushClient::setup(const std::string& appKey, const std::string& channel, bool isProduction,
                               const fnd::Value& launchOptions) {
  announce(PushCalls::setup(appKey, channel, isProduction, launchOptions));
}

void ScriptedPushClient::registerDeviceToken(const fnd::Bytes& token) {
  announce(PushCalls::registerDeviceToken(token));
}

void ScriptedPushClient::handleRemoteNotification(const fnd::Value& payload) {
  announce(PushCalls::handleRemoteNotification(payload));
}

void ScriptedPushClient::resetBadge() { announce(PushCalls::resetBadge()); }

void ScriptedPushClient::addTags(const std::set<std::string>& tags, long seq, TagsCompletion completion) {
  announce(PushCalls::addTags(tags, seq), outcome(script_.code));
  // Copying the code into the lambda keeps it from capturing the client: reading script_ inside
  // would go through this, which may be gone by then.
  if (completion) deliverWith(deliver_, [=, code = script_.code] { completion(code, tags, seq); });
}

void ScriptedPushClient::setTags(const std::set<std::string>& tags, long seq, TagsCompletion completion) {
  announce(PushCalls::setTags(tags, seq), outcome(script_.code));
  if (completion) deliverWith(deliver_, [=, code = script_.code] { completion(code, tags, seq); });
}

void ScriptedPushClient::setAlias(const std::string& alias, long seq, AliasCompletion completion) {
  announce(PushCalls::setAlias(alias, seq), outcome(script_.code));
  if (completion) deliverWith(deliver_, [=, code = script_.code] { completion(code, alias, seq); });
}

void ScriptedPushClient::registrationID(RegistrationIdCompletion completion) {
  // A non-empty identifier alone counts as registered, whatever script_.code says. An empty one is
  // handed over with kNotRegistered.
  bool registered = !script_.registrationId.empty();
  announce(PushCalls::registrationID(), registered ? "registered" : "not registered");
  if (completion)
    deliverWith(deliver_,
                [=, id = script_.registrationId] { completion(registered ? kOk : kNotRegistered, id); });
}

}  // namespace qvb::sdk
