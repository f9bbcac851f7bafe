#pragma once
// One downloaded file of the download list.

#include <string>

namespace qvb {

struct Download {
  // The record's key in the store.
  std::string downloadUrl;
  // The file's name inside the download folder.
  std::string fileName;
  // The full size in bytes, 0 when unknown.
  long long totalLength = 0;
  // Bytes on disk; computed when read, not stored.
  long long recvLength = 0;
  std::string fileType;
  // 4: finished; other values are the caller's.
  int loadState = 0;
  // 0 to 1; computed when read, not stored.
  double progress = 0;
  std::string fileFormat;
};

}  // namespace qvb
