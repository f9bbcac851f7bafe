/*
 * Checks that UUID::getUUID hands out one lasting identifier, kept through KeyChainStore in the
 * installation's keychain file. An Installation owns the data folder and each launch is a new
 * context on it, so a value that survives a relaunch must have come from disk. The tests that
 * touch storage keep a launch in scope while they call the static methods. Some tests also open a
 * second KeychainStore on the same file to damage the item behind the app's back. The last tests
 * cover KeyChainStore alone: its query, replacement of items and separation of keys.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <regex>
#include <set>

#include "Launches.h"
#include "foundation/Files.h"
#include "foundation/KeychainStore.h"
#include "services/device/KeyChainStore.h"
#include "services/device/UUID.h"

using namespace qvb;
using namespace qvb::test;
namespace kc = fnd::keychain;

namespace {

bool isStandardUuid(const std::string& s) {
  // The third group must start with 4, the version, and the fourth with 8, 9, A or B, the variant.
  // Lower-case digits fail.
  static const std::regex form("^[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}$");
  return std::regex_match(s, form);
}

// Builds the same query that save and load use, so that a test working on the raw store hits the
// very item UUID reads.
fnd::Value identifierQuery() { return KeyChainStore::getKeychainQuery(kIdentifierKey); }

fnd::Bytes bytesOf(std::string_view s) { return fnd::Bytes(std::vector<uint8_t>(s.begin(), s.end())); }

}  // namespace

TEST(UUID, IsAFreshUpperCaseVersion4UuidEachTime) {
  std::set<std::string> seen;
  for (int i = 0; i < 50; ++i) {
    std::string id = UUID::makeRandom();
    EXPECT_TRUE(isStandardUuid(id)) << id;
    seen.insert(id);
  }
  // The set drops duplicates, so any repeated identifier would leave fewer than 50.
  EXPECT_EQ(seen.size(), 50u);
}

TEST(UUID, StaysTheSameAcrossCallsAndLaunches) {
  Installation install;
  std::string first;
  {
    // The inner scope ends the first launch before the second starts; only the files in the data
    // folder carry over.
    auto launch = install.launch();
    first = UUID::getUUID();
    EXPECT_TRUE(isStandardUuid(first)) << first;
    EXPECT_EQ(UUID::getUUID(), first);
    // Kept under "<bundle identifier>dolv", as the archived text.
    EXPECT_EQ(KeyChainStore::load(kIdentifierKey), fnd::Value(first));
  }
  auto relaunch = install.launch();
  EXPECT_EQ(UUID::getUUID(), first);
}

TEST(UUID, KeepsAStoredTextEvenIfItIsNoUuid) {
  Installation install;
  auto launch = install.launch();
  // Stored before the first getUUID call, so the identifier is found rather than made.
  ASSERT_TRUE(KeyChainStore::save(kIdentifierKey, "device-of-an-older-version"));
  EXPECT_EQ(UUID::getUUID(), "device-of-an-older-version");
}

// Whatever leaves no usable text in the item gives a new identifier, which is
// then stored and kept.
TEST(UUID, ANewOneOnlyWhenTheItemIsMissingOrEmpty) {
  struct Case {
    const char* name;
    std::function<void(fnd::KeychainStore&)> spoil;
  };
  const std::vector<Case> cases = {
      {"deleted",
       [](fnd::KeychainStore& k) { EXPECT_EQ(k.remove(identifierQuery()), fnd::KeychainStatus::success); }},
      {"empty text", [](fnd::KeychainStore&) { ASSERT_TRUE(KeyChainStore::save(kIdentifierKey, "")); }},
      {"not a text", [](fnd::KeychainStore&) { ASSERT_TRUE(KeyChainStore::save(kIdentifierKey, 42)); }},
      {"not an archive",
       [](fnd::KeychainStore& k) {
         // The item has to go first, since add refuses an existing service and account with
         // duplicateItem.
         k.remove(identifierQuery());
         fnd::Value item = identifierQuery();
         // These bytes go in without KeyChainStore's archiving, so load finds data that it cannot
         // turn back into an object.
         item[kc::kValueData] = fnd::Value(bytesOf("\x01garbage"));
         ASSERT_EQ(k.add(item), fnd::KeychainStatus::success);
       }},
      {"no bytes",
       [](fnd::KeychainStore& k) {
         k.remove(identifierQuery());
         // The bare query has no value data: the item exists, yet there is nothing to unarchive.
         ASSERT_EQ(k.add(identifierQuery()), fnd::KeychainStatus::success);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets its own data folder, so damage done by one cannot reach the next.
    Installation install;
    auto launch = install.launch();
    std::string old = UUID::getUUID();
    // This store is a separate object on the same file. The getUUID call after the damage must
    // therefore look at the file again and not answer from memory.
    fnd::KeychainStore keychain = keychainOf(install);
    c.spoil(keychain);
    std::string renewed = UUID::getUUID();
    EXPECT_TRUE(isStandardUuid(renewed)) << renewed;
    EXPECT_NE(renewed, old);
    // A second call proves that the new identifier was saved, not made afresh each time.
    EXPECT_EQ(UUID::getUUID(), renewed);
    EXPECT_EQ(KeyChainStore::load(kIdentifierKey), fnd::Value(renewed));
  }
}

// The keychain cannot be read (its file is a folder): each call hands out an
// identifier all the same, and nothing is overwritten.
TEST(UUID, AnUnusableKeychainStillGivesAnIdentifier) {
  Installation install;
  auto launch = install.launch();
  // A folder at the file's path makes both reading and writing fail, whatever rights the user
  // running the tests has.
  std::filesystem::create_directories(install.keychainFile());
  std::string a = UUID::getUUID();
  EXPECT_TRUE(isStandardUuid(a)) << a;
  EXPECT_TRUE(std::filesystem::is_directory(install.keychainFile()));
  EXPECT_EQ(KeyChainStore::load(kIdentifierKey), std::nullopt);
}

TEST(KeyChainStore, QueryNamesTheGenericPasswordOfTheKey) {
  EXPECT_EQ(KeyChainStore::getKeychainQuery("k"), (fnd::Value{{"class", "genericPassword"},
                                                              {"service", "k"},
                                                              {"account", "k"},
                                                              {"accessible", "afterFirstUnlock"}}));
}

TEST(KeyChainStore, SaveReplacesTheItemAndLoadGivesTheObjectBack) {
  Installation install;
  auto launch = install.launch();
  EXPECT_EQ(KeyChainStore::load("k"), std::nullopt);
  // Neighbouring values differ, so a save that left the old item in place would show at the next
  // load. The empty string must come back as a string, not as a missing item.
  const fnd::Value objects[] = {"text", "", "你好", 7, fnd::Value{{"a", fnd::Value::array({1, "b"})}}};
  for (const fnd::Value& object : objects) {
    ASSERT_TRUE(KeyChainStore::save("k", object));
    EXPECT_EQ(KeyChainStore::load("k"), object);
  }
  // A null cannot be archived: the old item is gone and nothing stands in.
  EXPECT_FALSE(KeyChainStore::save("k", nullptr));
  EXPECT_EQ(KeyChainStore::load("k"), std::nullopt);
  // Other keys are other items.
  ASSERT_TRUE(KeyChainStore::save("a", "1"));
  ASSERT_TRUE(KeyChainStore::save("b", "2"));
  EXPECT_EQ(KeyChainStore::load("a"), fnd::Value("1"));
}
