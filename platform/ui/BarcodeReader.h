#pragma once
// Finds barcodes in pictures and camera frames (zxing-cpp). A still picture
// gives its first code; a camera frame gives every code of the asked formats
// inside its rectangle of interest, as a phone's metadata output reports
// them. Pure functions: any thread.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ui/Geometry.h"
#include "ui/Image.h"

namespace qvb::ui {

enum class BarcodeFormat { QRCode, EAN13, EAN8, Code128, Other };

struct Barcode {
  BarcodeFormat format = BarcodeFormat::Other;
  // The decoder's name of the format ("QRCode", "EAN-13", ...).
  std::string formatName;
  // The code's text as UTF-8, exactly as decoded: it comes from whoever
  // printed the code.
  std::string text;
  // Where it lies, in the picture's pixels.
  Rect bounds;
};

class BarcodeReader {
 public:
  enum class Mode { AnyFormat, QRCodeOnly };

  // The first code found in the picture; nullopt when there is none.
  static std::optional<Barcode> readImage(const Image& image, Mode mode = Mode::AnyFormat);
  // The same from encoded picture bytes; nullopt for bytes that are no
  // picture, or one over `maxPixels`.
  static std::optional<Barcode> readImageData(std::string_view bytes, Mode mode = Mode::AnyFormat,
                                              std::int64_t maxPixels = 40'000'000);

  // Every code of `formats` found inside `interest`, in the
  // frame's unit coordinates ((0,0,1,1) is the whole frame, x along its
  // width, y along its height). A frame is BGRA, `rowStride` bytes a row;
  // nothing for sizes that do not match `size`.
  static std::vector<Barcode> readFrame(const std::uint8_t* bgra, std::size_t size, int width, int height,
                                        int rowStride, const std::vector<BarcodeFormat>& formats,
                                        Rect interest = Rect(0, 0, 1, 1));
};

}  // namespace qvb::ui
