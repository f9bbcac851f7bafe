#pragma once
// The phone's contacts: the app's permission, the user's contacts in the
// store's order, and saving a new one. The default is a phone whose store
// is empty and whose user refuses the app; FakeContactStore plays the user
// and the store. Any thread, unless a member says otherwise.

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "foundation/GlobalQueue.h"

namespace qvb::dev {

enum class ContactAuthorization { NotDetermined, Restricted, Denied, Authorized };

// Labels of phone numbers and e-mail addresses.
namespace contactLabel {
inline constexpr const char* kHome = "home";
inline constexpr const char* kWork = "work";
inline constexpr const char* kMobile = "mobile";
}  // namespace contactLabel

struct LabeledValue {
  std::string label;
  std::string value;
  bool operator==(const LabeledValue&) const = default;
};

struct Contact {
  std::string givenName;
  std::string familyName;
  std::vector<LabeledValue> phoneNumbers;
  std::vector<LabeledValue> emailAddresses;
  bool operator==(const Contact&) const = default;
};

class ContactStore {
 public:
  // Whether the user could answer a request: the answer, or an error text.
  struct AccessAnswer {
    bool granted = false;
    std::string error;
  };

  virtual ~ContactStore() = default;
  virtual ContactAuthorization authorizationStatus() const = 0;
  // Asks the user when not determined (the answer is kept); `answer` runs
  // on `queue`, never before this returns. Traced.
  virtual void requestAccess(fnd::GlobalQueue& queue, std::function<void(const AccessAnswer&)> answer) = 0;
  // Every contact, in the store's order; empty without permission.
  virtual std::vector<Contact> contacts() const = 0;
  // Adds a contact to the default container; false, with the reason in
  // `error`, when the store refuses. Traced.
  virtual bool save(const Contact& contact, std::string* error) = 0;

  // What the user does in a contact picker shown over the app: a contact's
  // place in contacts(), or nullopt to cancel. Asked once the picker is
  // on screen; no answer (the default) leaves the picker open. Main thread.
  struct Pick {
    std::optional<std::size_t> contact;
    // Seconds after the picker appeared.
    double after = 0;
  };
  virtual std::optional<Pick> userPick() const { return std::nullopt; }
};

// A phone whose user refuses the app: the store is empty and saves fail.
class NoContacts final : public ContactStore {
 public:
  ContactAuthorization authorizationStatus() const override;
  void requestAccess(fnd::GlobalQueue& queue, std::function<void(const AccessAnswer&)> answer) override;
  std::vector<Contact> contacts() const override { return {}; }
  bool save(const Contact& contact, std::string* error) override;

 private:
  mutable std::mutex mutex_;
  bool asked_ = false;
};

// The store and the user as a test or the --fakes file sets them.
class FakeContactStore final : public ContactStore {
 public:
  ContactAuthorization authorizationStatus() const override;
  void requestAccess(fnd::GlobalQueue& queue, std::function<void(const AccessAnswer&)> answer) override;
  std::vector<Contact> contacts() const override;
  bool save(const Contact& contact, std::string* error) override;
  std::optional<Pick> userPick() const override;

  void setAuthorizationStatus(ContactAuthorization status);
  // What the user answers a request (default: refuses); an error text makes
  // the request fail without an answer.
  void setRequestAnswer(bool grants, std::string error = {});
  void setContacts(std::vector<Contact> contacts);
  // Every later save fails.
  void setSaveFails(bool fails);
  void setUserPick(std::optional<Pick> pick);
  // What was saved, in order, whoever saved it (a test reads it).
  std::vector<Contact> saved() const;
  int requests() const;

 private:
  mutable std::mutex mutex_;
  ContactAuthorization status_ = ContactAuthorization::NotDetermined;
  bool grants_ = false;
  std::string requestError_;
  std::vector<Contact> contacts_;
  std::vector<Contact> saved_;
  bool saveFails_ = false;
  std::optional<Pick> pick_;
  int requests_ = 0;
};

}  // namespace qvb::dev
