/*
 * Turns encoded or raw picture bytes into images backed by a GdkPixbuf, and turns images back into
 * PNG, JPEG or plain RGBA bytes. The factories for encoded data go through decode, which drives a
 * gdk-pixbuf loader and applies its limits from the loader's size callback; raw pixels and derived
 * pictures are wrapped without a loader. probePicture uses the same callback to learn a size
 * without keeping any pixels. Failures come back as a null pointer, an empty vector or no value.
 * Copies of an image share one reference-counted pixel holder.
 */
#include "ui/Image.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <string_view>

#include "foundation/Files.h"
#include "ui/PictureHeader.h"

namespace qvb::ui {

// Owns one reference to the pixbuf. Images made by withAlpha and withScale share this holder, so
// the pixels are released when the last of them goes.
struct Image::Pixels {
  GdkPixbuf* pixbuf = nullptr;
  ~Pixels() {
    if (pixbuf) g_object_unref(pixbuf);
  }
};

namespace {

// A loader has to be closed before its last reference is dropped, on early returns too. Closing
// one that decode has already closed does nothing.
struct LoaderDeleter {
  void operator()(GdkPixbufLoader* l) const {
    gdk_pixbuf_loader_close(l, nullptr);
    g_object_unref(l);
  }
};

// Carries the limits into the size callback and the verdict back out. A limit of zero or less is
// off.
struct SizeLimits {
  int maxPixelSize = 0;
  std::int64_t maxPixels = 0;
  bool tooLarge = false;
};

// Runs once the loader knows the picture's size and before the pixels are made, which is the
// moment a smaller size can still be asked for.
void limitSize(GdkPixbufLoader* loader, int width, int height, gpointer data) {
  auto& limits = *static_cast<SizeLimits*>(data);
  // The product is taken in 64 bits: 50000 by 50000 is 2.5 billion, too much for a 32-bit int.
  if (limits.maxPixels > 0 && static_cast<std::int64_t>(width) * height > limits.maxPixels) {
    // Refused, and decoded as small as the loader allows meanwhile.
    limits.tooLarge = true;
    gdk_pixbuf_loader_set_size(loader, 1, 1);
    return;
  }
  int limit = limits.maxPixelSize;
  int longer = std::max(width, height);
  if (limit <= 0 || longer <= limit) return;
  // Shrinks both sides by the same factor: 4000 by 3000 with a limit of 1000 gives 0.25 and so
  // 1000 by 750. A very thin picture could round to zero on its short side, hence the floor of 1.
  double f = static_cast<double>(limit) / longer;
  gdk_pixbuf_loader_set_size(loader, std::max(1, static_cast<int>(std::lround(width * f))),
                             std::max(1, static_cast<int>(std::lround(height * f))));
}

// GIF frames and delays from the block structure; gdk-pixbuf's animation
// iterator only answers by wall-clock time.
void gifTiming(const std::uint8_t* p, std::size_t n, int& frames, double& seconds) {
  frames = 0;
  seconds = 0;
  // The signature and the logical screen descriptor take 13 bytes together; blocks cannot start
  // before that.
  if (n < 13) return;
  std::size_t i = 13;
  // The top bit says that a global colour table follows, and the low three bits give its size: 0
  // means 2 entries or 6 bytes, 7 means 256 entries or 768 bytes.
  if (p[10] & 0x80) i += std::size_t{3} << ((p[10] & 7) + 1);
  // Data comes as runs of a length byte and that many bytes, ended by a zero length. The last step
  // passes the zero. In truncated data the position ends up beyond n, which also ends the outer
  // loop.
  auto skipSubBlocks = [&] {
    while (i < n && p[i] != 0) i += p[i] + 1u;
    ++i;
  };
  while (i < n) {
    std::uint8_t tag = p[i++];
    if (tag == 0x3B) break;
    if (tag == 0x21) {
      if (i >= n) break;
      std::uint8_t label = p[i++];
      // A graphic control extension. Here i is at its size byte, so the delay sits two bytes on,
      // low byte first and in hundredths of a second: 0x0A 0x00 is 0.1 seconds. The position is
      // not moved, because skipSubBlocks must start at the size byte.
      if (label == 0xF9 && i + 4 < n) {
        int delay = p[i + 2] | (p[i + 3] << 8);
        // Decoders show a zero delay as a tenth of a second.
        seconds += (delay == 0 ? 10 : delay) / 100.0;
      }
      skipSubBlocks();
    } else if (tag == 0x2C) {
      // An image descriptor has nine bytes after its tag, with the flags last; a local colour
      // table is sized as the global one is.
      if (i + 9 > n) break;
      std::uint8_t flags = p[i + 8];
      i += 9;
      if (flags & 0x80) i += std::size_t{3} << ((flags & 7) + 1);
      ++i;  // LZW minimum code size
      skipSubBlocks();
      // Counted after the skip without a check that the data was complete, so a frame cut off in
      // its data still counts.
      ++frames;
    } else {
      // An unknown block has no known length to skip, so the scan stops with the totals so far.
      break;
    }
  }
}

// The flag separates a file that could not be opened from one that is merely empty, as both give
// an empty vector.
std::vector<std::uint8_t> readFile(const std::filesystem::path& path, bool& ok) {
  std::ifstream in(path, std::ios::binary);
  ok = static_cast<bool>(in);
  if (!ok) return {};
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

ImagePtr Image::decode(const std::uint8_t* data, std::size_t size, double scale, int maxPixelSize,
                       std::int64_t maxPixels) {
  // Written as a negated comparison so that a NaN scale is refused along with zero and negative
  // ones.
  if (!data || size == 0 || !(scale > 0)) return nullptr;
  // The GIF decoder makes the whole logical screen before it reports a size,
  // whatever its frames measure: cap the screen first.
  if (maxPixels > 0 && size >= 10 && std::string_view(reinterpret_cast<const char*>(data), 4) == "GIF8" &&
      static_cast<std::int64_t>(data[6] | (data[7] << 8)) * (data[8] | (data[9] << 8)) > maxPixels)
    return nullptr;
  std::unique_ptr<GdkPixbufLoader, LoaderDeleter> loader(gdk_pixbuf_loader_new());
  SizeLimits limits{maxPixelSize, maxPixels, false};
  if (maxPixelSize > 0 || maxPixels > 0)
    g_signal_connect(loader.get(), "size-prepared", G_CALLBACK(limitSize), &limits);
  GError* error = nullptr;
  // The close is part of the decoding: it handles what the loader still holds back and reports
  // data that ended too early. A failed write skips it and leaves the rest to the deleter.
  bool ok = gdk_pixbuf_loader_write(loader.get(), data, size, &error) &&
            gdk_pixbuf_loader_close(loader.get(), &error);
  if (error) g_error_free(error);
  // The size callback cannot stop the loader, so its refusal is picked up here, even when decoding
  // the tiny substitute succeeded.
  if (!ok || limits.tooLarge) return nullptr;
  GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader.get());
  if (!pixbuf) return nullptr;

  auto image = std::shared_ptr<Image>(new Image());
  image->pixels_ = std::make_shared<Pixels>();
  // The loader owns the pixbuf it hands out. The extra reference keeps the pixels alive after the
  // loader is released at the end of this function.
  image->pixels_->pixbuf = GDK_PIXBUF(g_object_ref(pixbuf));
  // Read from the decoded pixbuf, so after a size limit these are the reduced measures, not those
  // in the file's header.
  image->pixelWidth_ = gdk_pixbuf_get_width(pixbuf);
  image->pixelHeight_ = gdk_pixbuf_get_height(pixbuf);
  image->scale_ = scale;
  if (GdkPixbufFormat* format = gdk_pixbuf_loader_get_format(loader.get())) {
    gchar* name = gdk_pixbuf_format_get_name(format);
    image->format_ = name ? name : "";
    g_free(name);
  }
  if (image->format_ == "gif") {
    int frames = 0;
    double seconds = 0;
    gifTiming(data, size, frames, seconds);
    // A GIF with a single frame keeps the default count and duration, even if it carries a delay.
    // For an animated one the pixels held are still those of one picture.
    if (frames > 1) {
      image->frameCount_ = frames;
      image->duration_ = seconds;
    }
  }
  return image;
}

namespace {

struct Probe {
  PictureHeader header;
  bool found = false;
};

// Notes the size and sets the flag that ends the feeding loop in probePicture.
void headerSize(GdkPixbufLoader* loader, int width, int height, gpointer data) {
  auto& probe = *static_cast<Probe*>(data);
  probe.found = true;
  probe.header.pixelWidth = width;
  probe.header.pixelHeight = height;
  // Whatever is decoded after this is thrown away: keep it as small as the
  // loader allows.
  gdk_pixbuf_loader_set_size(loader, 1, 1);
}

}  // namespace

// Works on the start of a file, and the rest of the picture need not be there. The result is empty
// when no size could be read or a side is not positive.
std::optional<PictureHeader> probePicture(std::string_view head) {
  const auto* bytes = reinterpret_cast<const guchar*>(head.data());
  // The GIF decoder makes its whole logical screen before it tells a size.
  if (head.size() >= 10 && head.substr(0, 4) == "GIF8") {
    // Both sides are 16-bit numbers with the low byte first: 0x2C 0x01 is 44 + 256 = 300.
    PictureHeader gif{"gif", bytes[6] | (bytes[7] << 8), bytes[8] | (bytes[9] << 8)};
    // A screen with no width or height is no picture, as with other formats.
    if (gif.pixelWidth <= 0 || gif.pixelHeight <= 0) return std::nullopt;
    return gif;
  }
  std::unique_ptr<GdkPixbufLoader, LoaderDeleter> loader(gdk_pixbuf_loader_new());
  Probe probe;
  g_signal_connect(loader.get(), "size-prepared", G_CALLBACK(headerSize), &probe);
  // Small pieces, so the loader stops soon after the header.
  constexpr std::size_t kPiece = 4096;
  // For 10000 bytes the pieces are 4096, 4096 and 1808, unless the size turns up sooner.
  for (std::size_t at = 0; at < head.size() && !probe.found; at += kPiece) {
    GError* error = nullptr;
    bool ok = gdk_pixbuf_loader_write(loader.get(), bytes + at, std::min(kPiece, head.size() - at), &error);
    if (error) g_error_free(error);
    // An error ends the feeding but not the probe: if the size was found before the data went bad,
    // it is still reported.
    if (!ok) break;
  }
  // A picture shorter than the loader's sniffing window is only read at the
  // close.
  if (!probe.found) gdk_pixbuf_loader_close(loader.get(), nullptr);
  if (!probe.found || probe.header.pixelWidth <= 0 || probe.header.pixelHeight <= 0) return std::nullopt;
  if (GdkPixbufFormat* format = gdk_pixbuf_loader_get_format(loader.get())) {
    gchar* name = gdk_pixbuf_format_get_name(format);
    probe.header.format = name ? name : "";
    g_free(name);
  }
  return probe.header;
}

// The 0 is the longest side allowed, and switches that limit off, so the picture is decoded at
// full size.
ImagePtr Image::fromData(const std::vector<std::uint8_t>& data, double scale) {
  return decode(data.data(), data.size(), scale, 0);
}

ImagePtr Image::fromData(std::string_view data, double scale) {
  return decode(reinterpret_cast<const std::uint8_t*>(data.data()), data.size(), scale, 0);
}

ImagePtr Image::fromDataLimited(std::string_view data, std::int64_t maxPixels, double scale) {
  return decode(reinterpret_cast<const std::uint8_t*>(data.data()), data.size(), scale, 0, maxPixels);
}

// Takes over the caller's reference without adding one, so the caller must not release it
// afterwards. Null passes through as null, which lets resized hand over a failed scaling
// unchecked. Pixel size and scale are set here; the other fields keep their defaults.
ImagePtr Image::adopt(void* pixbuf, double scale) {
  if (!pixbuf) return nullptr;
  auto image = std::shared_ptr<Image>(new Image());
  image->pixels_ = std::make_shared<Pixels>();
  image->pixels_->pixbuf = static_cast<GdkPixbuf*>(pixbuf);
  image->pixelWidth_ = gdk_pixbuf_get_width(image->pixels_->pixbuf);
  image->pixelHeight_ = gdk_pixbuf_get_height(image->pixels_->pixbuf);
  image->scale_ = scale;
  return image;
}

ImagePtr Image::fromBGRA(int pixelWidth, int pixelHeight, int rowStride, const std::uint8_t* bytes,
                         std::size_t size, double scale) {
  // The last row need not carry its padding: 2 by 2 pixels with a stride of 12 need 12 + 8 = 20
  // bytes, not 24. The sums are widened first so that large sizes do not overflow an int.
  if (pixelWidth <= 0 || pixelHeight <= 0 || !(scale > 0) || !bytes ||
      static_cast<std::int64_t>(rowStride) < static_cast<std::int64_t>(pixelWidth) * 4 ||
      size < static_cast<std::size_t>(rowStride) * static_cast<std::size_t>(pixelHeight - 1) +
                 static_cast<std::size_t>(pixelWidth) * 4)
    return nullptr;
  // Made without an alpha channel: three bytes per pixel go out and the fourth input byte is
  // dropped.
  GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, pixelWidth, pixelHeight);
  if (!pixbuf) return nullptr;
  const int stride = gdk_pixbuf_get_rowstride(pixbuf);
  guchar* rows = gdk_pixbuf_get_pixels(pixbuf);
  for (int y = 0; y < pixelHeight; ++y) {
    // Input and output rows are found by their own strides, since either may be padded at the end.
    const std::uint8_t* in = bytes + static_cast<std::ptrdiff_t>(y) * rowStride;
    guchar* out = rows + static_cast<std::ptrdiff_t>(y) * stride;
    for (int x = 0; x < pixelWidth; ++x, in += 4, out += 3) {
      out[0] = in[2];
      out[1] = in[1];
      out[2] = in[0];
    }
  }
  return adopt(pixbuf, scale);
}

// decode reads 0 as no limit, so a limit that is not positive is refused here instead of giving
// the full picture. A picture already within the limit is not enlarged.
ImagePtr Image::thumbnail(const std::vector<std::uint8_t>& data, int maxPixelSize, double scale) {
  if (maxPixelSize <= 0) return nullptr;
  return decode(data.data(), data.size(), scale, maxPixelSize);
}

// Rows must be tightly packed and the size must match exactly: 100 by 50 pixels take 20000 bytes.
// Unlike fromBGRA, this keeps the alpha channel.
ImagePtr Image::fromRGBA(int pixelWidth, int pixelHeight, const std::vector<std::uint8_t>& rgba,
                         double scale) {
  if (pixelWidth <= 0 || pixelHeight <= 0 || !(scale > 0) ||
      rgba.size() != static_cast<std::size_t>(pixelWidth) * static_cast<std::size_t>(pixelHeight) * 4)
    return nullptr;
  GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, pixelWidth, pixelHeight);
  if (!pixbuf) return nullptr;
  const int stride = gdk_pixbuf_get_rowstride(pixbuf);
  guchar* rows = gdk_pixbuf_get_pixels(pixbuf);
  const std::size_t rowBytes = static_cast<std::size_t>(pixelWidth) * 4;
  // Copied row by row because the pixbuf's stride can be larger than the packed row.
  for (int y = 0; y < pixelHeight; ++y)
    std::copy_n(rgba.data() + static_cast<std::size_t>(y) * rowBytes, rowBytes,
                rows + static_cast<std::ptrdiff_t>(y) * stride);
  auto image = std::shared_ptr<Image>(new Image());
  image->pixels_ = std::make_shared<Pixels>();
  image->pixels_->pixbuf = pixbuf;
  image->pixelWidth_ = pixelWidth;
  image->pixelHeight_ = pixelHeight;
  image->scale_ = scale;
  return image;
}

double Image::scaleForFileName(std::string_view fileName) {
  std::string stem = std::filesystem::path(std::string(fileName)).stem().string();
  if (stem.size() > 3 && stem.compare(stem.size() - 3, 3, "@2x") == 0) return 2;
  if (stem.size() > 3 && stem.compare(stem.size() - 3, 3, "@3x") == 0) return 3;
  return 1;
}

ImagePtr Image::fromFile(const std::filesystem::path& path) {
  bool ok = false;
  auto bytes = readFile(path, ok);
  if (!ok) return nullptr;
  auto decoded = decode(bytes.data(), bytes.size(), scaleForFileName(path.filename().string()), 0);
  if (!decoded) return nullptr;
  // The image was created a moment ago and nobody else holds it, so the path can still be filled
  // in.
  auto image = std::const_pointer_cast<Image>(decoded);
  image->path_ = path;
  return image;
}

// Tries the candidates in turn and returns the first that decodes; a file that exists but cannot
// be read as a picture does not end the search.
ImagePtr Image::named(const fnd::Bundle& bundle, std::string_view name, double screenScale) {
  if (name.empty()) return nullptr;
  std::string base(name);
  std::string ext = std::filesystem::path(base).extension().string();
  // A dot in the name counts as an extension, so "icon.v2" skips the scaled variants and is looked
  // up as it stands.
  if (ext.empty()) {
    int first = screenScale >= 3 ? 3 : 2;
    // A screen scale of 3 or more looks for @3x and then @2x; lower scales look for @2x and then
    // @3x. The plain PNG comes after both.
    for (int s : {first, first == 3 ? 2 : 3}) {
      if (auto p = bundle.pathForResource(base + "@" + std::to_string(s) + "x", "png"))
        if (auto img = fromFile(*p)) return img;
    }
    if (auto p = bundle.pathForResource(base, "png"))
      if (auto img = fromFile(*p)) return img;
  }
  if (auto p = bundle.pathForResource(base, ""))
    if (auto img = fromFile(*p)) return img;
  return nullptr;
}

// Encodes the stored pixels; the image's scale and alpha factor are not written. The buffer comes
// from GLib and is freed with g_free once copied.
std::vector<std::uint8_t> Image::pngData() const {
  if (!pixels_ || !pixels_->pixbuf) return {};
  gchar* buffer = nullptr;
  gsize length = 0;
  GError* error = nullptr;
  if (!gdk_pixbuf_save_to_buffer(pixels_->pixbuf, &buffer, &length, "png", &error, nullptr)) {
    if (error) g_error_free(error);
    return {};
  }
  std::vector<std::uint8_t> out(buffer, buffer + length);
  g_free(buffer);
  return out;
}

std::vector<std::uint8_t> Image::jpegData(double quality) const {
  if (!pixels_ || !pixels_->pixbuf) return {};
  // The encoder wants a whole number from 0 to 100 as text: 0.85 becomes "85", and 1.7 is clamped
  // to "100".
  const int q = static_cast<int>(std::lround(std::clamp(quality, 0.0, 1.0) * 100));
  const std::string qualityText = std::to_string(q);
  gchar* buffer = nullptr;
  gsize length = 0;
  GError* error = nullptr;
  if (gdk_pixbuf_save_to_buffer(pixels_->pixbuf, &buffer, &length, "jpeg", &error, "quality",
                                qualityText.c_str(), nullptr) &&
      length > 0) {
    std::vector<std::uint8_t> out(buffer, buffer + length);
    g_free(buffer);
    return out;
  }
  if (error) g_error_free(error);
  g_free(buffer);
  // When JPEG encoding fails the result is PNG data, so a caller that labels the bytes must not
  // assume JPEG.
  return pngData();
}

// The size is in points: 50 by 20 at scale 2 gives 100 by 40 pixels. Both sides are set
// independently, so the proportions are the caller's concern.
ImagePtr Image::resized(Size size, double scale) const {
  if (!(size.width > 0) || !(size.height > 0) || !(scale > 0) || !pixels_ || !pixels_->pixbuf) return nullptr;
  const double w = std::round(size.width * scale), h = std::round(size.height * scale);
  // A size no decoder could hold is refused rather than wrapped round.
  if (w > 1 << 15 || h > 1 << 15) return nullptr;
  GdkPixbuf* scaled = gdk_pixbuf_scale_simple(pixels_->pixbuf, std::max(1, static_cast<int>(w)),
                                              std::max(1, static_cast<int>(h)), GDK_INTERP_BILINEAR);
  return adopt(scaled, scale);
}

// The rectangle is in pixels, not points. It is widened to whole pixels and then cut to the
// picture: x 1.2 with width 3 covers 1 to 5, four pixels. If nothing is left the result is null.
ImagePtr Image::cropped(const Rect& rect) const {
  if (!pixels_ || !pixels_->pixbuf) return nullptr;
  const double x0 = std::max(0.0, std::floor(rect.origin.x));
  const double y0 = std::max(0.0, std::floor(rect.origin.y));
  const double x1 = std::min<double>(pixelWidth_, std::ceil(rect.origin.x + rect.size.width));
  const double y1 = std::min<double>(pixelHeight_, std::ceil(rect.origin.y + rect.size.height));
  if (!(x1 > x0) || !(y1 > y0)) return nullptr;
  GdkPixbuf* part = gdk_pixbuf_new_subpixbuf(pixels_->pixbuf, static_cast<int>(x0), static_cast<int>(y0),
                                             static_cast<int>(x1 - x0), static_cast<int>(y1 - y0));
  if (!part) return nullptr;
  // A copy, so the crop owns its pixels rather than a window on ours.
  GdkPixbuf* copy = gdk_pixbuf_copy(part);
  // The partial pixbuf holds on to the source's pixels, so it is released as soon as the copy
  // exists.
  g_object_unref(part);
  return adopt(copy, scale_);
}

// Gives tightly packed rows of four bytes per pixel, whatever the stored layout. The image's own
// alpha factor is not applied.
std::vector<std::uint8_t> Image::rgbaPixels(int width, int height) const {
  if (width <= 0 || height <= 0 || !pixels_ || !pixels_->pixbuf) return {};
  GdkPixbuf* source = pixels_->pixbuf;
  GdkPixbuf* sized = nullptr;
  // Scaling makes a temporary pixbuf, which is released at the end; the stored one is borrowed and
  // must not be.
  if (width != pixelWidth_ || height != pixelHeight_) {
    sized = gdk_pixbuf_scale_simple(source, width, height, GDK_INTERP_BILINEAR);
    if (!sized) return {};
    source = sized;
  }
  const int channels = gdk_pixbuf_get_n_channels(source);
  const bool hasAlpha = gdk_pixbuf_get_has_alpha(source);
  const int stride = gdk_pixbuf_get_rowstride(source);
  const guchar* rows = gdk_pixbuf_read_pixels(source);
  std::vector<std::uint8_t> out(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const guchar* in =
          rows + static_cast<std::ptrdiff_t>(y) * stride + static_cast<std::ptrdiff_t>(x) * channels;
      // Pixel (3, 2) in a picture 10 wide starts at byte (2 * 10 + 3) * 4 = 92.
      std::uint8_t* px = &out[(static_cast<std::size_t>(y) * width + x) * 4];
      px[0] = in[0];
      px[1] = in[1];
      px[2] = in[2];
      px[3] = hasAlpha ? in[3] : 255;
    }
  if (sized) g_object_unref(sized);
  return out;
}

// Takes pixel coordinates from the top left and answers with a clear colour outside the picture.
// Pixels without an alpha channel count as opaque.
Color Image::pixelAt(int x, int y) const {
  if (x < 0 || y < 0 || x >= pixelWidth_ || y >= pixelHeight_ || !pixels_ || !pixels_->pixbuf)
    return Color::clear();
  GdkPixbuf* pixbuf = pixels_->pixbuf;
  const guchar* in = gdk_pixbuf_read_pixels(pixbuf) +
                     static_cast<std::ptrdiff_t>(y) * gdk_pixbuf_get_rowstride(pixbuf) +
                     static_cast<std::ptrdiff_t>(x) * gdk_pixbuf_get_n_channels(pixbuf);
  return Color::rgb255(in[0], in[1], in[2], gdk_pixbuf_get_has_alpha(pixbuf) ? in[3] / 255.0 : 1);
}

// Factors multiply: 0.5 applied to an image already at 0.5 gives 0.25. The copy shares the pixels,
// and this image stays as it was.
ImagePtr Image::withAlpha(double alpha) const {
  auto copy = std::shared_ptr<Image>(new Image(*this));
  copy->alpha_ = alpha_ * std::clamp(alpha, 0.0, 1.0);
  return copy;
}

// Changes how many pixels make up a point without resampling; the pixels are shared with this
// image.
ImagePtr Image::withScale(double scale) const {
  if (!(scale > 0)) return nullptr;
  auto copy = std::shared_ptr<Image>(new Image(*this));
  copy->scale_ = scale;
  return copy;
}

}  // namespace qvb::ui
