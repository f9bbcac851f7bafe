#pragma once
// The face detection and liveness library of the face screens: the stand-in,
// on the app's clock, until the app or a test installs another. One per
// process.

#include <memory>
#include <mutex>

#include "sdk/FaceLibrary.h"

namespace qvb {

class AppContext;

class FaceLibraryProvider {
 public:
  explicit FaceLibraryProvider(AppContext& ctx);
  static FaceLibraryProvider& shared();

  std::shared_ptr<sdk::FaceLibrary> library() const;
  void install(std::shared_ptr<sdk::FaceLibrary> library);
  // The app's clock, for a library made elsewhere.
  sdk::FaceLibrary::Clock clock() const { return clock_; }

 private:
  sdk::FaceLibrary::Clock clock_;
  mutable std::mutex mutex_;
  std::shared_ptr<sdk::FaceLibrary> library_;
};

}  // namespace qvb
