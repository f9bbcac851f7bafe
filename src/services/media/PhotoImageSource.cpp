#include "services/media/PhotoImageSource.h"

#include "core/AppContext.h"
#include "services/media/ImageLoaderPhotoSource.h"

namespace qvb {

namespace {

// Made with its context: the context's image loader answers until a test
// installs another source.
struct InstalledSource {
  explicit InstalledSource(AppContext& ctx) {
    if (ui::ImageLoader* loader = ctx.ui().imageLoader())
      source = std::make_shared<ImageLoaderPhotoSource>(*loader);
  }
  std::shared_ptr<PhotoImageSource> source;
};

}  // namespace

std::shared_ptr<PhotoImageSource> PhotoImageSource::current() {
  return AppContext::current().shared<InstalledSource>().source;
}

void PhotoImageSource::setCurrent(std::shared_ptr<PhotoImageSource> source) {
  auto& installed = AppContext::current().shared<InstalledSource>();
  if (source) {
    installed.source = std::move(source);
    return;
  }
  installed = InstalledSource(AppContext::current());
}

}  // namespace qvb
