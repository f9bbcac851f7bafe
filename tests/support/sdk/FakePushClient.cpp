/*
 * Logs every call first and then, where the call has a completion, queues it with the arguments
 * the answer must repeat. Tags, aliases and registration ids wait in separate queues, so firing
 * one kind leaves the others untouched. Notification events skip the queues and go to the delegate
 * last registered, which is held weakly.
 */
#include "support/sdk/FakePushClient.h"

namespace qvb::sdk {

void FakePushClient::registerForNotifications(unsigned types, std::weak_ptr<PushDelegate> delegate) {
  {
    // The lock ends before the log call, so this mutex is never held while the log takes its own.
    std::lock_guard lock(mutex_);
    delegate_ = std::move(delegate);
  }
  log_->add(PushCalls::registerForNotifications(types));
}

void FakePushClient::setup(const std::string& appKey, const std::string& channel, bool isProduction,
                           const fnd::Value& launchOptions) {
  log_->add(PushCalls::setup(appKey, channel, isProduction, launchOptions));
}

void FakePushClient::registerDeviceToken(const fnd::Bytes& token) {
  log_->add(PushCalls::registerDeviceToken(token));
}
void FakePushClient::handleRemoteNotification(const fnd::Value& payload) {
  log_->add(PushCalls::handleRemoteNotification(payload));
}
void FakePushClient::resetBadge() { log_->add(PushCalls::resetBadge()); }

void FakePushClient::addTags(const std::set<std::string>& tags, long seq, TagsCompletion completion) {
  log_->add(PushCalls::addTags(tags, seq));
  // The tags and `seq` are kept because fireTags supplies only the code and passes these back with
  // it.
  tags_.add({tags, seq, std::move(completion)});
}

void FakePushClient::setTags(const std::set<std::string>& tags, long seq, TagsCompletion completion) {
  log_->add(PushCalls::setTags(tags, seq));
  tags_.add({tags, seq, std::move(completion)});
}

void FakePushClient::setAlias(const std::string& alias, long seq, AliasCompletion completion) {
  log_->add(PushCalls::setAlias(alias, seq));
  aliases_.add({alias, seq, std::move(completion)});
}

void FakePushClient::registrationID(RegistrationIdCompletion completion) {
  log_->add(PushCalls::registrationID());
  registrationIds_.add(std::move(completion));
}

bool FakePushClient::fireTags(long code) {
  auto pending = tags_.take();
  if (!pending) return false;
  if (pending->completion) pending->completion(code, pending->tags, pending->seq);
  return true;
}

bool FakePushClient::fireAlias(long code) {
  auto pending = aliases_.take();
  if (!pending) return false;
  if (pending->completion) pending->completion(code, pending->alias, pending->seq);
  return true;
}

bool FakePushClient::fireRegistrationID(long code, const std::string& registrationId) {
  auto completion = registrationIds_.take();
  if (!completion) return false;
  if (*completion) (*completion)(code, registrationId);
  return true;
}

std::shared_ptr<PushDelegate> FakePushClient::delegate() {
  std::lock_guard lock(mutex_);
  // The strong pointer returned keeps the delegate alive through the event, after the mutex is
  // released; the delegate can therefore register again from inside its handler without a
  // deadlock.
  return delegate_.lock();
}

bool FakePushClient::fireWillPresent(const fnd::Value& payload, std::function<void(unsigned)> completion) {
  auto d = delegate();
  // False also covers a delegate that has since been destroyed; `completion` is then not called.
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
