#pragma once
// What the app keeps under its Library and temporary folders, measured and
// cleared, except what must survive a clearing: the cookie store, the user
// defaults, the application-support data and the keychain stand-in (whose
// loss would change the device identifier). Stateless; any thread. A page
// may write new files while a clearing runs: nothing synchronises with it.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "foundation/Files.h"
#include "foundation/Value.h"

namespace qvb {

class CacheManager {
 public:
  // Megabytes (2^20 bytes) under Library and tmp.
  static float sizeOfAllCache();
  // Megabytes of every item below the folder but the kept ones, a folder's
  // own entry included; links count as themselves, never followed. 0 when
  // the folder does not exist.
  static float folderSizeAtPath(const std::filesystem::path& path);
  // The item's own size in bytes; 0 when it does not exist.
  static std::int64_t fileSizeAtPath(const std::filesystem::path& path);
  // Clears Library, then tmp, of the current app context's sandbox. True
  // when nothing that should go is left: false when a removal left its item
  // or a folder could not be listed.
  [[nodiscard]] static bool cleanCache();
  // The same for `sandbox`; for worker threads, which have no current
  // context to ask.
  [[nodiscard]] static bool cleanCache(const fnd::Sandbox& sandbox);
  // Removes every item below the folder but the kept ones, as listed before
  // anything goes; a link is removed, its target kept. The outcome as
  // cleanCache's; a missing folder has nothing to clear.
  static bool cleanPathFile(const std::filesystem::path& path);
  // How an item is removed (a folder with its contents); tests replace it,
  // since a run as root removes whatever the permissions say. Null: the
  // file system's. Set it before any clearing runs.
  using RemoveItem = std::function<void(const std::filesystem::path& path, std::error_code& error)>;
  static void setRemoveItem(RemoveItem remove);
  // Bytes (a number or a numeric text) written with a unit: "1.50 K".
  static std::string transformedValue(const fnd::Value& bytes);
  // Whether clearing spares an item, by its path relative to the folder.
  static bool isKept(const std::filesystem::path& relative);
};

}  // namespace qvb
