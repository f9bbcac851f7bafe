#pragma once
// Pictures by address: fetched over the app's HTTP client, decoded off the
// main thread, kept in a memory cache and a disk cache (a folder of the
// Caches). Only http and https addresses load; a body over the byte cap or a
// picture over the pixel cap is none. Each load may name a target (a view, or
// a button and one of its states): a newer load for the same target wins, and
// the older one's progress and completion are dropped.
// Main thread, except where a member says otherwise.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "ui/Button.h"
#include "ui/Image.h"
#include "ui/ImageView.h"

namespace qvb::fnd {
class RunLoop;
class GlobalQueue;
class HttpClient;
}  // namespace qvb::fnd

namespace qvb::ui {

class ImageLoader {
 public:
  struct Limits {
    // Bytes of body taken at most.
    std::size_t maxBytes = 20u << 20;
    // Width x height at most.
    std::int64_t maxPixels = 40'000'000;
    // Seconds a connection may stay idle.
    double timeout = 30;
    // Pixels on the longer side at most: a larger picture is decoded smaller
    // (aspect kept). 0: as it comes.
    int maxPixelSize = 0;
  };
  // Bytes received so far and the expected total (-1 when unknown). Main
  // thread.
  using Progress = std::function<void(std::int64_t received, std::int64_t expected)>;
  // The picture, or null: not http(s), a failed request, a status outside
  // 200-299, no picture, over a cap. Main thread.
  using Completion = std::function<void(ImagePtr image)>;

  // What a load is for: an object and a slot of it (a button's state).
  struct Target {
    const void* object = nullptr;
    int slot = 0;
    auto operator<=>(const Target&) const = default;
  };

  // `diskFolder` holds the disk cache; it is made at the first store.
  ImageLoader(fnd::RunLoop& mainLoop, fnd::GlobalQueue& queue, fnd::HttpClient& http,
              std::filesystem::path diskFolder, Limits limits);
  ImageLoader(fnd::RunLoop& mainLoop, fnd::GlobalQueue& queue, fnd::HttpClient& http,
              std::filesystem::path diskFolder)
      : ImageLoader(mainLoop, queue, http, std::move(diskFolder), Limits{}) {}
  // Loads in flight end without their completions.
  ~ImageLoader();
  ImageLoader(const ImageLoader&) = delete;
  ImageLoader& operator=(const ImageLoader&) = delete;

  // The UI context's loader. Aborts when none is installed (the app context
  // always installs one).
  static ImageLoader& shared();

  // Memory cache first: a hit completes at once, before this returns.
  // Otherwise the disk cache, then the network; the completion comes later
  // on the main queue, and never for a load that a newer one for the same
  // target replaced or that cancel() ended.
  void loadImage(const std::string& url, Progress progress, Completion completion);
  void loadImage(Target target, const std::string& url, Progress progress, Completion completion);
  // The same under other limits than the loader's own (a picture already in
  // memory is taken as it is there).
  void loadImage(Target target, const std::string& url, const Limits& limits, Progress progress,
                 Completion completion);
  // Drops the target's load in flight; its completion never runs.
  void cancel(Target target);

  // The image view shows `placeholder` until the picture arrives, then the
  // picture (a failure keeps the placeholder). The view is held weakly.
  void setImage(const std::shared_ptr<ImageView>& view, const std::string& url,
                ImagePtr placeholder = nullptr, Completion completion = {}, Progress progress = {});
  void setImage(const std::shared_ptr<ImageView>& view, const std::string& url, const Limits& limits,
                ImagePtr placeholder, Completion completion = {});
  // The same for a button's image of one state.
  void setImage(const std::shared_ptr<Button>& button, const std::string& url, ControlState state,
                ImagePtr placeholder = nullptr, Completion completion = {});

  ImagePtr imageFromMemoryCache(const std::string& url) const;
  // Whether the disk cache holds the address's picture; answered on the main
  // queue, never at once.
  void diskImageExists(const std::string& url, std::function<void(bool)> answer);
  // The same, now. Any thread.
  bool diskImageExistsNow(const std::string& url) const;
  // Where the disk cache keeps the address's picture.
  std::filesystem::path diskCachePath(const std::string& url) const;
  const std::filesystem::path& diskFolder() const { return diskFolder_; }

  void clearMemory();
  // Removes every stored picture; false when one stayed.
  bool clearDisk();

  static bool isLoadableAddress(const std::string& url);
  // Bytes to a picture under the limits' pixel caps (none over maxPixels; one
  // longer than maxPixelSize is brought down to it). Any thread.
  static ImagePtr decode(std::string_view bytes, const Limits& limits);

 private:
  struct State;
  void fetch(std::uint64_t generation, Target target, const std::string& url, const Limits& limits,
             Progress progress, Completion completion);

  fnd::RunLoop& mainLoop_;
  fnd::GlobalQueue& queue_;
  fnd::HttpClient& http_;
  const std::filesystem::path diskFolder_;
  const Limits limits_;
  std::shared_ptr<State> state_;
};

}  // namespace qvb::ui
