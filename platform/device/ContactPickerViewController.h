#pragma once
// The platform's contact picker: shown over the app, it lists the store's
// contacts with the keys it was asked to display; choosing one or
// cancelling dismisses it, then tells the delegate. The user is played by
// the store's userPick() once the picker is on screen, or by a test through
// pick() and cancel(). Main thread only.

#include <memory>
#include <string>
#include <vector>

#include "device/ContactStore.h"
#include "foundation/RunLoop.h"
#include "ui/ViewController.h"

namespace qvb::dev {

class ContactPickerViewController;

class ContactPickerDelegate {
 public:
  virtual ~ContactPickerDelegate() = default;
  virtual void contactPickerDidSelectContact(ContactPickerViewController& picker, const Contact& contact) {}
  virtual void contactPickerDidCancel(ContactPickerViewController& picker) {}
};

class ContactPickerViewController final : public ui::ViewController {
 public:
  explicit ContactPickerViewController(std::shared_ptr<ContactStore> store);
  std::string className() const override { return "CNContactPickerViewController"; }

  // Kept weakly.
  void setDelegate(std::weak_ptr<ContactPickerDelegate> delegate) { delegate_ = std::move(delegate); }
  // Which contact keys the picker shows ("phoneNumbers", "emailAddresses",
  // "birthday").
  void setDisplayedPropertyKeys(std::vector<std::string> keys) { displayedKeys_ = std::move(keys); }
  const std::vector<std::string>& displayedPropertyKeys() const { return displayedKeys_; }

  // The user's choice: the contact at `index` of the store; out of range
  // does nothing. Traced.
  void pick(std::size_t index);
  void cancel();

  void viewDidAppear(bool animated) override;

 private:
  void finish(const std::function<void(ContactPickerDelegate&)>& tell);

  std::shared_ptr<ContactStore> store_;
  std::weak_ptr<ContactPickerDelegate> delegate_;
  std::vector<std::string> displayedKeys_;
  bool done_ = false;
};

}  // namespace qvb::dev
