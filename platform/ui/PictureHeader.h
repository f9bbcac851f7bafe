#pragma once
// What a picture's first bytes tell of it, and how many pixels a picture
// from outside may have: a larger one is refused from its header, before its
// pixels are decoded.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qvb::ui {

// 36 MP cameras fit; 160 MB of decoded pixels at most.
inline constexpr std::int64_t kMaxPicturePixels = 40'000'000;

struct PictureHeader {
  // The decoder's name of the format ("png", "jpeg", "gif", ...).
  std::string format;
  int pixelWidth = 0, pixelHeight = 0;
  std::int64_t pixels() const { return static_cast<std::int64_t>(pixelWidth) * pixelHeight; }
};

// The format and pixel size from the first bytes of a picture (a few KiB
// hold the header of every format the decoder reads), decoding none of its
// pixels; nullopt when they start no picture. Any thread.
std::optional<PictureHeader> probePicture(std::string_view head);

}  // namespace qvb::ui
