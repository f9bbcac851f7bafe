/*
 * Acts out the user's choice: once the picker is on screen, the store's prepared pick, if there is
 * one, runs after its delay through the same pick() and cancel() that callers use. Both end in
 * finish(), whose done flag lets at most one choice reach the delegate.
 */
#include "device/ContactPickerViewController.h"

#include "foundation/Log.h"
#include "foundation/Value.h"
#include "ui/UIContext.h"

namespace qvb::dev {

ContactPickerViewController::ContactPickerViewController(std::shared_ptr<ContactStore> store)
    : store_(std::move(store)) {}

void ContactPickerViewController::viewDidAppear(bool animated) {
  ui::ViewController::viewDidAppear(animated);
  auto answer = store_ ? store_->userPick() : std::nullopt;
  if (!answer || done_) return;
  std::weak_ptr<ui::ViewController> weak = weak_from_this();
  ui::UIContext::current().runLoop().postAfter(answer->after, [weak, contact = answer->contact] {
    auto self = std::static_pointer_cast<ContactPickerViewController>(weak.lock());
    if (!self) return;
    if (contact)
      self->pick(*contact);
    else
      self->cancel();
  });
}

void ContactPickerViewController::pick(std::size_t index) {
  if (done_ || !store_) return;
  auto all = store_->contacts();
  // An index out of range leaves the picker open, so a later choice still counts.
  if (index >= all.size()) return;
  Contact contact = all[index];
  fnd::trace("contact picker pick " + fnd::toJson(fnd::Value(contact.givenName + " " + contact.familyName)));
  finish([this, contact](ContactPickerDelegate& d) { d.contactPickerDidSelectContact(*this, contact); });
}

void ContactPickerViewController::cancel() {
  if (done_) return;
  fnd::trace("contact picker cancel");
  finish([this](ContactPickerDelegate& d) { d.contactPickerDidCancel(*this); });
}

void ContactPickerViewController::finish(const std::function<void(ContactPickerDelegate&)>& tell) {
  // Set before dismissing, so a choice made during the dismissal is ignored.
  done_ = true;
  // The picker goes first, as the platform's does; the delegate hears after.
  auto keep = shared_from_this();
  // `keep` holds the picker alive, since dismissing may drop its last other owner while `tell`
  // still uses it.
  dismissViewControllerAnimated(true);
  if (auto delegate = delegate_.lock()) tell(*delegate);
}

}  // namespace qvb::dev
