#include "device/MediaProbe.h"

#include <cstdint>
#include <optional>

#include "foundation/AddressRules.h"
#include "foundation/Log.h"

namespace qvb::dev {

namespace {

// A "moov" larger than this is not read.
constexpr std::uint64_t kMaxMoovBytes = 32ull * 1024 * 1024;
// Top-level boxes looked at before giving up.
constexpr int kMaxTopLevelBoxes = 64;

std::uint64_t bigEndian(std::string_view bytes, std::size_t at, std::size_t width) {
  std::uint64_t v = 0;
  for (std::size_t i = 0; i < width; ++i) v = (v << 8) | static_cast<unsigned char>(bytes[at + i]);
  return v;
}

struct BoxHeader {
  std::string type;
  // Bytes of the header and of the whole box; 0 for a box that runs to the
  // end of its container.
  std::uint64_t headerSize = 8;
  std::uint64_t size = 0;
};

// The header of the box at the start of `bytes`; nullopt when there are too
// few bytes or its size is smaller than its header.
std::optional<BoxHeader> readHeader(std::string_view bytes) {
  if (bytes.size() < 8) return std::nullopt;
  BoxHeader h;
  h.size = bigEndian(bytes, 0, 4);
  h.type = std::string(bytes.substr(4, 4));
  if (h.size == 1) {
    if (bytes.size() < 16) return std::nullopt;
    h.size = bigEndian(bytes, 8, 8);
    h.headerSize = 16;
  }
  if (h.size != 0 && h.size < h.headerSize) return std::nullopt;
  return h;
}

// Calls `visit(type, contents)` for each box inside `container`; stops when
// it answers true and answers that.
template <class Visit>
bool anyChild(std::string_view container, Visit visit) {
  while (!container.empty()) {
    auto h = readHeader(container);
    if (!h) return false;
    std::uint64_t size = h->size == 0 ? container.size() : h->size;
    if (size > container.size()) return false;
    if (visit(h->type, container.substr(h->headerSize, size - h->headerSize))) return true;
    container.remove_prefix(size);
  }
  return false;
}

// Bytes [from, from + count) of the file, or nullopt; a 200 is taken only
// from the start.
using RangeAnswer = std::function<void(const std::optional<std::string>& bytes)>;

void readRange(fnd::HttpClient& client, const std::string& url, std::uint64_t from, std::uint64_t count,
               RangeAnswer answer) {
  fnd::HttpRequest rq;
  rq.url = url;
  rq.headers.set("Range", "bytes=" + std::to_string(from) + "-" + std::to_string(from + count - 1));
  rq.headers.set("Accept-Encoding", "identity");
  rq.probeBytes = count;
  rq.timeout = MediaProbe::kRequestTimeout;
  client.send(std::move(rq), [from, answer = std::move(answer)](auto, const fnd::HttpResult& r) {
    if (!r.ok()) return answer(std::nullopt);
    if (r.response->status == 206 || (r.response->status == 200 && from == 0))
      return answer(r.response->body);
    answer(std::nullopt);
  });
}

// One probe: walks the top-level boxes a request at a time.
struct Probe : std::enable_shared_from_this<Probe> {
  Probe(fnd::HttpClient& client, std::string url, MediaProbe::Answer answer)
      : client(client), url(std::move(url)), answer(std::move(answer)) {}

  fnd::HttpClient& client;
  std::string url;
  MediaProbe::Answer answer;
  std::uint64_t offset = 0;
  int boxes = 0;

  void nextBox() {
    if (boxes == kMaxTopLevelBoxes) {
      fnd::log("media probe: no moov among the first boxes of " + fnd::addressForLog(url));
      return answer(false);
    }
    readRange(client, url, offset, 16,
              [self = shared_from_this()](const std::optional<std::string>& head) { self->headRead(head); });
  }

  void headRead(const std::optional<std::string>& head) {
    auto h = head ? readHeader(*head) : std::nullopt;
    if (!h || (boxes == 0 && h->type != "ftyp")) return answer(false);
    ++boxes;
    if (h->type == "moov") {
      if (h->size == 0 || h->size > kMaxMoovBytes) return answer(false);
      readRange(client, url, offset, h->size,
                [self = shared_from_this(), h = *h](const std::optional<std::string>& box) {
                  if (!box || box->size() != h.size) return self->answer(false);
                  self->answer(MediaProbe::moovHasVideoTrack(std::string_view(*box).substr(h.headerSize)));
                });
      return;
    }
    if (h->size == 0) return answer(false);  // the last box, and not "moov"
    offset += h->size;
    nextBox();
  }
};

}  // namespace

bool MediaProbe::moovHasVideoTrack(std::string_view moov) {
  return anyChild(moov, [](const std::string& type, std::string_view trak) {
    return type == "trak" && anyChild(trak, [](const std::string& type, std::string_view mdia) {
             return type == "mdia" && anyChild(mdia, [](const std::string& type, std::string_view hdlr) {
                      // version and flags, pre_defined, then the handler type
                      return type == "hdlr" && hdlr.size() >= 12 && hdlr.substr(8, 4) == "vide";
                    });
           });
  });
}

void MediaProbe::hasVideoTrack(fnd::HttpClient& client, const std::string& url, Answer answer) {
  // Every answer comes from a completion of the client: on the main queue,
  // never at once.
  std::make_shared<Probe>(client, url, std::move(answer))->nextBox();
}

}  // namespace qvb::dev
