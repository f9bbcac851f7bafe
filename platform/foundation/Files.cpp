#include "foundation/Files.h"

#include <fcntl.h>
#include <unistd.h>

#include <fstream>
#include <random>
#include <sstream>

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

bool writeFileAtomic(const fs::path& path, std::string_view bytes) {
  std::error_code ec;
  if (path.has_parent_path()) fs::create_directories(path.parent_path(), ec);
  static thread_local std::mt19937_64 rng{std::random_device{}()};
  fs::path tmp = path;
  tmp += ".tmp" + std::to_string(rng());
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.flush();
    if (!out) {
      out.close();
      fs::remove(tmp, ec);
      return false;
    }
  }
  fs::rename(tmp, path, ec);
  if (ec) {
    fs::remove(tmp, ec);
    return false;
  }
  return true;
}

bool isPlainFileName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  return name.find('/') == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

Sandbox::Sandbox(fs::path root) : root_(std::move(root)) {
  std::error_code ec;
  for (const auto& dir : {documents(), caches(), preferences(), tmp()}) fs::create_directories(dir, ec);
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
