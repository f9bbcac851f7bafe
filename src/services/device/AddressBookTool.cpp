/*
 * Picks, reads and adds contacts. Each operation stores its handler, then passes its work as a
 * block to the permission check. The handler is one shared field, so an operation begun before an
 * earlier one has answered takes over that answer too. Reading and adding answer inside the block,
 * while a picked contact arrives later through the delegate callback. The blocks hold the tool
 * weakly and do nothing once it is gone.
 */
#include "services/device/AddressBookTool.h"

#include "core/AppContext.h"
#include "foundation/Log.h"
#include "ui/ViewController.h"

namespace qvb {

namespace {

AppContext& ctx() { return AppContext::current(); }
std::shared_ptr<dev::ContactStore> store() { return ctx().devices().contactStore; }

}  // namespace

AddressBookTool& AddressBookTool::shareAddressBookTool() { return ctx().shared<AddressBookTool>(); }

// With permission already given the block runs before this returns; when the user has to be asked
// it runs later from the run loop. A refusal that comes without an error text still reaches the
// block, as false, so callers must test the argument. An error, or access denied earlier, ends in
// the log alone.
void AddressBookTool::CheckAddressBookAuthorization(std::function<void(bool granted)> block) {
  auto contacts = store();
  switch (contacts->authorizationStatus()) {
    case dev::ContactAuthorization::Authorized:
      block(true);
      return;
    case dev::ContactAuthorization::NotDetermined: {
      // The answer comes on the store's queue; everything after it runs on
      // the main thread.
      auto& loop = ctx().runLoop();
      contacts->requestAccess(ctx().globalQueue(), [&loop, block = std::move(block)](
                                                       const dev::ContactStore::AccessAnswer& answer) {
        if (!answer.error.empty()) {
          fnd::log("Error: " + answer.error);
          return;
        }
        loop.post([block, granted = answer.granted] { block(granted); });
      });
      return;
    }
    case dev::ContactAuthorization::Restricted:
    case dev::ContactAuthorization::Denied:
      break;
  }
  fnd::log("请到设置>隐私>通讯录打开本应用的权限设置");
}

MPeople AddressBookTool::contactToPeople(const dev::Contact& contact) {
  MPeople p;
  p.firstName = contact.givenName;
  p.lastName = contact.familyName;
  // Empty phone numbers are dropped, while the e-mail loop below keeps empty values.
  for (const auto& phone : contact.phoneNumbers)
    if (!phone.value.empty()) p.telNums.push_back(phone.value);
  for (const auto& email : contact.emailAddresses) p.emails.push_back(email.value);
  return p;
}

void AddressBookTool::getPhoneNumberOnViewController(const std::shared_ptr<ui::ViewController>& controller,
                                                     Handler complection) {
  handler = std::move(complection);
  // The permission question can stay open while the page goes away. A weak pointer neither keeps
  // the controller alive for that time nor lets the picker be presented from one that is gone.
  std::weak_ptr<ui::ViewController> presenter = controller;
  std::weak_ptr<AddressBookTool> self = weak_from_this();
  CheckAddressBookAuthorization([self, presenter](bool granted) {
    auto tool = self.lock();
    auto from = presenter.lock();
    if (!granted || !tool || !from) return;
    auto picker = std::make_shared<dev::ContactPickerViewController>(store());
    picker->setDelegate(tool);
    // The birthday is there for the user to see in the picker; contactToPeople does not copy it
    // into the result.
    picker->setDisplayedPropertyKeys({"phoneNumbers", "emailAddresses", "birthday"});
    picker->setModalPresentationStyle(ui::ModalPresentationStyle::FullScreen);
    from->presentViewController(picker, true);
  });
}

void AddressBookTool::contactPickerDidSelectContact(dev::ContactPickerViewController&,
                                                    const dev::Contact& contact) {
  if (handler) handler(fnd::toJson(contactToPeople(contact).toJson(), 2));
}

void AddressBookTool::getAllContacts(Handler complection) {
  // The handler must be installed before the check, because with permission already given the
  // block runs, and reads it, inside that call.
  handler = std::move(complection);
  std::weak_ptr<AddressBookTool> self = weak_from_this();
  CheckAddressBookAuthorization([self](bool granted) {
    auto tool = self.lock();
    if (!granted || !tool) return;
    // Starting from an explicit array makes a store without contacts give the text of an empty
    // array, not of a null value.
    fnd::Value all = fnd::Value::array();
    for (const auto& contact : store()->contacts()) all.push_back(contactToPeople(contact).toJson());
    if (tool->handler) tool->handler(fnd::toJson(all));
  });
}

void AddressBookTool::creatContact(const APeople& people, Handler complection) {
  handler = std::move(complection);
  std::weak_ptr<AddressBookTool> self = weak_from_this();
  // The contact is captured by value, since the block may run after the caller's object is gone.
  CheckAddressBookAuthorization([self, people](bool granted) {
    auto tool = self.lock();
    // Without permission the handler is not called at all; "0" stands for an empty card or a
    // failed save.
    if (!granted || !tool) return;
    // A card without any name, phone or e-mail is not written into the
    // user's contacts.
    if (people.isEmpty()) {
      if (tool->handler) tool->handler("0");
      return;
    }
    dev::Contact contact;
    contact.givenName = people.firstName.value_or("");
    contact.familyName = people.lastName.value_or("");
    for (const auto& email : people.homeEmails)
      contact.emailAddresses.push_back({dev::contactLabel::kHome, email});
    for (const auto& email : people.workEmails)
      contact.emailAddresses.push_back({dev::contactLabel::kWork, email});
    for (const auto& phone : people.telNums)
      contact.phoneNumbers.push_back({dev::contactLabel::kMobile, phone});
    std::string error;
    bool saved = store()->save(contact, &error);
    if (!saved) fnd::log("保存联系人失败," + error);
    if (tool->handler) tool->handler(saved ? "1" : "0");
  });
}

}  // namespace qvb
