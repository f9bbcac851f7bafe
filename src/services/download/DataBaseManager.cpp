/*
 * Stores download records in an SQL table and measures the files they name. dataBaseAddList
 * creates the table when needed, while the other record operations expect it to be there. Lookups,
 * changes and deletions find a record by its address, and fileInFolder turns a file name into a
 * path. Received size and progress are not stored: dataBaseGetAllData works them out on each read.
 */
#include "services/download/DataBaseManager.h"

#include "core/AppContext.h"
#include "foundation/Database.h"
#include "foundation/Files.h"
#include "foundation/Log.h"
#include "foundation/UserDefaults.h"
#include "services/download/LCDownloadManager.h"

namespace qvb {

namespace {

constexpr const char* kFlag = "downloadlist";
// No column is unique: adding an address twice makes two rows, and databaseCheckDownIfExistence is
// the way to ask first.
constexpr const char* kCreate =
    "CREATE TABLE IF NOT EXISTS downloadlist (downloadUrl varchar, fileName text, totalLength unsigned long "
    "long, loadState integer, fileType varchar, fileFormat varchar)";

std::filesystem::path databasePath() { return AppContext::current().sandbox().documents() / "htt.sql"; }

std::optional<std::filesystem::path> fileInFolder(const std::string& fileName) {
  // A name that is not plain gets no path; callers then answer size 0, not existing or not
  // deleted.
  if (!fnd::isPlainFileName(fileName)) return std::nullopt;
  return LCDownloadManager::downloadFolder() / fileName;
}

// Runs one statement on a freshly opened database.
bool update(const char* sql, const std::vector<fnd::DatabaseValue>& params) {
  fnd::Database db(databasePath());
  if (!db.open()) return false;
  return db.executeUpdate(sql, params);
}

}  // namespace

bool DataBaseManager::dataBaseCreateDownloadList() {
  std::error_code ec;
  // Opening cannot create a database in a missing folder. The error is ignored, as the open below
  // fails in that case.
  std::filesystem::create_directories(databasePath().parent_path(), ec);
  fnd::Database db(databasePath());
  if (!db.open() || !db.beginTransaction()) return false;
  if (!db.executeUpdate(kCreate)) {
    db.rollback();
    return false;
  }
  // The flag is set only after the commit, so a rolled-back table does not set it.
  if (!db.commit()) return false;
  (void)AppContext::current().userDefaults().setObject(kFlag, true);
  return true;
}

bool DataBaseManager::dataBaseAddList(const Download& d) {
  // The table is ensured on every add: the flag outlives a removed database
  // file, which would otherwise refuse every insert.
  if (!dataBaseCreateDownloadList() || !AppContext::current().userDefaults().boolForKey(kFlag)) return false;
  // Values bind by position. fileFormat comes before fileType here, the reverse of the table, so
  // the column list and the values must change together.
  return update(
      "INSERT INTO downloadlist (downloadUrl, fileName, totalLength, loadState, fileFormat, fileType) VALUES "
      "(?, ?, "
      "?, ?, ?, ?)",
      {d.downloadUrl, d.fileName, static_cast<std::int64_t>(d.totalLength),
       static_cast<std::int64_t>(d.loadState), d.fileFormat, d.fileType});
}

bool DataBaseManager::databaseCheckDownIfExistence(const Download& d) {
  fnd::Database db(databasePath());
  if (!db.open()) return false;
  auto rows =
      db.executeQuery("SELECT 1 AS found FROM downloadlist WHERE downloadUrl = ? LIMIT 1", {d.downloadUrl});
  return rows && rows->next();
}

bool DataBaseManager::dataBaseDeleteData(const Download& d) {
  return update("DELETE FROM downloadlist WHERE downloadUrl = ?", {d.downloadUrl});
}

bool DataBaseManager::dataBaseChangeDownState(const Download& d) {
  return update("UPDATE downloadlist SET loadState = ? WHERE downloadUrl = ?",
                {static_cast<std::int64_t>(d.loadState), d.downloadUrl});
}

std::optional<std::vector<Download>> DataBaseManager::dataBaseGetAllData() {
  fnd::Database db(databasePath());
  if (!db.open()) return std::nullopt;
  std::vector<Download> list;
  auto rows = db.executeQuery("SELECT * FROM downloadlist ORDER BY rowid");
  // A failed query gives an empty list, whereas a database that did not open gave nullopt above.
  if (!rows) return list;
  while (rows->next()) {
    Download d;
    d.downloadUrl = rows->textForColumn("downloadUrl");
    d.totalLength = rows->int64ForColumn("totalLength");
    d.loadState = static_cast<int>(rows->int64ForColumn("loadState"));
    d.fileName = rows->textForColumn("fileName");
    d.fileFormat = rows->textForColumn("fileFormat");
    d.fileType = rows->textForColumn("fileType");
    // For a finished record the stored length counts as received and the file is not looked at, so
    // progress is 1 even when the file is gone.
    if (d.loadState == 4) {
      d.recvLength = d.totalLength;
      d.progress = 1;
    } else {
      // With 250 bytes on disk out of 1000, progress becomes 0.25. An unknown length of 0 cannot
      // be divided by, so progress then keeps its default 0.
      d.recvLength = static_cast<long long>(fileSizeForPath(d.fileName));
      if (d.totalLength != 0)
        d.progress = static_cast<double>(d.recvLength) / static_cast<double>(d.totalLength);
    }
    list.push_back(std::move(d));
  }
  return list;
}

unsigned long long DataBaseManager::fileSizeForPath(const std::string& fileName) {
  auto path = fileInFolder(fileName);
  return path ? static_cast<unsigned long long>(LCDownloadManager::fileSizeForPath(*path)) : 0;
}

bool DataBaseManager::databaseCheckFileNameIfExistence(const std::string& fileName) {
  auto path = fileInFolder(fileName);
  std::error_code ec;
  return path && std::filesystem::exists(*path, ec);
}

bool DataBaseManager::databaseDeleteFile(const std::string& fileName) {
  auto path = fileInFolder(fileName);
  std::error_code ec;
  // The error code keeps remove from throwing; a file that was not there gives false too.
  return path && std::filesystem::remove(*path, ec);
}

}  // namespace qvb
