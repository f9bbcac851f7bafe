/*
 * Turns pixels into Barcode values through the zxing-cpp decoder. A still picture is rendered to
 * RGBA and searched for one code; a camera frame is checked against its buffer size, cropped to
 * the rectangle of interest and searched for several. Both paths run the decoder inside guarded()
 * and convert its results with barcodeOf(). Nothing is kept between calls.
 */
#include "ui/BarcodeReader.h"

// The decoder's text as UTF-8 std::string rather than its older wide text.
#define ZX_USE_UTF8 1
#include <ZXing/ReadBarcode.h>

#include <algorithm>
#include <exception>

#include "foundation/Log.h"

namespace qvb::ui {

namespace {

// The decoder throws on some pictures (an index out of range in a detector):
// any picture gives a code or none, so a throw is none.
template <class Read>
auto guarded(Read read) -> decltype(read()) {
  try {
    return read();
  } catch (const std::exception& error) {
    fnd::log(std::string("barcode reader: the decoder failed: ") + error.what());
  } catch (...) {
    fnd::log("barcode reader: the decoder failed");
  }
  // The empty value of whatever `read` returns: nullopt for a still picture, an empty vector for a
  // frame.
  return {};
}

BarcodeFormat formatOf(ZXing::BarcodeFormat f) {
  switch (f) {
    case ZXing::BarcodeFormat::QRCode:
      return BarcodeFormat::QRCode;
    case ZXing::BarcodeFormat::EAN13:
      return BarcodeFormat::EAN13;
    case ZXing::BarcodeFormat::EAN8:
      return BarcodeFormat::EAN8;
    case ZXing::BarcodeFormat::Code128:
      return BarcodeFormat::Code128;
    default:
      return BarcodeFormat::Other;
  }
}

// Other has no decoder format, so it becomes None, which adds nothing to a set of formats.
ZXing::BarcodeFormat zxingFormat(BarcodeFormat f) {
  switch (f) {
    case BarcodeFormat::QRCode:
      return ZXing::BarcodeFormat::QRCode;
    case BarcodeFormat::EAN13:
      return ZXing::BarcodeFormat::EAN13;
    case BarcodeFormat::EAN8:
      return ZXing::BarcodeFormat::EAN8;
    case BarcodeFormat::Code128:
      return ZXing::BarcodeFormat::Code128;
    case BarcodeFormat::Other:
      break;
  }
  return ZXing::BarcodeFormat::None;
}

Barcode barcodeOf(const ZXing::Result& r, double offsetX = 0, double offsetY = 0) {
  Barcode b;
  b.format = formatOf(r.format());
  b.formatName = ZXing::ToString(r.format());
  b.text = r.text();
  const auto& p = r.position();
  // The four corners may be tilted, so the bounds are the upright box around them. Corners
  // (10,20), (50,22), (48,60) and (8,58) give x 8 to 50 and y 20 to 60, a box of 42 by 40.
  int minX = p[0].x, maxX = p[0].x, minY = p[0].y, maxY = p[0].y;
  for (int i = 1; i < 4; ++i) {
    minX = std::min(minX, p[i].x);
    maxX = std::max(maxX, p[i].x);
    minY = std::min(minY, p[i].y);
    maxY = std::max(maxY, p[i].y);
  }
  b.bounds = Rect(minX + offsetX, minY + offsetY, maxX - minX, maxY - minY);
  return b;
}

}  // namespace

std::optional<Barcode> BarcodeReader::readImage(const Image& image, Mode mode) {
  const int w = image.pixelWidth(), h = image.pixelHeight();
  std::vector<std::uint8_t> rgba = image.rgbaPixels(w, h);
  if (rgba.empty()) return std::nullopt;
  // The view points into `rgba` without copying it, so the pixels must outlive the decoding below.
  ZXing::ImageView view(rgba.data(), w, h, ZXing::ImageFormat::RGBX);
  ZXing::DecodeHints hints;
  hints.setFormats(mode == Mode::QRCodeOnly ? ZXing::BarcodeFormat::QRCode : ZXing::BarcodeFormat::Any);
  hints.setTryHarder(true);
  hints.setTryRotate(true);
  return guarded([&]() -> std::optional<Barcode> {
    ZXing::Result result = ZXing::ReadBarcode(view, hints);
    if (!result.isValid()) return std::nullopt;
    return barcodeOf(result);
  });
}

std::optional<Barcode> BarcodeReader::readImageData(std::string_view bytes, Mode mode,
                                                    std::int64_t maxPixels) {
  ImagePtr image = Image::fromDataLimited(bytes, maxPixels);
  if (!image) return std::nullopt;
  return readImage(*image, mode);
}

std::vector<Barcode> BarcodeReader::readFrame(const std::uint8_t* bgra, std::size_t size, int width,
                                              int height, int rowStride,
                                              const std::vector<BarcodeFormat>& formats, Rect interest) {
  // The last row needs only its pixels, not a full stride: 100 by 50 with a stride of 512 needs
  // 512 * 49 + 400 = 25488 bytes.
  if (!bgra || width <= 0 || height <= 0 || rowStride < width * 4 ||
      size < static_cast<std::size_t>(rowStride) * static_cast<std::size_t>(height - 1) +
                 static_cast<std::size_t>(width) * 4)
    return {};
  ZXing::BarcodeFormats wanted;
  for (BarcodeFormat f : formats) wanted |= zxingFormat(f);
  // The decoder takes an empty set to mean all formats, so a list that is empty or holds just
  // Other has to stop here.
  if (wanted.empty()) return {};
  // The decoder reads only the rectangle of interest.
  const double ix = std::clamp(interest.origin.x, 0.0, 1.0), iy = std::clamp(interest.origin.y, 0.0, 1.0);
  // The far edges are clamped rather than the size, so a rectangle partly outside keeps its inner
  // part: x -0.25 and width 0.75 on a 640 pixel frame give left 0 and cw 320.
  const double ir = std::clamp(interest.origin.x + interest.size.width, 0.0, 1.0);
  const double ib = std::clamp(interest.origin.y + interest.size.height, 0.0, 1.0);
  const int left = static_cast<int>(ix * width), top = static_cast<int>(iy * height);
  const int cw = static_cast<int>(ir * width) - left, ch = static_cast<int>(ib * height) - top;
  if (cw <= 0 || ch <= 0) return {};
  ZXing::ImageView whole(bgra, width, height, ZXing::ImageFormat::BGRX, rowStride);
  ZXing::ImageView view = whole.cropped(left, top, cw, ch);
  ZXing::DecodeHints hints;
  hints.setFormats(wanted);
  hints.setTryHarder(true);
  return guarded([&] {
    std::vector<Barcode> out;
    for (const ZXing::Result& r : ZXing::ReadBarcodes(view, hints)) {
      if (!r.isValid()) continue;
      // Results are relative to the crop; adding its corner puts the bounds back in whole-frame
      // pixels.
      out.push_back(barcodeOf(r, left, top));
    }
    return out;
  });
}

}  // namespace qvb::ui
