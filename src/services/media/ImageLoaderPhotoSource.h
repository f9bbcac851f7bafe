#pragma once
// The photo browser's pictures from the shared image loader: its disk cache
// answers "on disk?", its loads carry the progress. Main thread only.

#include "services/media/PhotoImageSource.h"
#include "ui/ImageLoader.h"

namespace qvb {

class ImageLoaderPhotoSource : public PhotoImageSource {
 public:
  // `loader` outlives the source (both belong to one app context).
  explicit ImageLoaderPhotoSource(ui::ImageLoader& loader) : loader_(loader) {}

  // A picture in the memory cache counts as stored too: it shows at once.
  void isOnDisk(const std::string& key, std::function<void(bool onDisk)> answer) override;
  void load(const fnd::Url& url, Progress progress, Completion completion) override;

 private:
  ui::ImageLoader& loader_;
};

}  // namespace qvb
