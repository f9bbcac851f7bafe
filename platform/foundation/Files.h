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
// Writes through a temporary file in the same folder and renames it over the
// target, so a reader never sees half a file. Creates missing folders.
bool writeFileAtomic(const fs::path& path, std::string_view bytes);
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

 private:
  fs::path root_;
};

// The app bundle: the customer's folder, with the resources every app ships
// behind it, looked up as if both were one bundle.
class Bundle {
 public:
  Bundle(fs::path customerDir, fs::path sharedResourcesDir);
  const fs::path& path() const { return customerDir_; }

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
