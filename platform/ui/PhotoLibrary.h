#pragma once
// The user's photo album: a folder of the sandbox beside Documents
// (Sandbox::photoLibrary()), which cache cleaning never touches. The library
// names every file itself ("IMG_0001.png", "VID_0002.mp4"): no caller's text
// reaches a path. Each file is written whole (a reader never sees half of
// one) and the items list in the order they were saved. Saves are traced
// ("photo-library saved IMG_0001.png", "photo-library refused: …").
// A save reads, checks and writes on the library's worker, never on the main
// thread: videos are copied a chunk at a time, pictures are checked from
// their size and first bytes before they are read, then decoded within the
// pixel cap. Any thread; answers come on the main queue.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/Files.h"
#include "ui/Image.h"

namespace qvb::fnd {
class GlobalQueue;
class RunLoop;
}  // namespace qvb::fnd

namespace qvb::ui {

// Whether the user lets the app add to and read the album. NotDetermined:
// never asked; Restricted: the phone's owner forbids it.
enum class PhotoAuthorization { NotDetermined, Restricted, Denied, Authorized };

struct PhotoItem {
  enum class Kind { Image, Video };
  Kind kind = Kind::Image;
  // The library's own name, e.g. "IMG_0003.jpg".
  std::string name;
  std::filesystem::path path;
};

class PhotoLibrary {
 public:
  // How a save ended: the item, or why there is none.
  struct [[nodiscard]] SaveResult {
    std::optional<PhotoItem> item;
    std::string error;
    bool ok() const { return item.has_value(); }
  };

  // Main queue: the file is written whole, or the save was refused.
  using SaveDone = std::function<void(const SaveResult&)>;

  // A picture larger than this is refused from its size alone.
  static constexpr std::uintmax_t kMaxPictureBytes = std::uintmax_t{64} << 20;

  // The folder is created at the first save. Saves run on `worker` and
  // answer on `mainLoop`; both outlive the library's saves.
  PhotoLibrary(std::filesystem::path folder, fnd::RunLoop& mainLoop, fnd::GlobalQueue& worker);
  PhotoLibrary(const PhotoLibrary&) = delete;
  PhotoLibrary& operator=(const PhotoLibrary&) = delete;

  // The UI context's library. Aborts when the context has none (a programming
  // error: the app context always installs one).
  static PhotoLibrary& shared();

  const std::filesystem::path& folder() const { return folder_; }

  // Authorized by default: the album is the app's own folder here, so no
  // person is there to be asked.
  PhotoAuthorization authorizationStatus() const;
  void setAuthorizationStatus(PhotoAuthorization status);
  // NotDetermined becomes Authorized, as a user who taps "allow"; the answer
  // reaches `done` on `mainLoop`, never synchronously.
  void requestAuthorization(fnd::RunLoop& mainLoop, std::function<void(PhotoAuthorization)> done);

  // Encoded picture bytes (PNG, JPEG, GIF, ...) kept as given, named by what
  // they decode as. Refused unless authorised, and for bytes that are no
  // picture or over the caps (kMaxPictureBytes, ui::kMaxPicturePixels).
  void saveImageData(std::string bytes, SaveDone done);
  // The same for the picture in a file, which stays where it is. A file over
  // the caps is refused without being read past its header.
  void saveImageFile(const std::filesystem::path& file, SaveDone done);
  // The picture as PNG.
  void saveImage(ImagePtr image, SaveDone done);
  // A copy of a video file, kept with its extension when it is a video one
  // (mp4, mov, m4v, 3gp), else as ".mp4". Refused for a missing or empty file.
  void saveVideoFile(const std::filesystem::path& file, SaveDone done);

  // The same saves, blocking the calling thread until the file is written:
  // for the worker, and before the main loop runs (set-up, tests).
  SaveResult saveImageDataNow(std::string_view bytes);
  SaveResult saveImageFileNow(const std::filesystem::path& file);
  SaveResult saveImageNow(const Image& image);
  SaveResult saveVideoFileNow(const std::filesystem::path& file);

  // Every item, oldest first.
  std::vector<PhotoItem> items() const;

  // For tests: every save fails with this text (nullopt: saves work again).
  void setFailingSaves(std::optional<std::string> error);

 private:
  // Runs `work` on the worker and hands its result to `done` on the main queue.
  void onWorker(std::function<SaveResult()> work, SaveDone done);
  // Checked and decoded picture bytes saved.
  SaveResult savePicture(std::string_view bytes);
  // Names the item under the lock, then has `write` put the file at its path
  // with the lock released, so a long copy holds up no other caller.
  SaveResult store(PhotoItem::Kind kind, std::string_view extension,
                   const std::function<fnd::WriteResult(const std::filesystem::path&)>& write);
  SaveResult refuse(std::string error);

  const std::filesystem::path folder_;
  fnd::RunLoop& mainLoop_;
  fnd::GlobalQueue& worker_;
  mutable std::mutex mutex_;
  // Numbers taken by saves still writing.
  std::set<long> writing_;
  PhotoAuthorization status_ = PhotoAuthorization::Authorized;
  std::optional<std::string> failure_;
};

}  // namespace qvb::ui
