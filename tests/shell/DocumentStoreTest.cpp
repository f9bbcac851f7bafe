#include <gtest/gtest.h>

#include <filesystem>

#include "foundation/Files.h"
#include "shell/DocumentStore.h"
#include "support/TestContext.h"

namespace fs = std::filesystem;
using qvb::DocumentStore;
using qvb::fnd::Value;
using qvb::test::TestContext;

TEST(DocumentStore, DictionaryRoundTripsThroughDocuments) {
  TestContext t;
  Value dic = {
      {"code", "200"}, {"all_data", Value::array({Value{{"row", 1}}, Value{{"row", 2.5}}})}, {"ok", true}};
  ASSERT_TRUE(DocumentStore::writeDic(dic, "listviewData.plist"));
  EXPECT_TRUE(fs::is_regular_file(t.ctx().sandbox().documents() / "listviewData.plist"));
  EXPECT_EQ(DocumentStore::readDicFromFile("listviewData.plist"), dic);
}

TEST(DocumentStore, AValueAPropertyListCannotHoldKeepsTheOlderFile) {
  TestContext t;
  Value old = {{"code", "200"}};
  ASSERT_TRUE(DocumentStore::writeDic(old, "mainData.plist"));
  EXPECT_FALSE(DocumentStore::writeDic(Value{{"code", nullptr}}, "mainData.plist"));
  EXPECT_FALSE(DocumentStore::writeDic(Value::array({1}), "mainData.plist"));
  EXPECT_EQ(DocumentStore::readDicFromFile("mainData.plist"), old);
}

TEST(DocumentStore, MissingOrForeignFilesReadAsNothing) {
  TestContext t;
  auto docs = t.ctx().sandbox().documents();
  ASSERT_TRUE(qvb::fnd::writeFileAtomic(docs / "junk.plist", "not a plist"));
  ASSERT_TRUE(qvb::fnd::writeFileAtomic(docs / "array.plist",
                                        "<?xml version=\"1.0\"?><plist version=\"1.0\"><array/></plist>"));
  EXPECT_EQ(DocumentStore::readDicFromFile("absent.plist"), std::nullopt);
  EXPECT_EQ(DocumentStore::readDicFromFile("junk.plist"), std::nullopt);
  EXPECT_EQ(DocumentStore::readDicFromFile("array.plist"), std::nullopt);
}

// A name from a page or a reply never leaves the Documents folder.
TEST(DocumentStore, NamesThatLeaveTheFolderAreRefused) {
  TestContext t;
  const fs::path root = t.ctx().sandbox().root();
  for (const char* name : {"../escape.plist", "a/b.plist", "..", ".", "", "/abs.plist"}) {
    EXPECT_FALSE(DocumentStore::writeDic(Value{{"k", "v"}}, name)) << name;
    EXPECT_EQ(DocumentStore::readDicFromFile(name), std::nullopt) << name;
  }
  for (const char* name : {"/../escape.txt", "/a/b.txt", "plain.txt", "/", "/..", "x/../../y"})
    EXPECT_FALSE(DocumentStore::writeString("text", name)) << name;
  EXPECT_FALSE(fs::exists(root / "escape.plist"));
  EXPECT_FALSE(fs::exists(root / "escape.txt"));
  EXPECT_TRUE(fs::is_empty(t.ctx().sandbox().documents()));
}

TEST(DocumentStore, WriteStringTakesASlashAndAPlainName) {
  TestContext t;
  ASSERT_TRUE(DocumentStore::writeString("||ads.example^\n", "/easylistchina+easylist.txt"));
  auto path = t.ctx().sandbox().documents() / "easylistchina+easylist.txt";
  EXPECT_EQ(qvb::fnd::readFile(path), "||ads.example^\n");
  ASSERT_TRUE(DocumentStore::writeString("short", "/easylistchina+easylist.txt"));
  EXPECT_EQ(qvb::fnd::readFile(path), "short");
}

// A write that fails (here: the name is taken by a folder) keeps what was
// there and leaves no temporary file behind.
TEST(DocumentStore, AFailedWriteLeavesTheFolderAsItWas) {
  TestContext t;
  auto docs = t.ctx().sandbox().documents();
  fs::create_directory(docs / "taken.txt");
  EXPECT_FALSE(DocumentStore::writeString("text", "/taken.txt"));
  EXPECT_FALSE(DocumentStore::writeDic(Value{{"k", "v"}}, "taken.txt"));
  EXPECT_TRUE(fs::is_directory(docs / "taken.txt"));
  EXPECT_EQ(std::distance(fs::directory_iterator(docs), fs::directory_iterator()), 1);
}
