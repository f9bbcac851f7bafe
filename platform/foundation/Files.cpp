#include "foundation/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string_view>

#include "foundation/FileCopy.h"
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

namespace {

// The durable write's steps around `fill`, which writes the content to the
// temporary file and answers the failed step's name, or nullptr.
WriteResult writeAtomicWith(const fs::path& path, fs::perms mode,
                            const std::function<const char*(int fd)>& fill) {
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
  if (::fchmod(fd, static_cast<mode_t>(mode)) != 0) step = "cannot set the mode of";
  if (!step) step = fill(fd);
  if (!step && ::fsync(fd) != 0) step = "cannot flush";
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

}  // namespace

WriteResult writeFileAtomic(const fs::path& path, std::string_view bytes, fs::perms mode) {
  return writeAtomicWith(path, mode,
                         [bytes](int fd) { return writeAll(fd, bytes) ? nullptr : "cannot write"; });
}

WriteResult copyFileAtomic(const fs::path& from, const fs::path& to, const std::function<bool()>& keepGoing,
                           fs::perms mode) {
  int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return WriteResult{"cannot read " + from.string() + ": " + std::strerror(errno)};
  // One chunk in memory at a time, whatever the file's size.
  constexpr std::size_t kChunk = std::size_t{1} << 20;
  std::unique_ptr<char[]> buffer(new char[kChunk]);
  WriteResult result = writeAtomicWith(to, mode, [&](int out) -> const char* {
    for (;;) {
      if (keepGoing && !keepGoing()) {
        errno = ECANCELED;
        return "stopped copying to";
      }
      ssize_t n = ::read(in, buffer.get(), kChunk);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return "cannot read the source of";
      if (n == 0) return nullptr;
      if (!writeAll(out, std::string_view(buffer.get(), static_cast<std::size_t>(n)))) return "cannot write";
    }
  });
  ::close(in);
  return result;
}

std::optional<std::string> readFilePrefix(const fs::path& path, std::size_t maxBytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  // Room for what the file holds, not for the whole allowance.
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  in.seekg(0, std::ios::beg);
  if (size < 0 || !in) return std::nullopt;
  std::string bytes(std::min(maxBytes, static_cast<std::size_t>(size)), '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (in.bad()) return std::nullopt;
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  return bytes;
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
