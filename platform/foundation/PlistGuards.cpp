#include "foundation/PlistGuards.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace qvb::fnd {

namespace {

// A binary plist's expanded node count at most; a few shared references
// otherwise multiply into millions of copies.
constexpr std::uint64_t kMaxNodes = 1'000'000;

bool startsWith(std::string_view s, std::size_t at, std::string_view prefix) {
  return s.size() - at >= prefix.size() && s.compare(at, prefix.size(), prefix) == 0;
}

// Reads a big-endian unsigned integer of `size` bytes at `at`.
bool readUint(std::string_view b, std::uint64_t at, unsigned size, std::uint64_t& out) {
  if (size == 0 || size > 8 || at > b.size() || b.size() - at < size) return false;
  out = 0;
  for (unsigned k = 0; k < size; ++k) out = (out << 8) | static_cast<unsigned char>(b[at + k]);
  return true;
}

}  // namespace

// Nesting of <array> and <dict> in XML text, skipping comments, CDATA,
// processing instructions and declarations. Errs on the side of counting.
bool xmlPlistWithinLimits(std::string_view xml) {
  std::size_t depth = 0;
  std::size_t i = 0;
  auto skipPast = [&](std::string_view end) {
    std::size_t p = xml.find(end, i);
    i = p == std::string_view::npos ? xml.size() : p + end.size();
  };
  while ((i = xml.find('<', i)) != std::string_view::npos) {
    if (startsWith(xml, i, "<!--")) {
      skipPast("-->");
    } else if (startsWith(xml, i, "<![CDATA[")) {
      skipPast("]]>");
    } else if (startsWith(xml, i, "<?")) {
      skipPast("?>");
    } else if (startsWith(xml, i, "</array") || startsWith(xml, i, "</dict")) {
      if (depth > 0) --depth;
      ++i;
    } else if (startsWith(xml, i, "<array") || startsWith(xml, i, "<dict")) {
      std::size_t close = xml.find('>', i);
      if (close == std::string_view::npos) return true;  // truncated; libplist refuses it
      if (xml[close - 1] != '/' && ++depth > kPlistMaxDepth) return false;
      i = close + 1;
    } else {
      ++i;
    }
  }
  return true;
}

// The depth and the expanded node count of a binary plist's object graph,
// as libplist would build it. False when over the bounds or not a shape
// libplist would accept (bad trailer, reference out of range, a cycle).
bool binaryPlistWithinLimits(std::string_view b) {
  constexpr std::size_t kHeader = 8, kTrailer = 32;
  if (b.size() < kHeader + kTrailer) return false;
  const std::size_t t = b.size() - kTrailer;
  const unsigned offsetSize = static_cast<unsigned char>(b[t + 6]);
  const unsigned refSize = static_cast<unsigned char>(b[t + 7]);
  std::uint64_t count = 0, top = 0, table = 0;
  if (!readUint(b, t + 8, 8, count) || !readUint(b, t + 16, 8, top) || !readUint(b, t + 24, 8, table))
    return false;
  if (offsetSize == 0 || offsetSize > 8 || refSize == 0 || refSize > 8) return false;
  if (count == 0 || top >= count || table < kHeader || table > t || (t - table) / offsetSize < count)
    return false;

  // The marker of object `obj`, its count (array, set and dictionary members,
  // string units) and where its contents start.
  auto header = [&](std::uint64_t obj, unsigned& kind, std::uint64_t& n, std::uint64_t& at) {
    if (!readUint(b, table + obj * offsetSize, offsetSize, at) || at >= t) return false;
    const unsigned char marker = static_cast<unsigned char>(b[at++]);
    kind = marker >> 4;
    n = marker & 0xF;
    if (n != 0xF || (kind != 0x5 && kind != 0x6 && kind != 0xA && kind != 0xC && kind != 0xD)) return true;
    std::uint64_t intMarker = 0;
    if (!readUint(b, at, 1, intMarker) || (intMarker >> 4) != 0x1 || (intMarker & 0xF) > 3) return false;
    const unsigned size = 1u << (intMarker & 0xF);
    if (!readUint(b, at + 1, size, n)) return false;
    at += 1 + size;
    return at <= t;
  };

  // libplist 2.2 asserts, and so aborts, on a dictionary key that holds a
  // NUL; keys must be ASCII or UTF-16 texts without one. Each key object is
  // checked once, however many dictionaries share it.
  std::vector<std::uint8_t> keyChecked(count, 0);
  auto isPlainKey = [&](std::uint64_t obj) {
    if (keyChecked[obj]) return true;
    keyChecked[obj] = 1;
    unsigned kind = 0;
    std::uint64_t n = 0, at = 0;
    if (!header(obj, kind, n, at)) return false;
    const unsigned unit = kind == 0x5 ? 1 : kind == 0x6 ? 2 : 0;
    if (unit == 0 || n > (t - at) / unit) return false;
    for (std::uint64_t k = 0; k < n; ++k) {
      std::uint64_t c = 0;
      if (!readUint(b, at + k * unit, unit, c) || c == 0) return false;
    }
    return true;
  };

  // The references held by object `obj`: array and set members, dictionary
  // keys and values; none for anything else.
  auto children = [&](std::uint64_t obj, std::vector<std::uint64_t>& refs) {
    refs.clear();
    unsigned kind = 0;
    std::uint64_t n = 0, at = 0;
    if (!header(obj, kind, n, at)) return false;
    if (kind != 0xA && kind != 0xC && kind != 0xD) return true;
    const std::uint64_t total = kind == 0xD ? n * 2 : n;
    if (n > t || total > (t - at) / refSize) return false;
    refs.reserve(total);
    for (std::uint64_t k = 0; k < total; ++k) {
      std::uint64_t ref = 0;
      if (!readUint(b, at + k * refSize, refSize, ref) || ref >= count) return false;
      if (kind == 0xD && k < n && !isPlainKey(ref)) return false;
      refs.push_back(ref);
    }
    return true;
  };

  enum : std::uint8_t { kNew, kOpen, kDone };
  std::vector<std::uint8_t> state(count, kNew);
  std::vector<std::uint32_t> depth(count, 0);
  std::vector<std::uint64_t> nodes(count, 0);
  struct Frame {
    std::uint64_t obj;
    std::vector<std::uint64_t> refs;
    std::size_t next = 0;
  };
  std::vector<Frame> stack;
  auto open = [&](std::uint64_t obj) {
    Frame f{obj, {}};
    if (!children(obj, f.refs)) return false;
    state[obj] = kOpen;
    stack.push_back(std::move(f));
    return stack.size() <= kPlistMaxDepth;
  };
  if (!open(top)) return false;
  while (!stack.empty()) {
    Frame& f = stack.back();
    if (f.next < f.refs.size()) {
      std::uint64_t child = f.refs[f.next++];
      if (state[child] == kOpen) return false;  // a cycle
      if (state[child] == kNew && !open(child)) return false;
      continue;
    }
    std::uint32_t d = 0;
    std::uint64_t n = 1;
    for (std::uint64_t c : f.refs) {
      d = std::max(d, depth[c]);
      n += nodes[c];
    }
    if (d + 1 > kPlistMaxDepth || n > kMaxNodes) return false;
    depth[f.obj] = d + 1;
    nodes[f.obj] = n;
    state[f.obj] = kDone;
    stack.pop_back();
  }
  return true;
}

}  // namespace qvb::fnd
