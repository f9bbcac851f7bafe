/*
 * Runs the download record store through its static functions, with a new test context for each
 * case supplying the sandbox folders and user defaults they work on. Records are added and then
 * read back as a list, in which the received length and progress follow from the load state or
 * from the file in the download folder. Later cases change and delete records by address, remove
 * the database or block its path, and check which file names the file helpers accept.
 */
#include <gtest/gtest.h>

#include "foundation/Files.h"
#include "services/download/DataBaseManager.h"
#include "services/download/LCDownloadManager.h"
#include "support/TestContext.h"

using namespace qvb;

namespace {

Download record(std::string url, long long total = 0, int state = 0, std::string file = "f.bin") {
  Download d;
  d.downloadUrl = std::move(url);
  d.fileName = std::move(file);
  d.totalLength = total;
  d.loadState = state;
  d.fileType = "video";
  d.fileFormat = "mp4";
  return d;
}

class DataBaseManagerTest : public ::testing::Test {
 protected:
  test::TestContext tc;
  std::filesystem::path database = tc.ctx().sandbox().documents() / "htt.sql";
};

TEST_F(DataBaseManagerTest, AddingBeforeTheTableExistsMakesItAndKeepsEveryField) {
  // The quote, bracket and dashes would end a string literal and the statement if the address were
  // pasted into the SQL text, so an exact round trip shows that it is stored as plain data.
  const std::string url = "http://a.example/x?q=');--";
  // 5000000000 does not fit in 32 bits, so a narrower type on the way would change it. With state
  // 4 the record reads back as fully received with progress 1, although no file was written.
  ASSERT_TRUE(DataBaseManager::dataBaseAddList(record(url, 5000000000LL, 4)));
  EXPECT_TRUE(tc.ctx().userDefaults().boolForKey("downloadlist"));
  auto list = DataBaseManager::dataBaseGetAllData();
  ASSERT_TRUE(list);
  ASSERT_EQ(list->size(), 1u);
  const Download& d = list->front();
  EXPECT_EQ(d.downloadUrl, url);
  EXPECT_EQ(d.totalLength, 5000000000LL);
  EXPECT_EQ(d.recvLength, 5000000000LL);
  EXPECT_EQ(d.progress, 1);
  EXPECT_EQ(d.fileType, "video");
  EXPECT_EQ(d.fileFormat, "mp4");
  EXPECT_TRUE(DataBaseManager::databaseCheckDownIfExistence(d));
  // In a LIKE pattern % would match the stored address, so the lookup has to compare whole
  // addresses.
  EXPECT_FALSE(DataBaseManager::databaseCheckDownIfExistence(record("http://a.example/%")));
}

TEST_F(DataBaseManagerTest, ProgressOfUnfinishedRecordsComesFromTheFiles) {
  ASSERT_TRUE(fnd::writeFileAtomic(LCDownloadManager::downloadFolder() / "part.bin", std::string(250, 'x')));
  // The 250 bytes on disk against a total of 1000 give progress 0.25.
  ASSERT_TRUE(DataBaseManager::dataBaseAddList(record("u1", 1000, 2, "part.bin")));
  // A total of 0 still reports the 250 bytes, but progress stays 0 instead of being divided by
  // zero.
  ASSERT_TRUE(DataBaseManager::dataBaseAddList(record("u2", 0, 2, "part.bin")));
  ASSERT_TRUE(DataBaseManager::dataBaseAddList(record("u3", 1000, 1, "missing.bin")));
  auto list = DataBaseManager::dataBaseGetAllData();
  ASSERT_TRUE(list);
  ASSERT_EQ(list->size(), 3u);
  EXPECT_EQ((*list)[0].recvLength, 250);
  EXPECT_DOUBLE_EQ((*list)[0].progress, 0.25);
  EXPECT_EQ((*list)[1].recvLength, 250);
  EXPECT_EQ((*list)[1].progress, 0);
  EXPECT_EQ((*list)[2].recvLength, 0);
}

TEST_F(DataBaseManagerTest, ChangesAndDeletesByAddress) {
  ASSERT_TRUE(DataBaseManager::dataBaseAddList(record("u1", 10, 1)));
  ASSERT_TRUE(DataBaseManager::dataBaseAddList(record("u2", 10, 1)));
  Download changed = record("u1", 10, 4);
  EXPECT_TRUE(DataBaseManager::dataBaseChangeDownState(changed));
  // Only the address agrees with the stored u2: length and state differ (0 and 0 against 10 and
  // 1), and the record still goes.
  EXPECT_TRUE(DataBaseManager::dataBaseDeleteData(record("u2")));
  auto list = DataBaseManager::dataBaseGetAllData();
  ASSERT_TRUE(list);
  ASSERT_EQ(list->size(), 1u);
  EXPECT_EQ(list->front().loadState, 4);
}

TEST_F(DataBaseManagerTest, TheFlagOverARemovedDatabaseStillLetsRecordsIn) {
  ASSERT_TRUE(DataBaseManager::dataBaseCreateDownloadList());
  // The flag in user defaults survives the file, so adding a record cannot take the flag as proof
  // that the table exists.
  std::filesystem::remove(database);
  EXPECT_TRUE(DataBaseManager::dataBaseAddList(record("u")));
  EXPECT_EQ(DataBaseManager::dataBaseGetAllData()->size(), 1u);
}

TEST_F(DataBaseManagerTest, AnUnopenableDatabaseAnswersNo) {
  // A folder at the database path makes opening it fail for every call below.
  std::filesystem::create_directories(database);
  EXPECT_FALSE(DataBaseManager::dataBaseCreateDownloadList());
  EXPECT_FALSE(DataBaseManager::dataBaseAddList(record("u")));
  EXPECT_FALSE(DataBaseManager::databaseCheckDownIfExistence(record("u")));
  EXPECT_FALSE(DataBaseManager::dataBaseDeleteData(record("u")));
  EXPECT_FALSE(DataBaseManager::dataBaseChangeDownState(record("u")));
  // A failed read tests false, which callers can tell apart from an empty list.
  EXPECT_FALSE(DataBaseManager::dataBaseGetAllData());
  EXPECT_FALSE(tc.ctx().userDefaults().boolForKey("downloadlist"));
}

TEST_F(DataBaseManagerTest, FilesAreReachedByPlainNamesOnly) {
  ASSERT_TRUE(fnd::writeFileAtomic(LCDownloadManager::downloadFolder() / "a.bin", "abc"));
  ASSERT_TRUE(fnd::writeFileAtomic(tc.ctx().sandbox().documents() / "outside.bin", "abc"));
  EXPECT_EQ(DataBaseManager::fileSizeForPath("a.bin"), 3u);
  EXPECT_TRUE(DataBaseManager::databaseCheckFileNameIfExistence("a.bin"));
  // Parent steps, separators and the empty name are refused alike: size 0, not present, nothing
  // deleted.
  for (const char* name : {"../outside.bin", "..", "", "../../Documents/outside.bin"}) {
    EXPECT_EQ(DataBaseManager::fileSizeForPath(name), 0u) << name;
    EXPECT_FALSE(DataBaseManager::databaseCheckFileNameIfExistence(name)) << name;
    EXPECT_FALSE(DataBaseManager::databaseDeleteFile(name)) << name;
  }
  EXPECT_TRUE(std::filesystem::exists(tc.ctx().sandbox().documents() / "outside.bin"));
  EXPECT_TRUE(DataBaseManager::databaseDeleteFile("a.bin"));
  EXPECT_FALSE(DataBaseManager::databaseCheckFileNameIfExistence("a.bin"));
}

}  // namespace
