/*
 * Hands out one replaceable face library under a mutex. Callers receive a shared pointer, so an
 * install affects later requests while earlier holders keep the library they have.
 */
#include "services/face/FaceLibraryProvider.h"

#include "core/AppContext.h"

namespace qvb {

// clock_ is declared before library_, so it is ready when the library is built from it.
FaceLibraryProvider::FaceLibraryProvider(AppContext& ctx)
    : clock_([&loop = ctx.runLoop()] { return loop.now(); }),
      library_(std::make_shared<sdk::FaceLibrary>(clock_)) {}

FaceLibraryProvider& FaceLibraryProvider::shared() {
  return AppContext::current().shared<FaceLibraryProvider>();
}

std::shared_ptr<sdk::FaceLibrary> FaceLibraryProvider::library() const {
  std::lock_guard lock(mutex_);
  return library_;
}

void FaceLibraryProvider::install(std::shared_ptr<sdk::FaceLibrary> library) {
  std::lock_guard lock(mutex_);
  library_ = std::move(library);
}

}  // namespace qvb
