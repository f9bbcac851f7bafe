/*
 * Saves pictures and videos into one folder as numbered files and lists them back in number order.
 * The asynchronous saves wrap the blocking ones: the work runs on the worker queue and its result
 * is posted to the main loop. Each blocking save checks its input first and then hands a write
 * function to one common step, which checks permission, takes a number, writes and reports. The
 * folder itself is the record of used numbers, with a set in memory for files still being written;
 * one mutex guards that set, the permission and the forced failure.
 */
#include "ui/PhotoLibrary.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>

#include "foundation/FileCopy.h"
#include "foundation/Files.h"
#include "foundation/GlobalQueue.h"
#include "foundation/Log.h"
#include "foundation/RunLoop.h"
#include "foundation/Text.h"
#include "ui/PictureHeader.h"
#include "ui/UIContext.h"

namespace qvb::ui {

namespace {

// The item's number from a name the library gave ("IMG_0012.png" -> 12);
// nullopt for any other file.
std::optional<long> numberOf(std::string_view name, PhotoItem::Kind& kind) {
  // A name shorter than four characters yields a shorter prefix that matches neither, so the
  // substr(4) further down cannot throw.
  std::string_view prefix = name.substr(0, 4);
  if (prefix == "IMG_")
    kind = PhotoItem::Kind::Image;
  else if (prefix == "VID_")
    kind = PhotoItem::Kind::Video;
  else
    return std::nullopt;
  std::string_view rest = name.substr(4);
  auto dot = rest.find('.');
  // At least one character must stand before the dot, so "IMG_.png" is none of the library's
  // names.
  if (dot == std::string_view::npos || dot == 0) return std::nullopt;
  // A writer's leftover temporary file ("IMG_0003.png.tmp-ab12cd") is none.
  if (rest.find_first_of(".-", dot + 1) != std::string_view::npos) return std::nullopt;
  long n = 0;
  auto [end, ec] = std::from_chars(rest.data(), rest.data() + dot, n);
  // The digits must run right up to the dot: "12a" stops early, a number too big for long sets the
  // error code, and "-5" or "0" parses but is not positive.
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
  // A format outside the table still gets a name that numberOf accepts, since it never looks at
  // which extension follows the dot.
  return "img";
}

// Bytes enough for the header of every format the decoder reads.
constexpr std::size_t kHeaderBytes = 64u << 10;

}  // namespace

PhotoLibrary::PhotoLibrary(std::filesystem::path folder, fnd::RunLoop& mainLoop, fnd::GlobalQueue& worker)
    : folder_(std::move(folder)), mainLoop_(mainLoop), worker_(worker) {}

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
    // Asking changes only an undecided status; Denied and Restricted are answered as they stand.
    // The answer is copied under the lock, so a status set before the posted call runs does not
    // alter it.
    std::lock_guard lock(mutex_);
    if (status_ == PhotoAuthorization::NotDetermined) status_ = PhotoAuthorization::Authorized;
    answer = status_;
  }
  mainLoop.post([done = std::move(done), answer] {
    if (done) done(answer);
  });
}

void PhotoLibrary::setFailingSaves(std::optional<std::string> error) {
  // Only the storing step reads this, so input that fails its own checks is still refused with its
  // own reason.
  std::lock_guard lock(mutex_);
  failure_ = std::move(error);
}

PhotoLibrary::SaveResult PhotoLibrary::refuse(std::string error) {
  fnd::trace("photo-library refused: " + error);
  return SaveResult{std::nullopt, std::move(error)};
}

void PhotoLibrary::onWorker(std::function<SaveResult()> work, SaveDone done) {
  // The work runs even when no callback was given. It holds a bare pointer to the library and a
  // reference to the loop, so both must live until the queued save is through.
  worker_.async([&loop = mainLoop_, work = std::move(work), done = std::move(done)]() mutable {
    auto result = std::make_shared<const SaveResult>(work());
    loop.post([result, done = std::move(done)] {
      if (done) done(*result);
    });
  });
}

void PhotoLibrary::saveImageData(std::string bytes, SaveDone done) {
  onWorker([this, bytes = std::move(bytes)] { return saveImageDataNow(bytes); }, std::move(done));
}

void PhotoLibrary::saveImageFile(const std::filesystem::path& file, SaveDone done) {
  onWorker([this, file] { return saveImageFileNow(file); }, std::move(done));
}

void PhotoLibrary::saveImage(ImagePtr image, SaveDone done) {
  onWorker(
      [this, image = std::move(image)] {
        return image ? saveImageNow(*image) : refuse("the picture cannot be encoded");
      },
      std::move(done));
}

void PhotoLibrary::saveVideoFile(const std::filesystem::path& file, SaveDone done) {
  onWorker([this, file] { return saveVideoFileNow(file); }, std::move(done));
}

PhotoLibrary::SaveResult PhotoLibrary::saveImageDataNow(std::string_view bytes) {
  if (bytes.size() > kMaxPictureBytes) return refuse("the picture is too large");
  return savePicture(bytes);
}

PhotoLibrary::SaveResult PhotoLibrary::saveImageFileNow(const std::filesystem::path& file) {
  std::error_code ec;
  const std::uintmax_t size = std::filesystem::file_size(file, ec);
  // Checked before the size is used, because a failed file_size returns the largest possible value
  // and would be reported as too large.
  if (ec) return refuse("the picture file cannot be read");
  if (size > kMaxPictureBytes) return refuse("the picture is too large");
  // Read one byte past the cap: a file that grew since is still refused.
  std::optional<std::string> bytes = fnd::readFilePrefix(file, kMaxPictureBytes + 1);
  if (!bytes) return refuse("the picture file cannot be read");
  return saveImageDataNow(*bytes);
}

PhotoLibrary::SaveResult PhotoLibrary::savePicture(std::string_view bytes) {
  // The header first: pixels over the cap are never decoded.
  std::optional<PictureHeader> header = probePicture(bytes.substr(0, kHeaderBytes));
  if (!header) return refuse("not a picture");
  if (header->pixels() > kMaxPicturePixels) return refuse("the picture is too large");
  // The whole picture is decoded even though the header passed, since a sound header can precede
  // broken data. The decoded image only supplies the format for the name; the bytes written are
  // the ones given.
  ImagePtr image = Image::fromDataLimited(bytes, kMaxPicturePixels);
  if (!image) return refuse("not a picture");
  return store(PhotoItem::Kind::Image, extensionForFormat(image->format()),
               [bytes](const std::filesystem::path& path) { return fnd::writeFileAtomic(path, bytes); });
}

PhotoLibrary::SaveResult PhotoLibrary::saveImageNow(const Image& image) {
  std::vector<std::uint8_t> png = image.pngData();
  if (png.empty()) return refuse("the picture cannot be encoded");
  std::string_view bytes(reinterpret_cast<const char*>(png.data()), png.size());
  // The view into the PNG buffer stays valid because the write function is run before store
  // returns.
  return store(PhotoItem::Kind::Image, "png",
               [bytes](const std::filesystem::path& path) { return fnd::writeFileAtomic(path, bytes); });
}

PhotoLibrary::SaveResult PhotoLibrary::saveVideoFileNow(const std::filesystem::path& file) {
  std::error_code ec;
  const std::uintmax_t size = std::filesystem::file_size(file, ec);
  if (ec) return refuse("the video file cannot be read");
  if (size == 0) return refuse("the video file is empty");
  std::string ext = fnd::asciiLowercase(file.extension().string());
  // The extension is chosen from this fixed list, so "clip.MOV" is kept as "mov" while "clip.avi"
  // becomes "mp4". Only the name changes; the content is copied as it is.
  if (ext != ".mp4" && ext != ".mov" && ext != ".m4v" && ext != ".3gp") ext = ".mp4";
  return store(PhotoItem::Kind::Video, ext.substr(1), [this, file](const std::filesystem::path& path) {
    // A closing app gives the copy up rather than wait for it.
    return fnd::copyFileAtomic(file, path, [this] { return !worker_.stopping(); });
  });
}

PhotoLibrary::SaveResult PhotoLibrary::store(
    PhotoItem::Kind kind, std::string_view extension,
    const std::function<fnd::WriteResult(const std::filesystem::path&)>& write) {
  // Permission and the forced failure are checked here, after the input checks, so an unauthorised
  // save of bytes that are no picture is refused as "not a picture".
  long number = 0;
  {
    // The next number is taken under the lock, so two saves never pick one
    // name; it stays taken while its file is written.
    std::lock_guard lock(mutex_);
    if (failure_) {
      fnd::trace("photo-library refused: " + *failure_);
      return SaveResult{std::nullopt, *failure_};
    }
    if (status_ != PhotoAuthorization::Authorized) {
      fnd::trace("photo-library refused: not authorised");
      return SaveResult{std::nullopt, "not authorised"};
    }
    // The set is sorted, so its last element is the highest number in flight. Such a file may not
    // be in the folder yet, and the scan below would miss it.
    long last = writing_.empty() ? 0 : *writing_.rbegin();
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder_, ec)) {
      PhotoItem::Kind k;
      // Images and videos share one sequence. With IMG_0001.png and VID_0004.mp4 in the folder and
      // 5 still being written, the next number is 6.
      if (auto n = numberOf(entry.path().filename().string(), k)) last = std::max(last, *n);
    }
    number = last + 1;
    writing_.insert(number);
  }
  char name[32];
  // Four digits are a minimum: 12 gives "IMG_0012." and 12345 gives "IMG_12345.". Even the longest
  // 64-bit number fits the buffer.
  std::snprintf(name, sizeof name, "%s_%04ld.", kind == PhotoItem::Kind::Image ? "IMG" : "VID", number);
  PhotoItem item{kind, std::string(name) + std::string(extension), {}};
  item.path = folder_ / item.name;
  fnd::WriteResult written = write(item.path);
  {
    std::lock_guard lock(mutex_);
    // Given back only after the write: by then a saved file is in the folder for the next scan to
    // find. A failed save gives its number back too, so a later one may take it.
    writing_.erase(number);
  }
  if (!written) {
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
    // Only regular files are listed, though store counts the number of any entry whose name fits.
    if (auto n = numberOf(name, kind); n && entry.is_regular_file(ec))
      found.emplace_back(*n, PhotoItem{kind, name, entry.path()});
  }
  // Sorted by number rather than by name, since as text "IMG_10000" would come before "IMG_9999".
  std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<PhotoItem> out;
  out.reserve(found.size());
  for (auto& [n, item] : found) out.push_back(std::move(item));
  return out;
}

}  // namespace qvb::ui
