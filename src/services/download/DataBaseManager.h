#pragma once
// The download list in the Documents database "htt.sql" (table
// "downloadlist"), and the files of the download folder it names. Each
// operation opens the database, runs its statement and closes it again; a
// database that cannot be opened answers false (nullopt for the list).

#include <optional>
#include <string>
#include <vector>

#include "services/download/Download.h"

namespace qvb {

class DataBaseManager {
 public:
  DataBaseManager() = delete;

  // Creates the table when missing, in one transaction; sets the user
  // default "downloadlist" once it exists.
  static bool dataBaseCreateDownloadList();
  // Inserts the record, making sure the table exists first.
  static bool dataBaseAddList(const Download& download);
  static bool databaseCheckDownIfExistence(const Download& download);
  static bool dataBaseDeleteData(const Download& download);
  static bool dataBaseChangeDownState(const Download& download);
  // Every record in the table's order, with recvLength and progress worked
  // out from the files.
  static std::optional<std::vector<Download>> dataBaseGetAllData();

  // Files of the download folder, by plain file name; any other name is no
  // file there.
  static unsigned long long fileSizeForPath(const std::string& fileName);
  static bool databaseCheckFileNameIfExistence(const std::string& fileName);
  static bool databaseDeleteFile(const std::string& fileName);
};

}  // namespace qvb
