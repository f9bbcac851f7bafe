#pragma once
// Whether a remote file is a video, read from its ISO base media boxes
// ("ftyp", "moov", ...) with ranged requests: only box headers and the
// "moov" box are fetched, so a large "mdat" is skipped, never read.

#include <string>
#include <string_view>

#include "foundation/HttpClient.h"

namespace qvb::dev {

class MediaProbe {
 public:
  MediaProbe() = delete;

  // True when the file at `url` starts with an "ftyp" box and its "moov"
  // holds a track whose handler is "vide". Anything else (another kind of
  // file, a status outside 2xx, a broken box) is false. Blocks while it
  // reads; refused (false) on the main thread.
  static bool hasVideoTrack(fnd::HttpClient& client, const std::string& url);

  // The "moov" box's contents (after its header): one of its "trak" boxes
  // has a "mdia"/"hdlr" of type "vide".
  static bool moovHasVideoTrack(std::string_view moov);
};

}  // namespace qvb::dev
