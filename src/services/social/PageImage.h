#pragma once
// Picture bytes a page names by address, for a share or a scan. Only http(s)
// addresses are fetched ("file:" would hand an app file to an outside app),
// off the main thread, with a time-out and a size cap; the page's picture is
// never waited for on the main thread.

#include <functional>
#include <optional>
#include <string>

#include "foundation/Value.h"
#include "ui/Image.h"

namespace qvb {

class PageImage {
 public:
  PageImage() = delete;

  // Bytes taken at most, and seconds a connection may stay idle.
  static constexpr std::size_t kMaxBytes = 10u << 20;
  static constexpr double kTimeout = 20;

  // `done` runs on the main queue with the body of a 2xx reply, or nullopt
  // for any other address, a failure, a time-out or a body over the cap
  // (the "no bytes" of the callers). An address that is not http(s) answers
  // on the main queue too, never before this returns.
  using Done = std::function<void(const std::optional<fnd::Bytes>& bytes)>;
  static void fetch(const std::string& url, Done done);

  // The bytes decoded on the picture queue, refused over the pixel cap from
  // their header; `done` runs later on the main queue with the picture, or
  // null for no bytes or no picture.
  static void decode(const std::optional<fnd::Bytes>& bytes, std::function<void(ui::ImagePtr)> done);
};

}  // namespace qvb
