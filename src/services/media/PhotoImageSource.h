#pragma once
// What the photo browser needs of the image library: whether a picture is in
// its disk cache, and a load with progress. The app's source is the shared
// image loader's; a test may install another. Main thread only: answers,
// progress and completions arrive on the main queue.

#include <functional>
#include <memory>
#include <string>

#include "foundation/Url.h"
#include "ui/Image.h"

namespace qvb {

class PhotoImageSource {
 public:
  using Progress = std::function<void(long long received, long long expected)>;
  // The image, or null when the picture could not be loaded.
  using Completion = std::function<void(ui::ImagePtr image)>;

  virtual ~PhotoImageSource() = default;
  // Whether the disk cache holds a picture under `key` (an address text).
  virtual void isOnDisk(const std::string& key, std::function<void(bool onDisk)> answer) = 0;
  // `expected` is 0 or below while the length is unknown.
  virtual void load(const fnd::Url& url, Progress progress, Completion completion) = 0;

  // The current app's source.
  static std::shared_ptr<PhotoImageSource> current();
  // Replaces the current app's source; none goes back to the image loader's.
  static void setCurrent(std::shared_ptr<PhotoImageSource> source);
};

}  // namespace qvb
