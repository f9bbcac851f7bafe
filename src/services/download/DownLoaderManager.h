#pragma once
// Downloads pictures and videos into the photo album and reports each
// transfer's progress as text ("0.250000"; "-1.000000" while the length is
// unknown) to the one receiver set last. One per process.

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "foundation/HttpClient.h"

namespace qvb {

class AppContext;

class DownLoaderManager {
 public:
  using Finish = std::function<void(const std::string& progress)>;

  explicit DownLoaderManager(AppContext& ctx) : ctx_(ctx) {}
  static DownLoaderManager& DownloadMyManager();

  // Downloads a video whole; the file then moves into Caches under the
  // server's suggested name (replacing a file of that name) and, when that
  // worked, a copy goes to the album. Main thread.
  void startDownloadVedioWithUrl(const std::string& url);
  // Downloads a picture whole and saves it into the album when its bytes
  // start like one. Main thread.
  void startDownloadImageWithUrl(const std::string& url);

  // Whether the resource at the address starts like a picture (only its
  // first bytes are read, and only from a 2xx reply), answered on the main
  // queue, never before this returns; the request holds no thread. Main
  // thread.
  void judgeImageWithUrl(const std::string& url, std::function<void(bool isImage)> answer);
  // JPEG, PNG, GIF, TIFF, or "RIFF"…"WEBP".
  static bool contentTypeForImageData(std::string_view data);

  // The receiver of every transfer's progress, replacing the previous one.
  // Called on the main queue.
  void setDownloadManagerFinish(const Finish& finish);
  // The video download started last.
  std::shared_ptr<const fnd::HttpOperation> downloadTask() const { return downloadTask_; }

 private:
  void report(const fnd::DownloadProgress& progress);
  std::filesystem::path temporaryFile(const char* kind);

  AppContext& ctx_;
  Finish finish_;
  std::shared_ptr<const fnd::HttpOperation> downloadTask_;
  std::mutex mutex_;
  unsigned next_ = 0;
};

}  // namespace qvb
