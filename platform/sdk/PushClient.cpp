#include "sdk/PushClient.h"

#include "sdk/PushForwarder.h"

namespace qvb::sdk {

namespace {

// Bits are tested in a fixed order, so 5 gives "alert,sound" however the mask was put together.
// Bits outside the three are ignored: both 0 and 8 give "none".
std::string typesText(unsigned types) {
  std::string out;
  auto add = [&](unsigned bit, const char* name) {
    if (!(types & bit)) return;
    if (!out.empty()) out += ',';
    out += name;
  };
  add(PushClient::kAlert, "alert");
  add(PushClient::kBadge, "badge");
  add(PushClient::kSound, "sound");
  return out.empty() ? "none" : out;
}

// A std::set iterates in sorted order without duplicates, so equal sets give equal text: "b" and
// "a" come out as "a,b". An empty set gives an empty text.
std::string joined(const std::set<std::string>& tags) {
  std::string out;
  for (const auto& tag : tags) {
    if (!out.empty()) out += ',';
    out += tag;
  }
  return out;
}

}  // namespace

Call PushCalls::registerForNotifications(unsigned types) {
  return Call("push", "register").arg("types", typesText(types));
}

Call PushCalls::setup(const std::string& appKey, const std::string& channel, bool isProduction,
                      const fnd::Value& launchOptions) {
  Call call("push", "setup");
  call.arg("appKey", appKey).arg("channel", channel).flag("production", isProduction);
  // Null or empty options leave the argument out altogether instead of writing an empty one.
  if (!launchOptions.is_null() && !launchOptions.empty())
    call.arg("launchOptions", fnd::toJson(launchOptions));
  return call;
}

Call PushCalls::registerDeviceToken(const fnd::Bytes& token) {
  return Call("push", "deviceToken").arg("token", token);
}
Call PushCalls::handleRemoteNotification(const fnd::Value& payload) {
  return Call("push", "handle").payload("payload", payload);
}
Call PushCalls::resetBadge() { return Call("push", "resetBadge"); }
Call PushCalls::addTags(const std::set<std::string>& tags, long seq) {
  return Call("push", "addTags").arg("tags", joined(tags)).arg("seq", seq);
}
Call PushCalls::setTags(const std::set<std::string>& tags, long seq) {
  return Call("push", "setTags").arg("tags", joined(tags)).arg("seq", seq);
}
Call PushCalls::setAlias(const std::string& alias, long seq) {
  return Call("push", "setAlias").arg("alias", alias).arg("seq", seq);
}
Call PushCalls::registrationID() { return Call("push", "registrationID"); }

// Stand-in.

// The stand-in's forwarder is the shared one.
class StandInPushClient::Forwarder final : public PushForwarder {
 public:
  using PushForwarder::PushForwarder;
};

void StandInPushClient::registerForNotifications(unsigned types, std::weak_ptr<PushDelegate> delegate) {
  // Without the service no token arrives; pushes come only from the platform.
  announce(PushCalls::registerForNotifications(types), "no push service, no device token will arrive");
  // The member keeps the forwarder alive until the client goes or registers again; the forwarder
  // itself holds the delegate weakly.
  forwarder_ = std::make_shared<Forwarder>(std::move(delegate));
  PushForwarder::install(forwarder_);
}

void StandInPushClient::setup(const std::string& appKey, const std::string& channel, bool isProduction,
                              const fnd::Value& launchOptions) {
  announce(PushCalls::setup(appKey, channel, isProduction, launchOptions));
}

void StandInPushClient::registerDeviceToken(const fnd::Bytes& token) {
  announce(PushCalls::registerDeviceToken(token));
}
void StandInPushClient::handleRemoteNotification(const fnd::Value& payload) {
  announce(PushCalls::handleRemoteNotification(payload));
}
void StandInPushClient::resetBadge() { announce(PushCalls::resetBadge()); }

void StandInPushClient::addTags(const std::set<std::string>& tags, long seq, TagsCompletion completion) {
  announce(PushCalls::addTags(tags, seq), "not registered");
  // The lambda copies the completion, tags and seq, because the caller's references may be gone
  // when it runs. It captures nothing of the client, kNotRegistered being static.
  if (completion) deliverWith(deliver_, [=] { completion(kNotRegistered, tags, seq); });
}

void StandInPushClient::setTags(const std::set<std::string>& tags, long seq, TagsCompletion completion) {
  announce(PushCalls::setTags(tags, seq), "not registered");
  if (completion) deliverWith(deliver_, [=] { completion(kNotRegistered, tags, seq); });
}

void StandInPushClient::setAlias(const std::string& alias, long seq, AliasCompletion completion) {
  announce(PushCalls::setAlias(alias, seq), "not registered");
  if (completion) deliverWith(deliver_, [=] { completion(kNotRegistered, alias, seq); });
}

void StandInPushClient::registrationID(RegistrationIdCompletion completion) {
  announce(PushCalls::registrationID(), "not registered");
  // The failure code comes with an empty identifier.
  if (completion) deliverWith(deliver_, [=] { completion(kNotRegistered, std::string()); });
}

}  // namespace qvb::sdk
