// qvb-qr [--format qr|ean13|ean8|code128] TEXT FILE [W H]
// Writes a PNG of TEXT as a barcode (a QR code unless told otherwise),
// black on white, centred on a W x H white canvas (default 300 x 300), the
// code as large as whole pixels a module allow within 80% of the canvas.
// For the tests' and the demo's pictures.

#define ZX_USE_UTF8 1
#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/Files.h"
#include "ui/Image.h"

namespace {

int usage() {
  std::fputs("usage: qvb-qr [--format qr|ean13|ean8|code128] TEXT FILE [W H]\n", stderr);
  return 2;
}

bool readSize(const char* text, int& out) {
  char* end = nullptr;
  long v = std::strtol(text, &end, 10);
  if (!end || *end || v < 1 || v > 10000) return false;
  out = static_cast<int>(v);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string_view> args(argv + 1, argv + argc);
  ZXing::BarcodeFormat format = ZXing::BarcodeFormat::QRCode;
  if (args.size() >= 2 && args[0] == "--format") {
    if (args[1] == "qr")
      format = ZXing::BarcodeFormat::QRCode;
    else if (args[1] == "ean13")
      format = ZXing::BarcodeFormat::EAN13;
    else if (args[1] == "ean8")
      format = ZXing::BarcodeFormat::EAN8;
    else if (args[1] == "code128")
      format = ZXing::BarcodeFormat::Code128;
    else
      return usage();
    args.erase(args.begin(), args.begin() + 2);
  }
  if (args.size() != 2 && args.size() != 4) return usage();
  int width = 300, height = 300;
  if (args.size() == 4 && (!readSize(argv[argc - 2], width) || !readSize(argv[argc - 1], height)))
    return usage();
  const std::string text(args[0]);
  const std::string file(args[1]);

  ZXing::BitMatrix matrix;
  try {
    // A matrix code keeps its quiet zone of 4 modules; linear codes their 10.
    matrix = ZXing::MultiFormatWriter(format)
                 .setEncoding(ZXing::CharacterSet::UTF8)
                 .setMargin(format == ZXing::BarcodeFormat::QRCode ? 4 : 10)
                 .encode(text, 0, 0);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "qvb-qr: cannot encode the text: %s\n", e.what());
    return 1;
  }
  const bool linear = format != ZXing::BarcodeFormat::QRCode;
  const int mw = matrix.width(), mh = matrix.height();
  const int sx = std::max(1, (linear ? width : std::min(width, height)) * 8 / 10 / mw);
  const int sy = linear ? std::max(1, height / 2 / mh) : sx;
  if (mw * sx > width || mh * sy > height) {
    std::fprintf(stderr, "qvb-qr: the code (%d x %d modules) does not fit %d x %d\n", mw, mh, width, height);
    return 1;
  }
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * height * 4, 255);
  const int left = (width - mw * sx) / 2, top = (height - mh * sy) / 2;
  for (int y = 0; y < mh * sy; ++y)
    for (int x = 0; x < mw * sx; ++x)
      if (matrix.get(x / sx, y / sy)) {
        std::uint8_t* px = &rgba[(static_cast<std::size_t>(top + y) * width + left + x) * 4];
        px[0] = px[1] = px[2] = 0;
      }
  auto image = qvb::ui::Image::fromRGBA(width, height, rgba);
  std::vector<std::uint8_t> png = image ? image->pngData() : std::vector<std::uint8_t>{};
  if (png.empty()) {
    std::fputs("qvb-qr: cannot encode the PNG\n", stderr);
    return 1;
  }
  if (auto written = qvb::fnd::writeFileAtomic(
          file, std::string_view(reinterpret_cast<const char*>(png.data()), png.size()));
      !written) {
    std::fprintf(stderr, "qvb-qr: %s\n", written.error.c_str());
    return 1;
  }
  return 0;
}
