#include "services/media/PhotoImageSource.h"

#include "shell/AppContext.h"

namespace qvb {

namespace {

struct InstalledSource {
  std::shared_ptr<PhotoImageSource> source;
};

}  // namespace

std::shared_ptr<PhotoImageSource> PhotoImageSource::current() {
  return AppContext::current().shared<InstalledSource>().source;
}

void PhotoImageSource::setCurrent(std::shared_ptr<PhotoImageSource> source) {
  AppContext::current().shared<InstalledSource>().source = std::move(source);
}

}  // namespace qvb
