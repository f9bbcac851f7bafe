#pragma once
// The picture under a long press, read off the main thread: a slow or huge
// picture must not hold every window. http(s) addresses are fetched with a
// time-out and a size cap, "data:" addresses read in place, anything else
// gives no picture. The picture is decoded and searched for a code on the
// picture queue; the answer arrives on the main queue.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "ui/Image.h"
#include "ui/PictureHeader.h"

namespace qvb {

struct LongPressPicture {
  // Null when the address gave no picture.
  ui::ImagePtr image;
  // The bytes as they came, for the album.
  std::string bytes;
  // The text of the first code found in the picture, as decoded.
  std::optional<std::string> code;

  struct Limits {
    double timeout = 15;
    std::size_t maxBytes = 20u << 20;
    std::int64_t maxPixels = ui::kMaxPicturePixels;
  };

  // Main thread; `done` runs later on the main queue, once.
  static void load(const std::string& address, std::function<void(std::shared_ptr<LongPressPicture>)> done,
                   Limits limits);
  static void load(const std::string& address, std::function<void(std::shared_ptr<LongPressPicture>)> done) {
    load(address, std::move(done), Limits{});
  }
  // Decodes `bytes` and searches the picture for a code. Any thread.
  static std::shared_ptr<LongPressPicture> read(std::string bytes, std::int64_t maxPixels);
};

}  // namespace qvb
