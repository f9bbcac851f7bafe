#pragma once
// A fresh app context for one test: a temporary sandbox, a bundle folder the
// test fills, and a virtual run loop whose clock only the test moves.

#include <filesystem>
#include <memory>
#include <string>

#include "core/AppContext.h"
#include "foundation/RunLoop.h"

namespace qvb::test {

// A temporary folder removed at the end of the test.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

class TestContext {
 public:
  // The bundle folder exists and is empty unless `prepareBundle` fills it
  // before the context is made. `dataDir` empty: a fresh sandbox of this
  // test; otherwise that sandbox, so two contexts made one after the other on
  // the same folder are two launches of one installation. `backgroundThreads`:
  // the global queue's threads; with one, its work runs in the order queued.
  // `deviceProfile`: a profile name (DeviceProfile::named); empty: the default phone.
  explicit TestContext(const std::function<void(const std::filesystem::path& bundleDir)>& prepareBundle = {},
                       Settings settings = testSettings(), std::filesystem::path dataDir = {},
                       unsigned backgroundThreads = 4, std::string deviceProfile = {});
  ~TestContext();

  static Settings testSettings();

  AppContext& ctx() { return *ctx_; }
  fnd::VirtualRunLoop& loop() { return *loop_; }
  const std::filesystem::path& bundleDir() const { return bundleDir_; }
  const std::filesystem::path& dataDir() const { return dataDir_; }

 private:
  TempDir dir_;
  std::filesystem::path bundleDir_;
  std::filesystem::path dataDir_;
  std::shared_ptr<fnd::VirtualRunLoop> loop_;
  std::unique_ptr<AppContext> ctx_;
  std::unique_ptr<AppContext::Scope> scope_;
};

// The repository root, for fixtures.
std::filesystem::path sourceDir();
// The build folder, for the built programs and the demo bundle.
std::filesystem::path binaryDir();

}  // namespace qvb::test
