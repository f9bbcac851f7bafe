// The platform's keychain file, as the device identifier relies on it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <thread>

#include "Launches.h"
#include "foundation/Files.h"
#include "foundation/KeychainStore.h"
#include "services/device/UUID.h"

using namespace qvb;
using namespace qvb::test;
using fnd::KeychainStatus;
namespace kc = fnd::keychain;
namespace fs = std::filesystem;

namespace {

// Serves as item and as query: with empty data the value key is left out altogether, leaving just
// class, service and account.
fnd::Value item(const std::string& service, const std::string& account, std::string_view data = {}) {
  fnd::Value v{{kc::kClass, kc::kClassGenericPassword}, {kc::kService, service}, {kc::kAccount, account}};
  if (!data.empty())
    v[kc::kValueData] = fnd::Value(fnd::Bytes(std::vector<uint8_t>(data.begin(), data.end())));
  return v;
}

// Takes the query by value, so the caller's copy stays without the two extra keys.
fnd::Value withData(fnd::Value query) {
  query[kc::kReturnData] = true;
  query[kc::kMatchLimit] = kc::kMatchLimitOne;
  return query;
}

std::string text(const std::optional<fnd::Bytes>& b) {
  return b ? std::string(b->begin(), b->end()) : "<none>";
}

// The mask keeps the permission bits and drops the file type. A failed stat gives 0xFFFF, which is
// above 07777 and so never equals a real mode.
unsigned modeOf(const fs::path& p) {
  struct stat st {};
  return ::stat(p.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0xFFFF;
}

// Returns bare names in sorted order, because directory iteration has no fixed order. Hidden files
// are listed too, so a leftover temporary file would show up.
std::vector<fs::path> filesIn(const fs::path& dir) {
  std::vector<fs::path> out;
  for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename());
  std::sort(out.begin(), out.end());
  return out;
}

// Declaration order matters: file is built from dir and store from file. Each test gets its own
// temporary folder, in which neither the Keychain folder nor the file exists yet.
class KeychainFile : public ::testing::Test {
 protected:
  TempDir dir;
  fs::path file = dir / "Keychain" / "keychain.plist";
  fnd::KeychainStore store{file};
};

}  // namespace

TEST_F(KeychainFile, AddCopyDeleteWithThePlatformStatuses) {
  // No file exists at this point, and that reads as an empty store, not as an I/O error.
  EXPECT_EQ(store.copyMatching(withData(item("s", "a"))).status, KeychainStatus::itemNotFound);
  EXPECT_EQ(store.remove(item("s", "a")), KeychainStatus::itemNotFound);

  EXPECT_EQ(store.add(item("s", "a", "one")), KeychainStatus::success);
  EXPECT_EQ(store.add(item("s", "a", "two")), KeychainStatus::duplicateItem);
  // Service and account together identify an item: "s" with "b" stands beside "s" with "a".
  EXPECT_EQ(store.add(item("s", "b", "three")), KeychainStatus::success);

  auto found = store.copyMatching(withData(item("s", "a")));
  EXPECT_EQ(found.status, KeychainStatus::success);
  // Still "one": the refused second add must not have changed the stored data.
  EXPECT_EQ(text(found.data), "one");
  // Without "returnData" only the status comes back.
  EXPECT_EQ(store.copyMatching(item("s", "b")).data, std::nullopt);

  EXPECT_EQ(store.remove(item("s", "a")), KeychainStatus::success);
  EXPECT_EQ(store.copyMatching(withData(item("s", "a"))).status, KeychainStatus::itemNotFound);
  // Removing one item rewrites the store without touching its neighbour.
  EXPECT_EQ(text(store.copyMatching(withData(item("s", "b"))).data), "three");
}

TEST_F(KeychainFile, MalformedQueriesAreBadParameters) {
  // Each query below starts from a good one and breaks a single rule, so the status can have no
  // other cause.
  fnd::Value noClass = item("s", "a");
  noClass.erase(kc::kClass);
  fnd::Value otherClass = item("s", "a");
  otherClass[kc::kClass] = "internetPassword";
  fnd::Value numericService = item("s", "a");
  numericService[kc::kService] = 5;
  fnd::Value textData = item("s", "a");
  textData[kc::kValueData] = "not bytes";
  fnd::Value allMatches = withData(item("s", "a"));
  allMatches[kc::kMatchLimit] = "all";

  for (const fnd::Value& q : {fnd::Value("s"), noClass, otherClass, numericService, textData})
    EXPECT_EQ(store.add(q), KeychainStatus::badParameter) << q.dump();
  EXPECT_EQ(store.copyMatching(allMatches).status, KeychainStatus::badParameter);
  EXPECT_EQ(store.remove(otherClass), KeychainStatus::badParameter);
  // Bad queries are turned down before anything is written, so they leave no file behind.
  EXPECT_FALSE(fs::exists(file));
}

// Made with a permissive umask, the store is still the user's alone from its
// first byte: no temporary file is ever left wider than 0600.
TEST_F(KeychainFile, IsReadableOnlyByTheUser) {
  // The umask belongs to the whole process. With 0 it masks nothing, so the modes found later are
  // those the store chose. The adds use EXPECT, which carries on after a failure, so that the old
  // mask is put back in any case.
  mode_t old = ::umask(0);
  EXPECT_EQ(store.add(item("s", "a", "secret")), KeychainStatus::success);
  // The first add creates the file and this one replaces it; both ways of writing must keep it
  // private.
  EXPECT_EQ(store.add(item("s", "b", "secret")), KeychainStatus::success);
  ::umask(old);
  EXPECT_EQ(modeOf(file), 0600u);
  EXPECT_EQ(modeOf(file.parent_path()), 0700u);
  EXPECT_EQ(filesIn(file.parent_path()), std::vector<fs::path>{"keychain.plist"});
}

TEST(KeychainOfTheSandbox, IsPrivateAndLivesInLibraryKeychain) {
  Installation install;
  auto launch = install.launch();
  EXPECT_EQ(fnd::KeychainStore::defaultFile(launch->ctx().sandbox()), install.keychainFile());
  // Called for its side effect: making the identifier creates the keychain file whose mode is
  // checked next.
  UUID::getUUID();
  EXPECT_EQ(modeOf(install.keychainFile()), 0600u);
}

// A store file that does not read as a store starts an empty store; the old
// file stays beside it, byte for byte, for someone to look at.
TEST_F(KeychainFile, ACorruptFileIsMovedAsideAndReadsAsEmpty) {
  const std::string cases[] = {
      "not a property list",
      "",
      "<?xml version=\"1.0\"?><plist version=\"1.0\"><string>x</string></plist>",
      // One bad item spoils the file: rewriting it would drop that item.
      "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>items</key><array><dict>"
      "<key>service</key><string>s</string><key>account</key><string>a</string>"
      "<key>accessible</key><string></string><key>data</key><string>text, not data</string>"
      "</dict></array></dict></plist>",
  };
  for (const std::string& bytes : cases) {
    SCOPED_TRACE(bytes);
    // Clears the moved-aside copy and the new store of the previous case, so that the file counts
    // below start from nothing.
    fs::remove_all(file.parent_path());
    ASSERT_TRUE(fnd::writeFileAtomic(file, bytes));
    // This lookup alone triggers the move: the status is itemNotFound, as for a store that never
    // existed.
    EXPECT_EQ(store.copyMatching(withData(item("s", "a"))).status, KeychainStatus::itemNotFound);
    EXPECT_FALSE(fs::exists(file));
    auto names = filesIn(file.parent_path());
    ASSERT_EQ(names.size(), 1u);
    // Searching backwards from position 0 can match only at the start, so this tests the prefix;
    // the rest of the name is left open.
    EXPECT_EQ(names[0].string().rfind("keychain.plist.corrupt-", 0), 0u) << names[0];
    EXPECT_EQ(fnd::readFile(file.parent_path() / names[0]), bytes);

    EXPECT_EQ(store.add(item("s", "a", "new")), KeychainStatus::success);
    EXPECT_EQ(text(store.copyMatching(withData(item("s", "a"))).data), "new");
    // The fresh store and the damaged copy now lie side by side.
    EXPECT_EQ(filesIn(file.parent_path()).size(), 2u);
  }
}

TEST(KeychainOfTheSandbox, ACorruptFileGivesANewIdentifierAndIsKept) {
  Installation install;
  // The length is given because the text starts with a zero byte, which would otherwise end it at
  // once: two control bytes, a space and six letters make 9.
  ASSERT_TRUE(fnd::writeFileAtomic(install.keychainFile(), std::string_view("\x00\x01 broken", 9)));
  auto launch = install.launch();
  std::string id = UUID::getUUID();
  EXPECT_EQ(id.size(), 36u);
  EXPECT_EQ(UUID::getUUID(), id);
  EXPECT_EQ(filesIn(install.keychainFile().parent_path()).size(), 2u);
}

TEST_F(KeychainFile, AFileThatCannotBeReadOrWrittenIsAnIoError) {
  fs::create_directories(file);  // a folder where the file should be
  // An unreadable store must not look like a missing item; the two statuses stay apart.
  EXPECT_EQ(store.copyMatching(withData(item("s", "a"))).status, KeychainStatus::ioError);
  EXPECT_EQ(store.add(item("s", "a", "x")), KeychainStatus::ioError);
  EXPECT_EQ(store.remove(item("s", "a")), KeychainStatus::ioError);
  // The folder stays where it is: only a file that can be read but makes no sense is moved aside.
  EXPECT_TRUE(fs::is_directory(file));

  // Here the parent is a regular file, so the Keychain folder cannot be created and the add fails
  // before there is any store file.
  fnd::KeychainStore underAFile(dir / "plain" / "keychain.plist");
  ASSERT_TRUE(fnd::writeFileAtomic(dir / "plain", "a file, not a folder"));
  EXPECT_EQ(underAFile.add(item("s", "a", "x")), KeychainStatus::ioError);
}

// Two stores on one file (two contexts on one sandbox) from many threads:
// every item arrives, none is lost to an interleaved rewrite.
TEST_F(KeychainFile, ConcurrentWritersLoseNothing) {
  // A second object on the same path, so a lock held inside one store object would not be enough
  // to keep the rewrites apart.
  fnd::KeychainStore other{file};
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    // The thread number is captured by value, since the loop changes it while earlier threads
    // still run.
    threads.emplace_back([&, t] {
      for (int i = 0; i < 10; ++i) {
        std::string account = std::to_string(t) + "-" + std::to_string(i);
        // Odd threads write through one store and even ones through the other, 80 items in all.
        // Accounts such as "3-7" are unique, so duplicateItem cannot occur.
        EXPECT_EQ((t % 2 ? other : store).add(item("s", account, account)), KeychainStatus::success);
      }
    });
  }
  for (auto& th : threads) th.join();
  for (int t = 0; t < 8; ++t)
    for (int i = 0; i < 10; ++i) {
      std::string account = std::to_string(t) + "-" + std::to_string(i);
      // The data repeats the account name, so an item that got another's bytes would be noticed as
      // well as a lost one.
      EXPECT_EQ(text(store.copyMatching(withData(item("s", account))).data), account);
    }
}
