/*
 * Starts resumable downloads into a single folder and adapts the HTTP client's callbacks to the
 * caller's progress, success and failure blocks. A refused name is reported through the same
 * failure block as a failed transfer, so callers have one error path. Blocks left empty are
 * skipped.
 */
#include "services/download/LCDownloadManager.h"

#include "core/AppContext.h"
#include "foundation/Files.h"
#include "foundation/Log.h"

namespace qvb {

std::filesystem::path LCDownloadManager::downloadFolder() {
  return AppContext::current().sandbox().documents() / "Varistel" / "Download";
}

long long LCDownloadManager::fileSizeForPath(const std::filesystem::path& path) {
  std::error_code ec;
  // A missing path or a folder stops here with 0; the error code overloads keep file system errors
  // from throwing.
  if (!std::filesystem::is_regular_file(path, ec)) return 0;
  auto size = std::filesystem::file_size(path, ec);
  return ec ? 0 : static_cast<long long>(size);
}

std::shared_ptr<const fnd::HttpOperation> LCDownloadManager::downloadFileWithURLString(
    const std::string& urlString, const std::string& cachePath, const Progress& progress,
    const Success& success, const Failure& failure) {
  AppContext& ctx = AppContext::current();
  fnd::HttpRequest request;
  request.url = urlString;
  if (!fnd::isPlainFileName(cachePath)) {
    // The name must not leave the download folder.
    fnd::log("download refused: not a plain file name");
    auto operation = std::make_shared<const fnd::HttpOperation>(0, request);
    // Posting instead of calling lets the caller receive the returned operation before its failure
    // block runs.
    ctx.runLoop().post([operation, failure] {
      if (failure) failure(operation, fnd::urlError(fnd::UrlError::Unknown, "not a plain file name"));
    });
    return operation;
  }
  std::filesystem::path target = downloadFolder() / cachePath;
  return ctx.httpClient().download(
      std::move(request), target, fnd::DownloadMode::Resume,
      [progress](const fnd::DownloadProgress& p) {
        if (!progress) return;
        // 300 of 1200 bytes gives 0.25; an expected length of 0 or less gives -1, which also
        // avoids dividing by zero.
        double fraction =
            p.expected > 0 ? static_cast<double>(p.received) / static_cast<double>(p.expected) : -1;
        progress(p.received, p.expected, fraction);
      },
      [success, failure](const std::shared_ptr<const fnd::HttpOperation>& operation,
                         const fnd::DownloadResult& result) {
        if (result.ok()) {
          if (success) success(operation, result.response);
        } else if (failure) {
          failure(operation, *result.error);
        }
      });
}

}  // namespace qvb
