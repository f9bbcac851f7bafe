// Contact commands through the dispatcher with the platform's contact
// store faked: the permission table, the picker, reading and adding.

#include <gtest/gtest.h>

#include "bridge/BridgeFixture.h"
#include "bridge/Replies.h"
#include "device/ContactPickerViewController.h"
#include "device/ContactStore.h"

namespace qvb::test {
namespace {

using dev::ContactAuthorization;

// A name no reply may break.
const std::string kHostile = "T\"o'm\\ \u2028x</script>";

// The first contact has a home number without digits, which replies leave out: three numbers go in
// and two come back. The second has neither numbers nor addresses and must still yield empty
// arrays.
std::vector<dev::Contact> twoContacts() {
  return {{kHostile, "Lee", {{"mobile", "138 0000"}, {"home", ""}, {"work", "010-1"}}, {{"home", "t@x.cn"}}},
          {"Ann", "", {}, {}}};
}

// The fake store replaces the platform's in the context after the bridge is built but before any
// command is posted. Both can be varied: the permission status and the gate in the configuration.
struct ContactFixture {
  explicit ContactFixture(ContactAuthorization status = ContactAuthorization::Authorized,
                          fnd::Value config = fnd::Value{{"isContacts", "1"}})
      : f(std::move(config)) {
    store->setAuthorizationStatus(status);
    store->setContacts(twoContacts());
    f.tc.ctx().devices().contactStore = store;
  }
  // Waits up to 0.2 for a script to appear. The outcome is dropped on purpose, because several
  // tests expect silence and then simply use up the wait.
  void post(fnd::Value body) {
    body["callbackMethod"] = "cb";
    f.post("local_tarvex_obj", std::move(body));
    // The permission answer comes from another thread.
    (void)f.tc.loop().waitUntil([&] { return !f.newScripts().empty(); }, 0.2);
  }
  std::vector<std::string> replies() { return repliesTo(f.newScripts(), "cb"); }
  // Null when nothing is presented or when something other than the picker is, so tests assert it
  // before use.
  std::shared_ptr<dev::ContactPickerViewController> picker() {
    return std::dynamic_pointer_cast<dev::ContactPickerViewController>(f.root->presentedViewController());
  }

  BridgeFixture f;
  std::shared_ptr<dev::FakeContactStore> store = std::make_shared<dev::FakeContactStore>();
};

// The separator character U+2028 stands in an ordinary literal of its own because escapes are not
// processed in raw strings. Quote and backslash are escaped in the JSON, while the apostrophe and
// the script tag stay as they are. Labels such as "mobile" do not appear.
const char* kAllJson = R"([{"emails":["t@x.cn"],"firstName":"T\"o'm\\ )"
                       "\u2028"
                       R"(x</script>","lastName":"Lee","telNums":["138 0000","010-1"]},)"
                       R"({"emails":[],"firstName":"Ann","lastName":"","telNums":[]}])";

// The page gets an answer only when access is already given or is granted on request. Refusal, an
// error and a denied or restricted status leave the page's callback uncalled, and at most
// something is logged.
TEST(ContactCommandsTest, PermissionDecidesWhetherThePageHearsAnything) {
  struct Row {
    const char* name;
    ContactAuthorization status;
    // Matters only for NotDetermined. The denied and restricted rows set it to true to show that
    // it is not consulted there.
    bool userGrants;
    std::string requestError;
    bool answered;
    const char* log;
  };
  const Row rows[] = {
      {"authorized", ContactAuthorization::Authorized, false, "", true, nullptr},
      {"asked, granted", ContactAuthorization::NotDetermined, true, "", true, nullptr},
      {"asked, refused", ContactAuthorization::NotDetermined, false, "", false, nullptr},
      {"asked, error", ContactAuthorization::NotDetermined, true, "no store", false, "Error: no store"},
      {"denied", ContactAuthorization::Denied, true, "", false, "请到设置>隐私>通讯录打开本应用的权限设置"},
      {"restricted", ContactAuthorization::Restricted, true, "", false,
       "请到设置>隐私>通讯录打开本应用的权限设置"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    ContactFixture c(row.status);
    c.store->setRequestAnswer(row.userGrants, row.requestError);
    c.post({{"methodName", "getAllContact"}});
    if (row.answered)
      EXPECT_EQ(c.replies(), std::vector<std::string>{kAllJson});
    else
      EXPECT_TRUE(c.f.newScripts().empty());
    if (row.log) {
      EXPECT_TRUE(c.f.log.contains(row.log));
    }
    // The user is asked once when undecided and not at all when the status already decides.
    EXPECT_EQ(c.store->requests(), row.status == ContactAuthorization::NotDetermined ? 1 : 0);
  }
}

// No fake is installed here, so this is the default contact store. The command is sent twice, the
// second time after the first had time to be decided, and neither gets an answer. The logged text
// is the one a denied status gives in the table above.
TEST(ContactCommandsTest, TheDefaultPhoneRefusesAndAnswersNothing) {
  BridgeFixture f(fnd::Value{{"isContacts", "1"}});
  f.post("local_tarvex_obj", {{"methodName", "getAllContact"}, {"callbackMethod", "cb"}});
  (void)f.tc.loop().waitUntil([&] { return !f.newScripts().empty(); }, 0.2);
  f.post("local_tarvex_obj", {{"methodName", "getAllContact"}, {"callbackMethod", "cb"}});
  EXPECT_TRUE(f.newScripts().empty());
  EXPECT_TRUE(f.log.contains("请到设置>隐私>通讯录打开本应用的权限设置"));
}

// The permission is there, but the configuration lacks "isContacts": the gate comes first and an
// alert takes the place of the picker.
TEST(ContactCommandsTest, GateOffShowsItsAlert) {
  ContactFixture c(ContactAuthorization::Authorized, fnd::Value::object());
  c.post({{"methodName", "getContact"}});
  auto alert = c.f.presentedAlert();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->message(), "没有开启通讯录功能");
  EXPECT_TRUE(c.f.newScripts().empty());
}

TEST(ContactCommandsTest, PickedContactArrivesAsOneLineAndCancelAnswersNothing) {
  ContactFixture c;
  c.post({{"methodName", "getContact"}});
  auto picker = c.picker();
  ASSERT_TRUE(picker);
  EXPECT_EQ(picker->modalPresentationStyle(), ui::ModalPresentationStyle::FullScreen);
  c.f.tc.loop().advance(1);
  picker->pick(0);
  c.f.tc.loop().advance(1);
  auto got = c.replies();
  ASSERT_EQ(got.size(), 1u);
  // The reply goes out on one line, so the JSON must not carry a line break of its own.
  EXPECT_EQ(got[0].find('\n'), std::string::npos);
  auto parsed = fnd::parseJson(got[0]);
  ASSERT_TRUE(parsed);
  EXPECT_EQ((*parsed)["firstName"], kHostile);
  // The number without digits is dropped for a picked contact as well.
  EXPECT_EQ((*parsed)["telNums"], fnd::Value({"138 0000", "010-1"}));
  EXPECT_FALSE(c.f.root->presentedViewController());

  c.post({{"methodName", "getContact"}});
  picker = c.picker();
  ASSERT_TRUE(picker);
  c.f.tc.loop().advance(1);
  // Cancelling takes the picker away, as picking does, but the page hears nothing.
  picker->cancel();
  c.f.tc.loop().advance(1);
  EXPECT_TRUE(c.f.newScripts().empty());
  EXPECT_FALSE(c.f.root->presentedViewController());
}

TEST(ContactCommandsTest, TheStoresScriptedUserPicksOnTheClock) {
  ContactFixture c;
  // The scripted user picks entry 1, which is Ann, after 2.0. At 1.5 nothing may have arrived,
  // even if the wait of up to 0.2 in post counts, and at 2.5 the pick is due.
  c.store->setUserPick(dev::ContactStore::Pick{1, 2.0});
  c.post({{"methodName", "getContact"}});
  c.f.tc.loop().advance(1.5);
  EXPECT_TRUE(c.f.newScripts().empty());
  c.f.tc.loop().advance(1);
  // A picked contact is written in the indented form with its line breaks removed, which leaves
  // the runs of spaces. The list from getAllContact is compact instead, so the two expected texts
  // can't share a format.
  EXPECT_EQ(c.replies(), std::vector<std::string>{
                             R"({  "emails": [],  "firstName": "Ann",  "lastName": "",  "telNums": []})"});
}

TEST(ContactCommandsTest, AddContactSavesWhatThePageGaveOrAnswersZero) {
  struct Row {
    const char* name;
    fnd::Value body;
    bool saveFails;
    const char* reply;
    // Empty when the store must stay untouched, which holds for the rows answering "0".
    std::optional<dev::Contact> saved;
  };
  // In the full row the number 2 among the phone numbers is not a text and is skipped, so "1", 2,
  // "3" becomes two entries, both labelled "mobile". Addresses get their label from the key they
  // came in: home first, then work.
  const Row rows[] = {
      {"first name only", {{"contact", {{"firstName", "Jo"}}}}, false, "1", dev::Contact{"Jo", "", {}, {}}},
      {"everything",
       {{"contact",
         {{"firstName", "Jo"},
          {"lastName", "Wu"},
          {"telNums", {"1", 2, "3"}},
          {"homeEmails", {"h@x"}},
          {"workEmails", {"w@x"}}}}},
       false,
       "1",
       dev::Contact{"Jo", "Wu", {{"mobile", "1"}, {"mobile", "3"}}, {{"home", "h@x"}, {"work", "w@x"}}}},
      {"empty card", {{"contact", fnd::Value::object()}}, false, "0", std::nullopt},
      {"no contact", fnd::Value::object(), false, "0", std::nullopt},
      {"not an object", {{"contact", "Jo"}}, false, "0", std::nullopt},
      {"failed save", {{"contact", {{"firstName", "Jo"}}}}, true, "0", std::nullopt},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    ContactFixture c;
    c.store->setSaveFails(row.saveFails);
    fnd::Value body = row.body;
    body["methodName"] = "addContact";
    c.post(body);
    // The page gets an answer in every row, also for a missing or malformed contact, unlike the
    // permission cases that stay silent.
    EXPECT_EQ(c.replies(), std::vector<std::string>{row.reply});
    auto saved = c.store->saved();
    if (row.saved)
      EXPECT_EQ(saved, std::vector<dev::Contact>{*row.saved});
    else
      EXPECT_TRUE(saved.empty());
  }
}

TEST(ContactCommandsTest, ALaterCommandTakesOverTheAnswer) {
  ContactFixture c;
  c.post({{"methodName", "getContact"}});
  auto picker = c.picker();
  ASSERT_TRUE(picker);
  // Posted through the bridge fixture directly, since the helper would overwrite the callback name
  // with "cb". The picker is still open at this point.
  c.f.post("local_tarvex_obj",
           {{"methodName", "addContact"}, {"callbackMethod", "later"}, {"contact", {{"firstName", "Jo"}}}});
  EXPECT_EQ(repliesTo(c.f.newScripts(), "later"), std::vector<std::string>{"1"});
  c.f.tc.loop().advance(1);
  picker->pick(1);
  c.f.tc.loop().advance(1);
  // The picked contact goes to the handler now installed.
  auto scripts = c.f.newScripts();
  // Reading the scripts doesn't use them up: the first is the "1" already checked above, the
  // second is the picked contact.
  ASSERT_EQ(scripts.size(), 2u);
  // The contact was asked for under "cb" but arrives at "later", because the newer command
  // replaced the callback while the picker was open.
  EXPECT_EQ(scripts[1].rfind("later(", 0), 0u) << scripts[1];
}

}  // namespace
}  // namespace qvb::test
