#pragma once
// A large picture that is small on the wire: one colour compresses to about
// 1/1000 of its pixels, so 6000 x 6000 is a PNG of some 140 KB that decodes
// to 144 MB. Encoding it takes a second or two: make it once a test.

#include <cstdint>
#include <string>
#include <vector>

#include "ui/Image.h"

namespace qvb::test {

inline std::string plainPng(int width, int height) {
  auto image = ui::Image::fromRGBA(
      width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * 4, 180));
  auto bytes = image ? image->pngData() : std::vector<std::uint8_t>();
  return {bytes.begin(), bytes.end()};
}

}  // namespace qvb::test
