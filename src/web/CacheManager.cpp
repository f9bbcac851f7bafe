#include "web/CacheManager.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <vector>

#include "core/AppContext.h"
#include "foundation/Log.h"

namespace qvb {

namespace fs = std::filesystem;

namespace {

constexpr double kMegabyte = 1024.0 * 1024.0;

// Every path below `folder`, parents before their contents, in name order
// so a clearing goes the same way every time. Links are listed, not entered.
// `complete` is false when a folder that exists could not be read through.
std::vector<fs::path> listBelow(const fs::path& folder, bool* complete = nullptr) {
  std::vector<fs::path> paths;
  std::error_code ec;
  fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec);
  for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
    paths.push_back(it->path().lexically_relative(folder));
  if (complete) *complete = !ec || !fs::exists(fs::symlink_status(folder));
  std::sort(paths.begin(), paths.end());
  return paths;
}

CacheManager::RemoveItem& removeItem() {
  static CacheManager::RemoveItem remove;
  return remove;
}

}  // namespace

bool CacheManager::isKept(const fs::path& relative) {
  if (relative.empty()) return false;
  const fs::path first = *relative.begin();
  return first == "Cookies" || first == "Preferences" || first == "Application Support" ||
         first == "Keychain";
}

std::int64_t CacheManager::fileSizeAtPath(const fs::path& path) {
  struct stat st {};
  // The item itself: a link's own size, not its target's.
  if (::lstat(path.c_str(), &st) != 0) return 0;
  return static_cast<std::int64_t>(st.st_size);
}

float CacheManager::folderSizeAtPath(const fs::path& path) {
  std::error_code ec;
  if (!fs::is_directory(fs::symlink_status(path, ec))) return 0;
  std::int64_t total = 0;
  for (const fs::path& relative : listBelow(path))
    if (!isKept(relative)) total += fileSizeAtPath(path / relative);
  return static_cast<float>(static_cast<double>(total) / kMegabyte);
}

float CacheManager::sizeOfAllCache() {
  const fnd::Sandbox& sandbox = AppContext::current().sandbox();
  return folderSizeAtPath(sandbox.library()) + folderSizeAtPath(sandbox.tmp());
}

void CacheManager::setRemoveItem(RemoveItem remove) { removeItem() = std::move(remove); }

bool CacheManager::cleanPathFile(const fs::path& path) {
  bool complete = true;
  const auto paths = listBelow(path, &complete);
  if (!complete) fnd::log("移除失败:" + path.string());
  bool clean = complete;
  for (const fs::path& relative : paths) {
    if (isKept(relative)) {
      fnd::log("不移除cookies");
      continue;
    }
    fs::path full = path / relative;
    std::error_code ec;
    // Gone with a folder removed before: removed, not a failure.
    if (!fs::exists(fs::symlink_status(full, ec))) continue;
    if (removeItem())
      removeItem()(full, ec);
    else
      fs::remove_all(full, ec);
    std::error_code ignored;
    const bool left = fs::exists(fs::symlink_status(full, ignored));
    if (ec || left) fnd::log("移除失败:" + full.string());
    if (left) clean = false;
  }
  return clean;
}

bool CacheManager::cleanCache() { return cleanCache(AppContext::current().sandbox()); }

bool CacheManager::cleanCache(const fnd::Sandbox& sandbox) {
  bool library = cleanPathFile(sandbox.library());
  bool tmp = cleanPathFile(sandbox.tmp());
  return library && tmp;
}

std::string CacheManager::transformedValue(const fnd::Value& bytes) {
  static constexpr const char* kUnits[] = {"B", "K", "M", "G", "T", "P", "E", "Z", "Y"};
  double value = fnd::floatValue(&bytes);
  std::size_t unit = 0;
  while (value > 1024 && unit + 1 < std::size(kUnits)) {
    value /= 1024;
    ++unit;
  }
  // Room for the largest double in fixed notation.
  char text[400];
  std::snprintf(text, sizeof text, "%4.2f %s", value, kUnits[unit]);
  return text;
}

}  // namespace qvb
