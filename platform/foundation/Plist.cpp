/*
 * Converts between Value trees and libplist node trees, recursively in both directions. plistParse
 * picks the format by the first eight bytes and has the matching guard measure the input before
 * libplist sees it; toValue then copies the nodes out and the libplist tree is freed. plistToXml
 * goes the other way: fromValue builds a tree, libplist prints it and the text is copied into a
 * string. In both directions a single item that cannot be converted makes the whole result
 * nullopt.
 */
#include "foundation/Plist.h"

#include <plist/plist.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>

#include "foundation/PlistGuards.h"

namespace qvb::fnd {

namespace {

struct PlistFree {
  void operator()(plist_t p) const { plist_free(p); }
};
using PlistPtr = std::unique_ptr<void, PlistFree>;

// libplist 2.2 keeps every integer as 64 bits plus a hidden width: -1 and
// 2^64-1 read back the same. Only its writer tells them apart, so a value
// above INT64_MAX is told by the sign it is written with.
bool writtenNegative(plist_t node) {
  char* xml = nullptr;
  std::uint32_t len = 0;
  plist_to_xml(node, &xml, &len);
  if (!xml) return false;
  // The node is a lone integer, so the tag found here is its own.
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

// Depth is bounded by the guards, so plain recursion is safe here.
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
        // libplist hands out each key as an allocated copy. It is freed before the check of ok, so
        // a failed item leaks neither the key nor, after the break, the iterator.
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
      // Values up to INT64_MAX skip the costly trip through the writer. Above that the bits are
      // ambiguous: all 64 bits set becomes the signed -1 when written as "-1", and stays unsigned
      // when written as 18446744073709551615.
      if (v <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) || writtenNegative(node))
        out = static_cast<std::int64_t>(v);
      else
        out = v;
      return true;
    }
    case PLIST_UID: {
      std::uint64_t v = 0;
      plist_get_uid_val(node, &v);
      // A UID becomes a plain unsigned number, so a Value written back by plistToXml holds an
      // integer there and no longer a UID.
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
      // The microseconds become the fraction: 10 s and 500000 us give 10.5.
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
  // Depth counts from 0 at the root: a value inside 512 nested containers passes, one level deeper
  // is refused. The bound protects this recursion and also libplist's own when it writes and frees
  // the tree.
  if (depth > kPlistMaxDepth) return nullptr;
  switch (v.type()) {
    case Value::value_t::object: {
      PlistPtr dict(plist_new_dict());
      for (const auto& [key, item] : v.items()) {
        // Keys go to libplist as C strings, so a NUL would cut them short and could make two
        // different keys one.
        if (hasNul(key)) return nullptr;
        PlistPtr child = fromValue(item, depth + 1);
        if (!child) return nullptr;
        // The dictionary owns the child from here on. Until then the PlistPtr does, so an early
        // return frees both the child and the half-built dictionary.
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
      // The cast keeps the bits: -1 is stored as 2^64-1, and the writer prints a node made this
      // way as signed, so -1 comes out again.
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
  // libplist takes a 32-bit length. A larger input would be cut by the cast below and parsed as a
  // mere prefix.
  if (bytes.empty() || bytes.size() > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
  const auto len = static_cast<std::uint32_t>(bytes.size());
  plist_t root = nullptr;
  if (bytes.substr(0, 8) == "bplist00") {
    if (!binaryPlistWithinLimits(bytes)) return std::nullopt;
    plist_from_bin(bytes.data(), len, &root);
  } else {
    // XML never holds a NUL, and libplist would keep one inside a text.
    if (bytes.find('\0') != std::string_view::npos || !xmlPlistWithinLimits(bytes)) return std::nullopt;
    plist_from_xml(bytes.data(), len, &root);
  }
  // Takes ownership before anything can return, so the tree is also freed when toValue fails; a
  // null root is simply not deleted.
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
