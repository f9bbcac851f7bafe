#include "device/ContactStore.h"

#include "foundation/Log.h"
#include "foundation/Value.h"

namespace qvb::dev {

namespace {

// Writing the name as JSON escapes quotes and line breaks in it, so the trace entry stays on one
// line.
void traceSave(const Contact& contact, bool ok) {
  fnd::trace("contacts save " + fnd::toJson(fnd::Value(contact.givenName + " " + contact.familyName)) +
             (ok ? " saved" : " refused"));
}

}  // namespace

ContactAuthorization NoContacts::authorizationStatus() const {
  std::lock_guard lock(mutex_);
  // The first request is what turns undetermined into denied; no later call turns it back.
  return asked_ ? ContactAuthorization::Denied : ContactAuthorization::NotDetermined;
}

void NoContacts::requestAccess(fnd::GlobalQueue& queue, std::function<void(const AccessAnswer&)> answer) {
  fnd::trace("contacts access request");
  {
    std::lock_guard lock(mutex_);
    asked_ = true;
  }
  if (answer) queue.async([answer = std::move(answer)] { answer({}); });
}

bool NoContacts::save(const Contact& contact, std::string* error) {
  traceSave(contact, false);
  if (error) *error = "access denied";
  return false;
}

ContactAuthorization FakeContactStore::authorizationStatus() const {
  std::lock_guard lock(mutex_);
  return status_;
}

void FakeContactStore::requestAccess(fnd::GlobalQueue& queue,
                                     std::function<void(const AccessAnswer&)> answer) {
  fnd::trace("contacts access request");
  AccessAnswer result;
  {
    std::lock_guard lock(mutex_);
    ++requests_;
    // A prepared error leaves the status untouched, so an undetermined store can still be decided
    // by a later request.
    if (!requestError_.empty()) {
      result.error = requestError_;
    } else {
      if (status_ == ContactAuthorization::NotDetermined)
        status_ = grants_ ? ContactAuthorization::Authorized : ContactAuthorization::Denied;
      result.granted = status_ == ContactAuthorization::Authorized;
    }
  }
  if (answer) queue.async([answer = std::move(answer), result] { answer(result); });
}

std::vector<Contact> FakeContactStore::contacts() const {
  std::lock_guard lock(mutex_);
  // Contacts set beforehand stay hidden until access is authorised, which also leaves the picker
  // nothing to pick.
  if (status_ != ContactAuthorization::Authorized) return {};
  return contacts_;
}

bool FakeContactStore::save(const Contact& contact, std::string* error) {
  std::lock_guard lock(mutex_);
  bool ok = status_ == ContactAuthorization::Authorized && !saveFails_;
  traceSave(contact, ok);
  if (!ok) {
    // A prepared failure wins over missing access: with both, the error reads "the store refused
    // the save".
    if (error) *error = saveFails_ ? "the store refused the save" : "access denied";
    return false;
  }
  // Kept in two lists because setContacts() replaces `contacts_`, while `saved_` goes on recording
  // each successful save.
  saved_.push_back(contact);
  contacts_.push_back(contact);
  return true;
}

std::optional<ContactStore::Pick> FakeContactStore::userPick() const {
  std::lock_guard lock(mutex_);
  // The pick is not used up by reading; it stays until setUserPick() changes it.
  return pick_;
}

void FakeContactStore::setAuthorizationStatus(ContactAuthorization status) {
  std::lock_guard lock(mutex_);
  status_ = status;
}

void FakeContactStore::setRequestAnswer(bool grants, std::string error) {
  std::lock_guard lock(mutex_);
  grants_ = grants;
  requestError_ = std::move(error);
}

void FakeContactStore::setContacts(std::vector<Contact> contacts) {
  std::lock_guard lock(mutex_);
  contacts_ = std::move(contacts);
}

void FakeContactStore::setSaveFails(bool fails) {
  std::lock_guard lock(mutex_);
  saveFails_ = fails;
}

void FakeContactStore::setUserPick(std::optional<Pick> pick) {
  std::lock_guard lock(mutex_);
  pick_ = pick;
}

std::vector<Contact> FakeContactStore::saved() const {
  std::lock_guard lock(mutex_);
  return saved_;
}

int FakeContactStore::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

}  // namespace qvb::dev
