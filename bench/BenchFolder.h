#pragma once
// A bench's sandbox: a fresh folder under the system's temporary folder
// holding an empty bundle, removed with all it holds when the bench ends,
// and the options of an app context on it.

#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <system_error>
#include <utility>

#include "core/AppContext.h"
#include "foundation/RunLoop.h"

namespace qvb::bench {

class BenchFolder {
 public:
  // The folder is "qvb-bench-NAME-" and a random number.
  explicit BenchFolder(const std::string& name)
      : path_(std::filesystem::temp_directory_path() /
              ("qvb-bench-" + name + "-" + std::to_string(std::random_device{}()))) {
    std::filesystem::create_directories(path_ / "bundle");
  }
  ~BenchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  BenchFolder(const BenchFolder&) = delete;
  BenchFolder& operator=(const BenchFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }

  // An app context on the folder's bundle and data, run by `loop`.
  AppContext::Options contextOptions(std::shared_ptr<fnd::RunLoop> loop) const {
    AppContext::Options options;
    options.bundleDir = path_ / "bundle";
    options.dataDir = path_ / "data";
    options.runLoop = std::move(loop);
    return options;
  }

 private:
  std::filesystem::path path_;
};

}  // namespace qvb::bench
