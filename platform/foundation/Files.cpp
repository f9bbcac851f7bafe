#include "foundation/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string_view>

#include "foundation/Log.h"
#include "foundation/Plist.h"

namespace qvb::fnd {

std::optional<std::string> readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream out;
  out << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return std::move(out).str();
}

namespace {

bool writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace

WriteResult writeFileAtomic(const fs::path& path, std::string_view bytes, fs::perms mode) {
  auto failed = [&](const char* step, int error) {
    return WriteResult{std::string(step) + " " + path.string() + ": " + std::strerror(error)};
  };
  if (path.empty() || !path.has_filename()) return failed("cannot write", EISDIR);
  const fs::path dir = path.has_parent_path() ? path.parent_path() : fs::path(".");
  std::error_code ec;
  fs::create_directories(dir, ec);  // a folder that cannot be made fails below

  // mkostemp makes the file 0600, so it never passes through a wider mode.
  std::string temporary = path.string() + ".tmp-XXXXXX";
  int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) return failed("cannot create a temporary file for", errno);
  const char* step = nullptr;
  if (::fchmod(fd, static_cast<mode_t>(mode)) != 0)
    step = "cannot set the mode of";
  else if (!writeAll(fd, bytes))
    step = "cannot write";
  else if (::fsync(fd) != 0)
    step = "cannot flush";
  int error = step ? errno : 0;
  if (::close(fd) != 0 && !step) {
    step = "cannot close";
    error = errno;
  }
  if (!step && ::rename(temporary.c_str(), path.c_str()) != 0) {
    step = "cannot replace";
    error = errno;
  }
  if (step) {
    ::unlink(temporary.c_str());
    return failed(step, error);
  }
  // The rename lives in the folder: without this a power cut may undo it.
  if (int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dirFd >= 0) {
    ::fsync(dirFd);
    ::close(dirFd);
  }
  return {};
}

bool isPlainFileName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  return name.find('/') == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

namespace {

// A temporary file of writeFileAtomic: the target's name, ".tmp-" and the
// six letters or digits mkostemp chose.
bool isWriterLeftover(const std::string& name) {
  constexpr std::string_view kMark = ".tmp-";
  constexpr std::size_t kLetters = 6;
  if (name.size() <= kMark.size() + kLetters) return false;
  const std::size_t at = name.size() - kLetters - kMark.size();
  if (name.compare(at, kMark.size(), kMark) != 0) return false;
  for (std::size_t i = name.size() - kLetters; i < name.size(); ++i)
    if (!std::isalnum(static_cast<unsigned char>(name[i]))) return false;
  return true;
}

// What a durable write killed half-way left behind, anywhere in the sandbox.
// Runs before anything of this launch writes, so no write of its own is
// under way.
void removeWriterLeftovers(const fs::path& root) {
  std::error_code ec;
  fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, ec);
  for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    std::error_code kind;
    if (!it->is_regular_file(kind) || it->is_symlink(kind)) continue;
    if (!isWriterLeftover(it->path().filename().string())) continue;
    std::error_code removed;
    if (fs::remove(it->path(), removed))
      log("removed a leftover temporary file: " + it->path().filename().string());
  }
}

}  // namespace

Sandbox::Sandbox(fs::path root) : root_(std::move(root)) {
  std::error_code ec;
  for (const auto& dir : {documents(), caches(), preferences(), tmp()}) fs::create_directories(dir, ec);
  // Login cookies and the keychain stand-in live here: the user's alone.
  fs::permissions(root_, fs::perms::owner_all, fs::perm_options::replace, ec);
  removeWriterLeftovers(root_);
}

Bundle::Bundle(fs::path customerDir, fs::path sharedResourcesDir)
    : customerDir_(std::move(customerDir)), sharedDir_(std::move(sharedResourcesDir)) {
  std::optional<Value> v;
  if (auto bytes = readFile(customerDir_ / "Info.plist")) v = plistParse(*bytes);
  info_ = (v && v->is_object()) ? std::move(*v) : Value::object();
}

std::optional<fs::path> Bundle::pathForResource(std::string_view name, std::string_view type) const {
  return find(name, type, true);
}

std::optional<fs::path> Bundle::pathForSharedResource(std::string_view name, std::string_view type) const {
  return find(name, type, false);
}

std::optional<fs::path> Bundle::find(std::string_view name, std::string_view type, bool customerFirst) const {
  if (name.empty() || name.find('\0') != std::string_view::npos) return std::nullopt;
  std::string file(name);
  if (!type.empty()) {
    file += '.';
    file += type;
  }
  // A resource name never climbs out of the bundle.
  fs::path rel = fs::path(file).lexically_normal();
  if (rel.is_absolute() || rel.empty() || *rel.begin() == "..") return std::nullopt;
  for (const auto* dir : {&customerDir_, &sharedDir_}) {
    if (dir->empty() || (dir == &customerDir_ && !customerFirst)) continue;
    fs::path p = *dir / rel;
    std::error_code ec;
    if (fs::is_regular_file(p, ec)) return p;
  }
  return std::nullopt;
}

const Value& Bundle::infoDictionary() const { return info_; }

std::string Bundle::bundleIdentifier() const {
  return textOrEmpty(member(infoDictionary(), "CFBundleIdentifier"));
}

}  // namespace qvb::fnd
