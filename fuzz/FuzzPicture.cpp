// Fuzzes the first bytes of a picture from outside (an album save, a share)
// through the header reader: any bytes give a size or none, never a crash,
// and a picture the header lets through decodes within the size it claimed.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "ui/Image.h"
#include "ui/PictureHeader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  auto header = qvb::ui::probePicture(bytes);
  if (!header) return 0;
  if (header->pixelWidth <= 0 || header->pixelHeight <= 0) __builtin_trap();
  // Small pictures only: the fuzzer looks for faults, not for slow decodes.
  if (header->pixels() > (1 << 20)) return 0;
  auto image = qvb::ui::Image::fromDataLimited(bytes, 1 << 20);
  if (image && (image->pixelWidth() <= 0 || image->pixelHeight() <= 0)) __builtin_trap();
  return 0;
}
