#pragma once
// Whether a remote file is a video, read from its ISO base media boxes
// ("ftyp", "moov", ...) with ranged requests: only box headers and the
// "moov" box are fetched, so a large "mdat" is skipped, never read.

#include <functional>
#include <string>
#include <string_view>

#include "foundation/HttpClient.h"

namespace qvb::dev {

class MediaProbe {
 public:
  MediaProbe() = delete;

  // Seconds each ranged request may take.
  static constexpr double kRequestTimeout = 60;

  using Answer = std::function<void(bool isVideo)>;

  // Whether the file at `url` starts with an "ftyp" box and its "moov" holds
  // a track whose handler is "vide"; anything else (another kind of file, a
  // status outside 2xx, a broken box, a time-out) is false. The requests go
  // one after the other and hold no thread. `answer` runs once on the main
  // queue, never before this returns, unless the client goes away first.
  // Main thread.
  static void hasVideoTrack(fnd::HttpClient& client, const std::string& url, Answer answer);

  // The "moov" box's contents (after its header): one of its "trak" boxes
  // has a "mdia"/"hdlr" of type "vide".
  static bool moovHasVideoTrack(std::string_view moov);
};

}  // namespace qvb::dev
