/*
 * Fetches pictures and videos into temporary files and hands them to the photo album. Both kinds
 * take a fresh name from temporaryFile and send progress through report. A video moves into Caches
 * before the album gets it; a picture goes there straight from its temporary file, if
 * contentTypeForImageData accepts its first bytes. The one finish callback serves all transfers,
 * so the progress of parallel ones arrives mixed, with nothing to tell them apart.
 */
#include "services/download/DownLoaderManager.h"

#include <unistd.h>

#include "core/AppContext.h"
#include "foundation/FileCopy.h"
#include "foundation/Files.h"
#include "foundation/Log.h"
#include "services/download/ProgressText.h"
#include "ui/PhotoLibrary.h"

namespace qvb {

DownLoaderManager& DownLoaderManager::DownloadMyManager() {
  return AppContext::current().shared<DownLoaderManager>();
}

bool DownLoaderManager::contentTypeForImageData(std::string_view data) {
  if (data.empty()) return false;
  // char may be signed, and 0xFF read as -1 would match no case.
  switch (static_cast<unsigned char>(data[0])) {
    case 0xFF:
    case 0x89:
    case 0x47:
    case 0x49:
    case 0x4D:
      return true;
    // This is "R", a common first letter, so more is checked: "RIFF" at 0, four bytes skipped,
    // then "WEBP" at 8, which takes 12 bytes in all.
    case 0x52:
      return data.size() >= 12 && data.substr(0, 4) == "RIFF" && data.substr(8, 4) == "WEBP";
    default:
      return false;
  }
}

void DownLoaderManager::judgeImageWithUrl(const std::string& url, std::function<void(bool isImage)> answer) {
  fnd::HttpRequest rq;
  rq.url = url;
  // Twelve bytes are what the longest check, the one for "WEBP", needs.
  rq.probeBytes = 12;
  ctx_.httpClient().send(std::move(rq), [answer = std::move(answer)](auto, const fnd::HttpResult& r) {
    // An error page that happens to start with "G" is no picture.
    answer(r.ok() && r.response->status >= 200 && r.response->status <= 299 &&
           contentTypeForImageData(r.response->body));
  });
}

void DownLoaderManager::setDownloadManagerFinish(const Finish& finish) { finish_ = finish; }

void DownLoaderManager::report(const fnd::DownloadProgress& progress) {
  if (finish_) finish_(downloadProgressText(progress));
}

std::filesystem::path DownLoaderManager::temporaryFile(const char* kind) {
  // Guards next_, so that two calls do not take the same number. The process id keeps names apart
  // from those of another process using this folder.
  std::lock_guard lock(mutex_);
  return ctx_.sandbox().tmp() /
         ("download-" + std::to_string(getpid()) + "-" + std::to_string(next_++) + "." + kind);
}

void DownLoaderManager::startDownloadVedioWithUrl(const std::string& url) {
  fnd::HttpRequest rq;
  rq.url = url;
  auto temp = temporaryFile("video");
  auto caches = ctx_.sandbox().caches();
  downloadTask_ = ctx_.httpClient().download(
      rq, temp, fnd::DownloadMode::WholeFile, [this](const fnd::DownloadProgress& p) { report(p); },
      [temp, caches](const std::shared_ptr<const fnd::HttpOperation>&, const fnd::DownloadResult& result) {
        if (!result.ok()) {
          fnd::log("video download failed: " + result.error->message);
          return;
        }
        std::error_code ec;
        std::filesystem::create_directories(caches, ec);
        std::filesystem::path saved = caches / result.suggestedFilename;
        // Within one file system this replaces a file of the same name. Across two it fails, and
        // the branch below deletes the download.
        std::filesystem::rename(temp, saved, ec);
        if (ec) {
          // Its own code: the move's error is the one to tell.
          std::error_code removed;
          std::filesystem::remove(temp, removed);
          fnd::log("video not moved into Caches: " + ec.message());
          return;
        }
        ui::PhotoLibrary::shared().saveVideoFile(saved, [](const ui::PhotoLibrary::SaveResult& album) {
          fnd::log("保存视频有问题吗" + (album.ok() ? std::string("(null)") : album.error));
        });
      });
}

void DownLoaderManager::startDownloadImageWithUrl(const std::string& url) {
  fnd::HttpRequest rq;
  rq.url = url;
  auto temp = temporaryFile("image");
  ctx_.httpClient().download(
      rq, temp, fnd::DownloadMode::WholeFile, [this](const fnd::DownloadProgress& p) { report(p); },
      [temp](const std::shared_ptr<const fnd::HttpOperation>&, const fnd::DownloadResult& result) {
        // Only the first bytes are read here; the album reads and checks the
        // rest on its worker.
        std::optional<std::string> head = result.ok() ? fnd::readFilePrefix(temp, 12) : std::nullopt;
        std::error_code ec;
        // A failed download leaves head empty, so it shares this clean-up with a file that is no
        // picture.
        if (!head || !contentTypeForImageData(*head)) {
          std::filesystem::remove(temp, ec);
          return;
        }
        fnd::log("下载图片成功");
        // The album's answer is not reported.
        ui::PhotoLibrary::shared().saveImageFile(temp, [temp](const ui::PhotoLibrary::SaveResult&) {
          // Deleted only once the album has answered, because its worker reads this very file.
          std::error_code ec;
          std::filesystem::remove(temp, ec);
        });
      });
}

}  // namespace qvb
