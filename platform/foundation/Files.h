#pragma once
// Files, the sandbox folders and the app bundle.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/Value.h"

namespace qvb::fnd {

namespace fs = std::filesystem;

// The whole file, or nullopt when it cannot be read.
std::optional<std::string> readFile(const fs::path& path);

// How a durable write ended: `error` says what failed and why, empty when
// the file was written.
struct [[nodiscard]] WriteResult {
  std::string error;
  bool ok() const { return error.empty(); }
  explicit operator bool() const { return ok(); }
};

// The one durable writer: the bytes go to a temporary file in the same
// folder, which gets `mode`, is flushed to the disk and renamed over the
// target; the folder is flushed too. A reader sees the old file or the new,
// never half of one, and a crash or power cut keeps one of them. On failure
// the old file is untouched and the temporary one gone. Creates missing
// folders. Any thread; two writers of one file leave one whole version.
WriteResult writeFileAtomic(const fs::path& path, std::string_view bytes,
                            fs::perms mode = fs::perms::owner_read | fs::perms::owner_write |
                                             fs::perms::group_read | fs::perms::others_read);
// A plain file name: not empty, not "." or "..", no "/" and no NUL.
bool isPlainFileName(std::string_view name);

// The app's sandbox: Documents, Library/Caches, Library/Preferences and tmp
// under one root, created when missing.
class Sandbox {
 public:
  explicit Sandbox(fs::path root);
  const fs::path& root() const { return root_; }
  fs::path documents() const { return root_ / "Documents"; }
  fs::path library() const { return root_ / "Library"; }
  fs::path caches() const { return root_ / "Library" / "Caches"; }
  fs::path preferences() const { return root_ / "Library" / "Preferences"; }
  fs::path tmp() const { return root_ / "tmp"; }
  // The photo album: beside Documents, out of reach of cache cleaning.
  fs::path photoLibrary() const { return root_ / "PhotoLibrary"; }

 private:
  fs::path root_;
};

// The app bundle: the customer's folder, with the resources every app ships
// behind it, looked up as if both were one bundle.
class Bundle {
 public:
  Bundle(fs::path customerDir, fs::path sharedResourcesDir);
  const fs::path& path() const { return customerDir_; }
  // The folder of what every app ships.
  const fs::path& sharedResourcesPath() const { return sharedDir_; }

  // The path of resource `name` with extension `type` ("" when the name
  // already holds it), customer first; nullopt when neither has it.
  std::optional<fs::path> pathForResource(std::string_view name, std::string_view type) const;
  // The same among what every app ships only: a customer bundle can neither
  // replace nor drop these.
  std::optional<fs::path> pathForSharedResource(std::string_view name, std::string_view type) const;

  // Info.plist as a dictionary, read once; empty when missing or broken.
  const Value& infoDictionary() const;
  // Info.plist's "CFBundleIdentifier", "" when missing.
  std::string bundleIdentifier() const;

 private:
  std::optional<fs::path> find(std::string_view name, std::string_view type, bool customerFirst) const;

  fs::path customerDir_;
  fs::path sharedDir_;
  Value info_;
};

}  // namespace qvb::fnd
