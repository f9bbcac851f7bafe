/*
 * Adapts the shared image loader to the photo browser's source interface. A question about a
 * stored picture tries the memory cache before the disk, and a load passes straight through with
 * its callbacks wrapped.
 */
#include "services/media/ImageLoaderPhotoSource.h"

#include "core/AppContext.h"
#include "foundation/RunLoop.h"

namespace qvb {

void ImageLoaderPhotoSource::isOnDisk(const std::string& key, std::function<void(bool onDisk)> answer) {
  if (loader_.imageFromMemoryCache(key)) {
    // Answers come later, as the disk's do.
    AppContext::current().runLoop().post([answer = std::move(answer)] { answer(true); });
    return;
  }
  loader_.diskImageExists(key, std::move(answer));
}

void ImageLoaderPhotoSource::load(const fnd::Url& url, Progress progress, Completion completion) {
  loader_.loadImage(
      url.absoluteString(),
      [progress = std::move(progress)](std::int64_t received, std::int64_t expected) {
        // Progress and completion may both be empty, and calling an empty std::function throws,
        // hence the test in each wrapper.
        if (progress) progress(received, expected);
      },
      [completion = std::move(completion)](const ui::ImagePtr& image) {
        if (completion) completion(image);
      });
}

}  // namespace qvb
