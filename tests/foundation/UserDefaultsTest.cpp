#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <thread>
#include <vector>

#include "foundation/Files.h"
#include "foundation/Plist.h"
#include "foundation/UserDefaults.h"
#include "support/TestContext.h"

namespace fnd = qvb::fnd;
namespace fs = std::filesystem;
using fnd::UserDefaults;
using fnd::Value;
using qvb::test::TempDir;

namespace {

fs::path prefsFile(const TempDir& dir) {
  return dir.path() / "Library" / "Preferences" / "com.example.demo.plist";
}

// What the file itself holds, as another reader would see it.
Value onDisk(const fs::path& file) {
  auto bytes = fnd::readFile(file);
  if (!bytes) return Value();
  return fnd::plistParse(*bytes).value_or(Value());
}

}  // namespace

TEST(UserDefaults, ChangesAreWrittenThroughAndReadByANewInstance) {
  TempDir dir;
  const fs::path file = prefsFile(dir);
  {
    UserDefaults defaults(file);
    EXPECT_EQ(defaults.dictionaryRepresentation(), Value::object());
    EXPECT_TRUE(defaults.setObject("firstOpen", "1"));
    EXPECT_TRUE(defaults.setObject("profile", Value({{"user id", 7}, {"tags", {"a", "b"}}})));
    EXPECT_TRUE(defaults.setObject("count", 3));
    EXPECT_EQ(onDisk(file)["firstOpen"], "1");  // on disk before the instance goes away
  }
  UserDefaults again(file);
  EXPECT_EQ(again.objectForKey("firstOpen"), Value("1"));
  EXPECT_EQ(again.objectForKey("profile"), Value({{"user id", 7}, {"tags", {"a", "b"}}}));
  EXPECT_EQ(again.objectForKey("missing"), std::nullopt);
  EXPECT_EQ(again.dictionaryRepresentation().size(), 3u);
}

// Each write replaces the file (a new inode) and waits for the disk: the
// value the key holds already is not written again; an integer becoming a
// real is a change.
TEST(UserDefaults, TheSameValueAgainLeavesTheFileAlone) {
  TempDir dir;
  const fs::path file = prefsFile(dir);
  UserDefaults defaults(file);
  auto inode = [&] {
    struct stat st {};
    return ::stat(file.c_str(), &st) == 0 ? st.st_ino : 0;
  };
  ASSERT_TRUE(defaults.setObject("checkVersion", false));
  ASSERT_TRUE(defaults.setObject("profile", Value({{"id", 7}})));
  const auto written = inode();
  ASSERT_NE(written, 0u);
  EXPECT_TRUE(defaults.setObject("checkVersion", false));
  EXPECT_TRUE(defaults.setObject("profile", Value({{"id", 7}})));
  EXPECT_EQ(inode(), written);
  EXPECT_TRUE(defaults.setObject("profile", Value({{"id", 7.0}})));
  EXPECT_NE(inode(), written);
  EXPECT_TRUE(onDisk(file)["profile"]["id"].is_number_float());
}

TEST(UserDefaults, TypedReadsFollowTheSharedRules) {
  TempDir dir;
  UserDefaults defaults(prefsFile(dir));
  defaults.setObject("text", " +007px");
  defaults.setObject("yes", "YES");
  defaults.setObject("real", 2.75);
  defaults.setObject("list", Value::array({1}));

  EXPECT_EQ(defaults.stringForKey("text"), " +007px");
  EXPECT_EQ(defaults.stringForKey("real"), "2.75");
  EXPECT_EQ(defaults.stringForKey("list"), "");
  EXPECT_EQ(defaults.stringForKey("missing"), "");
  EXPECT_TRUE(defaults.boolForKey("text"));
  EXPECT_TRUE(defaults.boolForKey("yes"));
  EXPECT_FALSE(defaults.boolForKey("missing"));
  EXPECT_EQ(defaults.integerForKey("text"), 7);
  EXPECT_EQ(defaults.integerForKey("real"), 2);
  EXPECT_EQ(defaults.integerForKey("missing"), 0);
  EXPECT_DOUBLE_EQ(defaults.floatForKey("real"), 2.75);
  EXPECT_DOUBLE_EQ(defaults.floatForKey("missing"), 0.0);
}

TEST(UserDefaults, RemovalAndNullRemoveFromTheFile) {
  TempDir dir;
  const fs::path file = prefsFile(dir);
  UserDefaults defaults(file);
  defaults.setObject("a", 1);
  defaults.setObject("b", 2);
  defaults.setObject("c", 3);
  defaults.removeObjectForKey("a");
  EXPECT_TRUE(defaults.setObject("b", Value()));
  EXPECT_EQ(defaults.objectForKey("a"), std::nullopt);
  EXPECT_EQ(defaults.objectForKey("b"), std::nullopt);
  EXPECT_EQ(onDisk(file), Value({{"c", 3}}));
  EXPECT_EQ(UserDefaults(file).dictionaryRepresentation(), Value({{"c", 3}}));
}

TEST(UserDefaults, RefusesValuesAPropertyListCannotHoldAndWritesNothing) {
  TempDir dir;
  const fs::path file = prefsFile(dir);
  UserDefaults defaults(file);
  ASSERT_TRUE(defaults.setObject("kept", "yes"));
  const auto before = fnd::readFile(file);

  EXPECT_FALSE(defaults.setObject("bad", Value({{"inner", nullptr}})));
  EXPECT_FALSE(defaults.setObject("bad", Value::array({1, nullptr})));
  EXPECT_FALSE(defaults.setObject("bad", std::string("nul\0inside", 10)));
  EXPECT_FALSE(defaults.setObject(std::string("nul\0key", 7), 1));

  EXPECT_EQ(defaults.objectForKey("bad"), std::nullopt);
  EXPECT_EQ(defaults.dictionaryRepresentation(), Value({{"kept", "yes"}}));
  EXPECT_EQ(fnd::readFile(file), before);
}

TEST(UserDefaults, ACorruptFileIsMovedAsideNotOverwritten) {
  const std::string corrupt[] = {
      "this is not a property list",
      "<plist><array><string>a root that is no dictionary</string></array></plist>",
      "<plist><dict><key>cut</key><string>sho",
  };
  for (const auto& bytes : corrupt) {
    TempDir dir;
    const fs::path file = prefsFile(dir);
    ASSERT_TRUE(fnd::writeFileAtomic(file, bytes));

    UserDefaults defaults(file);
    EXPECT_EQ(defaults.dictionaryRepresentation(), Value::object()) << bytes;
    fs::path aside = file;
    aside += ".corrupt";
    EXPECT_EQ(fnd::readFile(aside), bytes);

    EXPECT_TRUE(defaults.setObject("fresh", 1));
    EXPECT_EQ(onDisk(file), Value({{"fresh", 1}}));
    EXPECT_EQ(fnd::readFile(aside), bytes);
  }
}

// Writers on several threads: every change lands, and the file ends whole.
TEST(UserDefaults, ConcurrentWritersLoseNothing) {
  TempDir dir;
  const fs::path file = prefsFile(dir);
  UserDefaults defaults(file);
  std::vector<std::thread> threads;
  threads.reserve(4);
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&defaults, t] {
      for (int i = 0; i < 25; ++i) defaults.setObject("k" + std::to_string(t) + "-" + std::to_string(i), i);
    });
  for (auto& th : threads) th.join();
  EXPECT_EQ(defaults.dictionaryRepresentation().size(), 100u);
  EXPECT_EQ(onDisk(file), defaults.dictionaryRepresentation());
}
