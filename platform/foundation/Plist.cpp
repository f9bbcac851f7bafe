#include "foundation/Plist.h"

#include <plist/plist.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

namespace qvb::fnd {

namespace {

// libplist 2.2 parses and frees containers recursively, and expands every
// reference of a binary plist into its own copy: deep nesting overflows the
// stack and a few shared references multiply into millions of nodes. Input is
// measured against these bounds before libplist sees it.
constexpr std::size_t kMaxDepth = 512;
constexpr std::uint64_t kMaxNodes = 1'000'000;

struct PlistFree {
  void operator()(plist_t p) const { plist_free(p); }
};
using PlistPtr = std::unique_ptr<void, PlistFree>;

bool startsWith(std::string_view s, std::size_t at, std::string_view prefix) {
  return s.size() - at >= prefix.size() && s.compare(at, prefix.size(), prefix) == 0;
}

// Nesting of <array> and <dict> in XML text, skipping comments, CDATA,
// processing instructions and declarations. Errs on the side of counting.
bool xmlNestingWithinLimit(std::string_view xml) {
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
      if (xml[close - 1] != '/' && ++depth > kMaxDepth) return false;
      i = close + 1;
    } else {
      ++i;
    }
  }
  return true;
}

// Reads a big-endian unsigned integer of `size` bytes at `at`.
bool readUint(std::string_view b, std::uint64_t at, unsigned size, std::uint64_t& out) {
  if (size == 0 || size > 8 || at > b.size() || b.size() - at < size) return false;
  out = 0;
  for (unsigned k = 0; k < size; ++k) out = (out << 8) | static_cast<unsigned char>(b[at + k]);
  return true;
}

// The depth and the expanded node count of a binary plist's object graph,
// as libplist would build it. False when over the bounds or not a shape
// libplist would accept (bad trailer, reference out of range, a cycle).
bool binaryShapeWithinLimits(std::string_view b) {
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
    return stack.size() <= kMaxDepth;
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
    if (d + 1 > kMaxDepth || n > kMaxNodes) return false;
    depth[f.obj] = d + 1;
    nodes[f.obj] = n;
    state[f.obj] = kDone;
    stack.pop_back();
  }
  return true;
}

// libplist 2.2 keeps every integer as 64 bits plus a hidden width: -1 and
// 2^64-1 read back the same. Only its writer tells them apart, so a value
// above INT64_MAX is told by the sign it is written with.
bool writtenNegative(plist_t node) {
  char* xml = nullptr;
  std::uint32_t len = 0;
  plist_to_xml(node, &xml, &len);
  if (!xml) return false;
  bool negative = std::string_view(xml, len).find("<integer>-") != std::string_view::npos;
  plist_to_xml_free(xml);
  return negative;
}

// The reverse: a node that holds an unsigned value above INT64_MAX. Only the
// XML reader sets the width that makes the writer print it unsigned.
plist_t newBigUnsigned(std::uint64_t v) {
  std::string xml = "<plist><integer>" + std::to_string(v) + "</integer></plist>";
  plist_t node = nullptr;
  plist_from_xml(xml.data(), static_cast<std::uint32_t>(xml.size()), &node);
  return node;
}

// Depth is bounded by the checks above, so plain recursion is safe here.
bool toValue(plist_t node, Value& out) {
  switch (plist_get_node_type(node)) {
    case PLIST_DICT: {
      out = Value::object();
      plist_dict_iter it = nullptr;
      plist_dict_new_iter(node, &it);
      if (!it) return false;
      bool ok = true;
      for (;;) {
        char* key = nullptr;
        plist_t item = nullptr;
        plist_dict_next_item(node, it, &key, &item);
        if (!item) {
          std::free(key);
          break;
        }
        Value v;
        ok = key && toValue(item, v);
        if (ok) out[std::string(key)] = std::move(v);
        std::free(key);
        if (!ok) break;
      }
      std::free(it);
      return ok;
    }
    case PLIST_ARRAY: {
      out = Value::array();
      const std::uint32_t n = plist_array_get_size(node);
      for (std::uint32_t k = 0; k < n; ++k) {
        Value v;
        if (!toValue(plist_array_get_item(node, k), v)) return false;
        out.push_back(std::move(v));
      }
      return true;
    }
    case PLIST_STRING: {
      std::uint64_t len = 0;
      const char* s = plist_get_string_ptr(node, &len);
      out = s ? std::string(s, len) : std::string();
      return true;
    }
    case PLIST_BOOLEAN: {
      std::uint8_t b = 0;
      plist_get_bool_val(node, &b);
      out = b != 0;
      return true;
    }
    case PLIST_UINT: {
      std::uint64_t v = 0;
      plist_get_uint_val(node, &v);
      if (v <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) || writtenNegative(node))
        out = static_cast<std::int64_t>(v);
      else
        out = v;
      return true;
    }
    case PLIST_UID: {
      std::uint64_t v = 0;
      plist_get_uid_val(node, &v);
      out = v;
      return true;
    }
    case PLIST_REAL: {
      double d = 0;
      plist_get_real_val(node, &d);
      out = d;
      return true;
    }
    case PLIST_DATA: {
      std::uint64_t len = 0;
      const char* p = plist_get_data_ptr(node, &len);
      const auto* u = reinterpret_cast<const std::uint8_t*>(p);
      out = Value::binary(p ? Bytes::container_type(u, u + len) : Bytes::container_type());
      return true;
    }
    case PLIST_DATE: {
      std::int32_t sec = 0, usec = 0;
      plist_get_date_val(node, &sec, &usec);
      out = static_cast<double>(sec) + static_cast<double>(usec) / 1e6;
      return true;
    }
    default:
      return false;
  }
}

bool hasNul(const std::string& s) { return s.find('\0') != std::string::npos; }

// A libplist node for the value; null when a property list cannot hold it.
PlistPtr fromValue(const Value& v, std::size_t depth) {
  if (depth > kMaxDepth) return nullptr;
  switch (v.type()) {
    case Value::value_t::object: {
      PlistPtr dict(plist_new_dict());
      for (const auto& [key, item] : v.items()) {
        if (hasNul(key)) return nullptr;
        PlistPtr child = fromValue(item, depth + 1);
        if (!child) return nullptr;
        plist_dict_set_item(dict.get(), key.c_str(), child.release());
      }
      return dict;
    }
    case Value::value_t::array: {
      PlistPtr array(plist_new_array());
      for (const auto& item : v) {
        PlistPtr child = fromValue(item, depth + 1);
        if (!child) return nullptr;
        plist_array_append_item(array.get(), child.release());
      }
      return array;
    }
    case Value::value_t::string: {
      const auto& s = v.get_ref<const std::string&>();
      if (hasNul(s)) return nullptr;  // the text would be cut at the NUL
      return PlistPtr(plist_new_string(s.c_str()));
    }
    case Value::value_t::boolean:
      return PlistPtr(plist_new_bool(v.get<bool>() ? 1 : 0));
    case Value::value_t::number_integer:
      return PlistPtr(plist_new_uint(static_cast<std::uint64_t>(v.get<std::int64_t>())));
    case Value::value_t::number_unsigned: {
      auto u = v.get<std::uint64_t>();
      if (u <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
        return PlistPtr(plist_new_uint(u));
      return PlistPtr(newBigUnsigned(u));
    }
    case Value::value_t::number_float:
      return PlistPtr(plist_new_real(v.get<double>()));
    case Value::value_t::binary: {
      const auto& bytes = v.get_binary();
      return PlistPtr(plist_new_data(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    }
    case Value::value_t::null:
    case Value::value_t::discarded:
    default:
      return nullptr;
  }
}

}  // namespace

std::optional<Value> plistParse(std::string_view bytes) {
  if (bytes.empty() || bytes.size() > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
  const auto len = static_cast<std::uint32_t>(bytes.size());
  plist_t root = nullptr;
  if (startsWith(bytes, 0, "bplist00")) {
    if (!binaryShapeWithinLimits(bytes)) return std::nullopt;
    plist_from_bin(bytes.data(), len, &root);
  } else {
    // XML never holds a NUL, and libplist would keep one inside a text.
    if (bytes.find('\0') != std::string_view::npos || !xmlNestingWithinLimit(bytes)) return std::nullopt;
    plist_from_xml(bytes.data(), len, &root);
  }
  PlistPtr owner(root);
  if (!root) return std::nullopt;
  Value out;
  if (!toValue(root, out)) return std::nullopt;
  return out;
}

std::optional<std::string> plistToXml(const Value& value) {
  PlistPtr root = fromValue(value, 0);
  if (!root) return std::nullopt;
  char* xml = nullptr;
  std::uint32_t len = 0;
  plist_to_xml(root.get(), &xml, &len);
  if (!xml) return std::nullopt;
  std::string out(xml, len);
  plist_to_xml_free(xml);
  return out;
}

}  // namespace qvb::fnd
