#pragma once
// Contacts for pages: pick one, read all, add one, each after the contacts
// permission. One per process; it is the contact picker's delegate. Main
// thread; the store's permission answer is brought back to it.

#include <functional>
#include <memory>
#include <string>

#include "device/ContactPickerViewController.h"
#include "services/device/APeople.h"
#include "services/device/MPeople.h"

namespace qvb::ui {
class ViewController;
}

namespace qvb {

class AddressBookTool final : public dev::ContactPickerDelegate,
                              public std::enable_shared_from_this<AddressBookTool> {
 public:
  using Handler = std::function<void(const std::string& text)>;

  static AddressBookTool& shareAddressBookTool();

  // Presents the picker from `controller`; a chosen contact reaches
  // `complection` as pretty JSON text; a cancel reaches nothing.
  void getPhoneNumberOnViewController(const std::shared_ptr<ui::ViewController>& controller,
                                      Handler complection);
  // Every contact, once, as the compact JSON text of an array, in the
  // store's order.
  void getAllContacts(Handler complection);
  // "1" when the contact was saved, "0" otherwise.
  void creatContact(const APeople& people, Handler complection);

  // YES only when the user allows the app; any other outcome is logged and
  // `block` is not called. The answer comes on the main thread.
  void CheckAddressBookAuthorization(std::function<void(bool granted)> block);
  static MPeople contactToPeople(const dev::Contact& contact);

  void contactPickerDidSelectContact(dev::ContactPickerViewController& picker,
                                     const dev::Contact& contact) override;

  // The operation in progress; each installs its own.
  Handler handler;
};

}  // namespace qvb
