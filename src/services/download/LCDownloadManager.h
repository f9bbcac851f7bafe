#pragma once
// A resumable download of one address into a named file of the download
// folder (Documents/Varistel/Download): a partly downloaded file continues
// from its size. The launch advertisement fetches its video with it.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "foundation/HttpClient.h"

namespace qvb {

class LCDownloadManager {
 public:
  // Bytes in the file so far, bytes of the whole file (-1 when the server
  // gives no length) and the fraction done (-1 when the length is unknown).
  using Progress = std::function<void(long long received, long long expected, double fraction)>;
  using Success = std::function<void(std::shared_ptr<const fnd::HttpOperation> operation,
                                     const std::optional<fnd::HttpResponse>& response)>;
  using Failure =
      std::function<void(std::shared_ptr<const fnd::HttpOperation> operation, const fnd::HttpError& error)>;

  // Downloads `urlString` into the download folder under `cachePath`, a plain
  // file name (anything else fails at once, on the main queue). The blocks run
  // on the main queue; success only once the whole file is in place.
  static std::shared_ptr<const fnd::HttpOperation> downloadFileWithURLString(const std::string& urlString,
                                                                             const std::string& cachePath,
                                                                             const Progress& progress,
                                                                             const Success& success,
                                                                             const Failure& failure);

  // The file's size in bytes; 0 when there is none or it cannot be read.
  static long long fileSizeForPath(const std::filesystem::path& path);
  // Documents/Varistel/Download.
  static std::filesystem::path downloadFolder();
};

}  // namespace qvb
