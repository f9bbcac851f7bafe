#include "ui/PhotoLibrary.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>

#include "foundation/Files.h"
#include "foundation/Log.h"
#include "foundation/RunLoop.h"
#include "foundation/Text.h"
#include "ui/UIContext.h"

namespace qvb::ui {

namespace {

// The item's number from a name the library gave ("IMG_0012.png" -> 12);
// nullopt for any other file.
std::optional<long> numberOf(std::string_view name, PhotoItem::Kind& kind) {
  std::string_view prefix = name.substr(0, 4);
  if (prefix == "IMG_")
    kind = PhotoItem::Kind::Image;
  else if (prefix == "VID_")
    kind = PhotoItem::Kind::Video;
  else
    return std::nullopt;
  std::string_view rest = name.substr(4);
  auto dot = rest.find('.');
  if (dot == std::string_view::npos || dot == 0) return std::nullopt;
  // A writer's leftover temporary file ("IMG_0003.png.tmp-ab12cd") is none.
  if (rest.find_first_of(".-", dot + 1) != std::string_view::npos) return std::nullopt;
  long n = 0;
  auto [end, ec] = std::from_chars(rest.data(), rest.data() + dot, n);
  if (ec != std::errc() || end != rest.data() + dot || n <= 0) return std::nullopt;
  return n;
}

std::string extensionForFormat(const std::string& format) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 7> kKnown{{
      {"png", "png"},
      {"jpeg", "jpg"},
      {"gif", "gif"},
      {"webp", "webp"},
      {"tiff", "tiff"},
      {"bmp", "bmp"},
      {"ico", "ico"},
  }};
  for (const auto& [name, ext] : kKnown)
    if (format == name) return std::string(ext);
  return "img";
}

}  // namespace

PhotoLibrary::PhotoLibrary(std::filesystem::path folder) : folder_(std::move(folder)) {}

PhotoLibrary& PhotoLibrary::shared() {
  PhotoLibrary* library = UIContext::current().photoLibrary();
  if (!library) {
    fnd::log("PhotoLibrary::shared() called with no photo library installed");
    std::abort();
  }
  return *library;
}

PhotoAuthorization PhotoLibrary::authorizationStatus() const {
  std::lock_guard lock(mutex_);
  return status_;
}

void PhotoLibrary::setAuthorizationStatus(PhotoAuthorization status) {
  std::lock_guard lock(mutex_);
  status_ = status;
}

void PhotoLibrary::requestAuthorization(fnd::RunLoop& mainLoop,
                                        std::function<void(PhotoAuthorization)> done) {
  PhotoAuthorization answer;
  {
    std::lock_guard lock(mutex_);
    if (status_ == PhotoAuthorization::NotDetermined) status_ = PhotoAuthorization::Authorized;
    answer = status_;
  }
  mainLoop.post([done = std::move(done), answer] {
    if (done) done(answer);
  });
}

void PhotoLibrary::setFailingSaves(std::optional<std::string> error) {
  std::lock_guard lock(mutex_);
  failure_ = std::move(error);
}

PhotoLibrary::SaveResult PhotoLibrary::refuse(std::string error) {
  fnd::trace("photo-library refused: " + error);
  return SaveResult{std::nullopt, std::move(error)};
}

PhotoLibrary::SaveResult PhotoLibrary::saveImageData(std::string_view bytes) {
  ImagePtr image = Image::fromData(bytes);
  if (!image) return refuse("not a picture");
  return save(PhotoItem::Kind::Image, extensionForFormat(image->format()), bytes);
}

PhotoLibrary::SaveResult PhotoLibrary::saveImage(const Image& image) {
  std::vector<std::uint8_t> png = image.pngData();
  if (png.empty()) return refuse("the picture cannot be encoded");
  return save(PhotoItem::Kind::Image, "png",
              std::string_view(reinterpret_cast<const char*>(png.data()), png.size()));
}

PhotoLibrary::SaveResult PhotoLibrary::saveVideoFile(const std::filesystem::path& file) {
  std::optional<std::string> bytes = fnd::readFile(file);
  if (!bytes) return refuse("the video file cannot be read");
  if (bytes->empty()) return refuse("the video file is empty");
  std::string ext = fnd::asciiLowercase(file.extension().string());
  if (ext != ".mp4" && ext != ".mov" && ext != ".m4v" && ext != ".3gp") ext = ".mp4";
  return save(PhotoItem::Kind::Video, ext.substr(1), *bytes);
}

PhotoLibrary::SaveResult PhotoLibrary::save(PhotoItem::Kind kind, std::string_view extension,
                                            std::string_view bytes) {
  // One save at a time: the next number is taken and written under the lock,
  // so two saves never pick one name.
  std::lock_guard lock(mutex_);
  if (failure_) {
    fnd::trace("photo-library refused: " + *failure_);
    return SaveResult{std::nullopt, *failure_};
  }
  if (status_ != PhotoAuthorization::Authorized) {
    fnd::trace("photo-library refused: not authorised");
    return SaveResult{std::nullopt, "not authorised"};
  }
  long last = 0;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder_, ec)) {
    PhotoItem::Kind k;
    if (auto n = numberOf(entry.path().filename().string(), k)) last = std::max(last, *n);
  }
  char name[32];
  std::snprintf(name, sizeof name, "%s_%04ld.", kind == PhotoItem::Kind::Image ? "IMG" : "VID", last + 1);
  PhotoItem item{kind, std::string(name) + std::string(extension), {}};
  item.path = folder_ / item.name;
  if (fnd::WriteResult written = fnd::writeFileAtomic(item.path, bytes); !written) {
    fnd::trace("photo-library refused: " + written.error);
    return SaveResult{std::nullopt, written.error};
  }
  fnd::trace("photo-library saved " + item.name);
  return SaveResult{std::move(item), {}};
}

std::vector<PhotoItem> PhotoLibrary::items() const {
  std::vector<std::pair<long, PhotoItem>> found;
  std::lock_guard lock(mutex_);
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder_, ec)) {
    std::string name = entry.path().filename().string();
    PhotoItem::Kind kind;
    if (auto n = numberOf(name, kind); n && entry.is_regular_file(ec))
      found.emplace_back(*n, PhotoItem{kind, name, entry.path()});
  }
  std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<PhotoItem> out;
  out.reserve(found.size());
  for (auto& [n, item] : found) out.push_back(std::move(item));
  return out;
}

}  // namespace qvb::ui
