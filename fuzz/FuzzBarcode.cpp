// Fuzzes picture bytes from outside (a page's picture, a picked photo, a
// camera file) through the decoder and the barcode reader: any bytes give a
// code or none, never a crash.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "ui/BarcodeReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Small pictures only: the fuzzer looks for faults, not for slow decodes.
  auto code =
      qvb::ui::BarcodeReader::readImageData(std::string_view(reinterpret_cast<const char*>(data), size),
                                            qvb::ui::BarcodeReader::Mode::AnyFormat, 1 << 20);
  if (code && code->bounds.size.width < 0) __builtin_trap();
  return 0;
}
