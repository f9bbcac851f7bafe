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

// Bytes [from, from + count) of the file; a 200 is taken only from the start.
std::optional<std::string> readRange(fnd::HttpClient& client, const std::string& url, std::uint64_t from,
                                     std::uint64_t count) {
  fnd::HttpRequest rq;
  rq.url = url;
  rq.headers.set("Range", "bytes=" + std::to_string(from) + "-" + std::to_string(from + count - 1));
  rq.headers.set("Accept-Encoding", "identity");
  rq.probeBytes = count;
  fnd::HttpResult r = client.sendSynchronous(rq);
  if (!r.ok()) return std::nullopt;
  if (r.response->status == 206) return std::move(r.response->body);
  if (r.response->status == 200 && from == 0) return std::move(r.response->body);
  return std::nullopt;
}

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

bool MediaProbe::hasVideoTrack(fnd::HttpClient& client, const std::string& url) {
  std::uint64_t offset = 0;
  for (int i = 0; i < kMaxTopLevelBoxes; ++i) {
    auto head = readRange(client, url, offset, 16);
    if (!head) return false;
    auto h = readHeader(*head);
    if (!h) return false;
    if (i == 0 && h->type != "ftyp") return false;
    if (h->type == "moov") {
      if (h->size == 0 || h->size > kMaxMoovBytes) return false;
      auto box = readRange(client, url, offset, h->size);
      if (!box || box->size() != h->size) return false;
      return moovHasVideoTrack(std::string_view(*box).substr(h->headerSize));
    }
    if (h->size == 0) return false;  // the last box, and not "moov"
    offset += h->size;
  }
  fnd::log("media probe: no moov among the first boxes of " + fnd::addressForLog(url));
  return false;
}

}  // namespace qvb::dev
