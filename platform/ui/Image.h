#pragma once
// A decoded image: its real pixel size, its scale (points = pixels / scale),
// its pixels, and for animated GIFs the frame count and total duration.
// Decoding is gdk-pixbuf's. Drawing into a new image is ImageContext's; a
// faded image records its alpha over the same pixels.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/Color.h"
#include "ui/Geometry.h"

namespace qvb::fnd {
class Bundle;
}

namespace qvb::ui {

class Image;
using ImagePtr = std::shared_ptr<const Image>;

class Image {
 public:
  // Null when the bytes are not an image the decoder reads.
  static ImagePtr fromData(const std::vector<std::uint8_t>& data, double scale = 1);
  static ImagePtr fromData(std::string_view data, double scale = 1);
  // Scale from an "@2x" / "@3x" suffix of the file's stem, else 1. Null when
  // the file is missing or not an image.
  static ImagePtr fromFile(const std::filesystem::path& path);
  // A bundle image by name, as the platform finds it: "name@<screen scale>x.png",
  // then the other scales, then "name.png", then the name as given.
  static ImagePtr named(const fnd::Bundle& bundle, std::string_view name, double screenScale);
  // Decoded at most `maxPixelSize` pixels on the longer side (aspect kept,
  // never enlarged), with the given scale. Null for bad data or a size <= 0.
  static ImagePtr thumbnail(const std::vector<std::uint8_t>& data, int maxPixelSize, double scale);
  // From RGBA bytes, 4 a pixel, rows top to bottom, colours not premultiplied
  // by alpha. Null when the sizes do not match.
  static ImagePtr fromRGBA(int pixelWidth, int pixelHeight, const std::vector<std::uint8_t>& rgba,
                           double scale = 1);

  // From a camera frame: BGRA bytes, 4 a pixel, `rowStride` bytes a row (at
  // least width * 4; the rest of a row is padding), rows top to bottom, the
  // alpha byte ignored (frames are opaque). Null when the sizes do not match.
  static ImagePtr fromBGRA(int pixelWidth, int pixelHeight, int rowStride, const std::uint8_t* bytes,
                           std::size_t size, double scale = 1);
  // Null as well for a picture over `maxPixels` pixels (width x height),
  // found from its header before the pixels are decoded. Any thread.
  static ImagePtr fromDataLimited(std::string_view data, std::int64_t maxPixels, double scale = 1);

  // Scale read from a file name's stem: "a@2x.png" -> 2, "a.png" -> 1.
  static double scaleForFileName(std::string_view fileName);

  int pixelWidth() const { return pixelWidth_; }
  int pixelHeight() const { return pixelHeight_; }
  double scale() const { return scale_; }
  Size size() const { return {pixelWidth_ / scale_, pixelHeight_ / scale_}; }
  // "png", "jpeg", "gif", ... as the decoder names the format; "" for an
  // image made from pixels.
  const std::string& format() const { return format_; }
  // 1 for a still image.
  int frameCount() const { return frameCount_; }
  // Seconds for one run of an animation; 0 for a still image.
  double duration() const { return duration_; }
  // The file it came from, when it came from one.
  const std::filesystem::path& path() const { return path_; }

  // The first frame encoded as PNG; empty when encoding fails.
  std::vector<std::uint8_t> pngData() const;
  // The first frame as JPEG of `quality` (0 to 1, clamped), or as PNG when
  // JPEG encoding gives nothing; empty when both fail.
  std::vector<std::uint8_t> jpegData(double quality) const;
  // The first frame drawn into `size` points at `scale` (pixels = points x
  // scale, rounded, at least 1); null for a size not above 0.
  ImagePtr resized(Size size, double scale = 1) const;
  // The part inside `rect`, in pixels, clipped to the image; null when
  // nothing of it is inside. The scale stays.
  ImagePtr cropped(const Rect& rect) const;
  // The first frame as RGBA bytes (as fromRGBA takes them), resampled to the
  // size asked; empty for a size not above 0.
  std::vector<std::uint8_t> rgbaPixels(int width, int height) const;
  // One pixel of the first frame; the clear colour outside the image.
  Color pixelAt(int x, int y) const;

  // The same pixels drawn at an alpha.
  ImagePtr withAlpha(double alpha) const;
  ImagePtr withScale(double scale) const;
  double drawnAlpha() const { return alpha_; }

  struct Pixels;  // the decoder's data, shared between derived images

 private:
  Image() = default;
  static ImagePtr decode(const std::uint8_t* data, std::size_t size, double scale, int maxPixelSize,
                         std::int64_t maxPixels = 0);
  // Takes over a new image's pixels (the decoder's object, already owned).
  static ImagePtr adopt(void* pixbuf, double scale);

  std::shared_ptr<Pixels> pixels_;
  int pixelWidth_ = 0, pixelHeight_ = 0;
  double scale_ = 1;
  std::string format_;
  int frameCount_ = 1;
  double duration_ = 0;
  std::filesystem::path path_;
  double alpha_ = 1;
};

}  // namespace qvb::ui
