#include "sdk/PushClient.h"

namespace qvb::sdk {

namespace {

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

std::string joined(const std::set<std::string>& tags) {
  std::string out;
  for (const auto& tag : tags) {
    if (!out.empty()) out += ',';
    out += tag;
  }
  return out;
}

Call registerCall(unsigned types) { return Call("push", "register").arg("types", typesText(types)); }

Call setupCall(const std::string& appKey, const std::string& channel, bool isProduction,
               const fnd::Value& launchOptions) {
  Call call("push", "setup");
  call.arg("appKey", appKey).arg("channel", channel).flag("production", isProduction);
  if (!launchOptions.is_null() && !launchOptions.empty())
    call.arg("launchOptions", fnd::toJson(launchOptions));
  return call;
}

Call tokenCall(const fnd::Bytes& token) { return Call("push", "deviceToken").arg("token", token); }
Call handleCall(const fnd::Value& payload) {
  return Call("push", "handle").arg("payload", fnd::toJson(payload));
}
Call tagsCall(const char* op, const std::set<std::string>& tags, long seq) {
  return Call("push", op).arg("tags", joined(tags)).arg("seq", seq);
}
Call aliasCall(const std::string& alias, long seq) {
  return Call("push", "setAlias").arg("alias", alias).arg("seq", seq);
}

}  // namespace

// Stand-in.

void StandInPushClient::registerForNotifications(unsigned types, std::weak_ptr<PushDelegate>) {
  // Without the service no push ever arrives, so the delegate is never called.
  announce(registerCall(types), "no push service, no device token will arrive");
}

void StandInPushClient::setup(const std::string& appKey, const std::string& channel, bool isProduction,
                              const fnd::Value& launchOptions) {
  announce(setupCall(appKey, channel, isProduction, launchOptions));
}

void StandInPushClient::registerDeviceToken(const fnd::Bytes& token) { announce(tokenCall(token)); }
void StandInPushClient::handleRemoteNotification(const fnd::Value& payload) { announce(handleCall(payload)); }
void StandInPushClient::resetBadge() { announce(Call("push", "resetBadge")); }

void StandInPushClient::addTags(const std::set<std::string>& tags, long seq, TagsCompletion completion) {
  announce(tagsCall("addTags", tags, seq), "not registered");
  if (completion) deliverWith(deliver_, [=] { completion(kNotRegistered, tags, seq); });
}

void StandInPushClient::setTags(const std::set<std::string>& tags, long seq, TagsCompletion completion) {
  announce(tagsCall("setTags", tags, seq), "not registered");
  if (completion) deliverWith(deliver_, [=] { completion(kNotRegistered, tags, seq); });
}

void StandInPushClient::setAlias(const std::string& alias, long seq, AliasCompletion completion) {
  announce(aliasCall(alias, seq), "not registered");
  if (completion) deliverWith(deliver_, [=] { completion(kNotRegistered, alias, seq); });
}

void StandInPushClient::registrationID(RegistrationIdCompletion completion) {
  announce(Call("push", "registrationID"), "not registered");
  if (completion) deliverWith(deliver_, [=] { completion(kNotRegistered, std::string()); });
}

// Fake.

void FakePushClient::registerForNotifications(unsigned types, std::weak_ptr<PushDelegate> delegate) {
  {
    std::lock_guard lock(mutex_);
    delegate_ = std::move(delegate);
  }
  log_->add(registerCall(types).clear());
}

void FakePushClient::setup(const std::string& appKey, const std::string& channel, bool isProduction,
                           const fnd::Value& launchOptions) {
  log_->add(setupCall(appKey, channel, isProduction, launchOptions).clear());
}

void FakePushClient::registerDeviceToken(const fnd::Bytes& token) { log_->add(tokenCall(token).clear()); }
void FakePushClient::handleRemoteNotification(const fnd::Value& payload) {
  log_->add(handleCall(payload).clear());
}
void FakePushClient::resetBadge() { log_->add(Call("push", "resetBadge").clear()); }

void FakePushClient::addTags(const std::set<std::string>& tags, long seq, TagsCompletion completion) {
  log_->add(tagsCall("addTags", tags, seq).clear());
  std::lock_guard lock(mutex_);
  tags_.push_back({tags, seq, std::move(completion)});
}

void FakePushClient::setTags(const std::set<std::string>& tags, long seq, TagsCompletion completion) {
  log_->add(tagsCall("setTags", tags, seq).clear());
  std::lock_guard lock(mutex_);
  tags_.push_back({tags, seq, std::move(completion)});
}

void FakePushClient::setAlias(const std::string& alias, long seq, AliasCompletion completion) {
  log_->add(aliasCall(alias, seq).clear());
  std::lock_guard lock(mutex_);
  aliases_.push_back({alias, seq, std::move(completion)});
}

void FakePushClient::registrationID(RegistrationIdCompletion completion) {
  log_->add(Call("push", "registrationID").clear());
  std::lock_guard lock(mutex_);
  registrationIds_.push_back(std::move(completion));
}

bool FakePushClient::fireTags(long code) {
  std::unique_lock lock(mutex_);
  if (tags_.empty()) return false;
  PendingTags pending = std::move(tags_.front());
  tags_.pop_front();
  lock.unlock();
  if (pending.completion) pending.completion(code, pending.tags, pending.seq);
  return true;
}

bool FakePushClient::fireAlias(long code) {
  std::unique_lock lock(mutex_);
  if (aliases_.empty()) return false;
  PendingAlias pending = std::move(aliases_.front());
  aliases_.pop_front();
  lock.unlock();
  if (pending.completion) pending.completion(code, pending.alias, pending.seq);
  return true;
}

bool FakePushClient::fireRegistrationID(long code, const std::string& registrationId) {
  std::unique_lock lock(mutex_);
  if (registrationIds_.empty()) return false;
  RegistrationIdCompletion completion = std::move(registrationIds_.front());
  registrationIds_.pop_front();
  lock.unlock();
  if (completion) completion(code, registrationId);
  return true;
}

std::shared_ptr<PushDelegate> FakePushClient::delegate() {
  std::lock_guard lock(mutex_);
  return delegate_.lock();
}

bool FakePushClient::fireWillPresent(const fnd::Value& payload, std::function<void(unsigned)> completion) {
  auto d = delegate();
  if (!d) return false;
  d->willPresent(payload, std::move(completion));
  return true;
}

bool FakePushClient::fireResponse(const fnd::Value& payload, std::function<void()> completion) {
  auto d = delegate();
  if (!d) return false;
  d->didReceiveResponse(payload, std::move(completion));
  return true;
}

}  // namespace qvb::sdk
