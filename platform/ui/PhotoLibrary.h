#pragma once
// The user's photo album: a folder of the sandbox beside Documents
// (Sandbox::photoLibrary()), which cache cleaning never touches. The library
// names every file itself ("IMG_0001.png", "VID_0002.mp4"): no caller's text
// reaches a path. Each file is written whole (a reader never sees half of
// one) and the items list in the order they were saved. Saves are traced
// ("photo-library saved IMG_0001.png", "photo-library refused: …").
// Any thread; the authorisation request answers on the main queue.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/Image.h"

namespace qvb::fnd {
class RunLoop;
}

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

  // The folder is created at the first save.
  explicit PhotoLibrary(std::filesystem::path folder);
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
  // picture.
  SaveResult saveImageData(std::string_view bytes);
  // The picture as PNG.
  SaveResult saveImage(const Image& image);
  // A copy of a video file, kept with its extension when it is a video one
  // (mp4, mov, m4v, 3gp), else as ".mp4". Refused for a missing or empty file.
  SaveResult saveVideoFile(const std::filesystem::path& file);

  // Every item, oldest first.
  std::vector<PhotoItem> items() const;

  // For tests: every save fails with this text (nullopt: saves work again).
  void setFailingSaves(std::optional<std::string> error);

 private:
  SaveResult save(PhotoItem::Kind kind, std::string_view extension, std::string_view bytes);
  SaveResult refuse(std::string error);

  const std::filesystem::path folder_;
  mutable std::mutex mutex_;
  PhotoAuthorization status_ = PhotoAuthorization::Authorized;
  std::optional<std::string> failure_;
};

}  // namespace qvb::ui
