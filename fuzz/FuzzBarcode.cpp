// Fuzzes picture bytes from outside (a page's picture, a picked photo, a
// camera file) through the decoder and the barcode reader as a long press
// reads them (QR codes only), then for every format: any bytes give a code
// or none, never a crash nor a throw.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "ui/BarcodeReader.h"
#include "ui/Image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Small pictures only: the fuzzer looks for faults, not for slow decodes.
  auto picture =
      qvb::ui::Image::fromDataLimited(std::string_view(reinterpret_cast<const char*>(data), size), 1 << 20);
  if (!picture) return 0;
  for (auto mode : {qvb::ui::BarcodeReader::Mode::QRCodeOnly, qvb::ui::BarcodeReader::Mode::AnyFormat}) {
    auto code = qvb::ui::BarcodeReader::readImage(*picture, mode);
    if (code && code->bounds.size.width < 0) __builtin_trap();
  }
  return 0;
}
