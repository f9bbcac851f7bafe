/*
 * Checks reading and writing of property lists by passing values through XML text, through
 * binaries that libplist makes and through binaries assembled byte by byte. The hand-made ones
 * reach what libplist's own writer would not produce: broken references, keys with a NUL and
 * graphs of shared arrays. One sample value with awkward keys, numbers and bytes goes through both
 * the XML and the binary round trip. Refusal is an empty result in both directions, so the tests
 * for bad input compare with nullopt.
 */
#include <gtest/gtest.h>
#include <plist/plist.h>

#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>

#include "foundation/Plist.h"

namespace fnd = qvb::fnd;
using fnd::Value;
using namespace std::string_literals;

namespace {

Value bytesValue(std::string_view s) { return Value::binary(fnd::Bytes::container_type(s.begin(), s.end())); }

// A binary plist made by libplist itself, as another program would write it.
std::string toBinary(plist_t root) {
  // Takes over `root` and frees it with its children, so callers must not use the node afterwards.
  char* bin = nullptr;
  std::uint32_t len = 0;
  plist_to_bin(root, &bin, &len);
  // A binary plist holds NUL bytes, so the copy goes by length, and it must be made before
  // libplist's buffer is freed.
  std::string out(bin, len);
  plist_to_bin_free(bin);
  plist_free(root);
  return out;
}

// Appends the low `size` bytes of `v`, highest first: putBE(out, 0x0102, 4) adds 00 00 01 02.
// Higher bits are dropped.
void putBE(std::string& out, std::uint64_t v, int size) {
  for (int k = size - 1; k >= 0; --k) out += static_cast<char>((v >> (8 * k)) & 0xFF);
}

// A hand-made binary plist: the encoded objects, 4-byte offsets and
// references, the first object the root.
std::string assemble(const std::vector<std::string>& objects) {
  std::string out = "bplist00";
  std::vector<std::uint64_t> offsets;
  for (const auto& o : objects) {
    // The offset is taken before the object is appended and counts from the start of the file, so
    // the first object is at 8, just after the header.
    offsets.push_back(out.size());
    out += o;
  }
  std::uint64_t table = out.size();
  for (std::uint64_t o : offsets) putBE(out, o, 4);
  // The trailer is 32 bytes: six of padding, the offset size, the reference size, then three
  // 8-byte numbers for the object count, the root's index and the start of the offset table.
  out += std::string(6, '\0');
  out += '\x04';
  out += '\x04';
  putBE(out, objects.size(), 8);
  putBE(out, 0, 8);
  putBE(out, table, 8);
  return out;
}

// `count` arrays, each holding `refs` references to the next: a chain as
// deep as `count`, or with refs = 2 a graph that expands to 2^count nodes.
std::string chainOfArrays(std::uint32_t count, int refs) {
  std::vector<std::string> objects;
  for (std::uint32_t i = 0; i < count; ++i) {
    bool last = i + 1 == count;
    // The high four bits mark an array and the low four hold its length, so `refs` must stay below
    // 15, which announces a separate length. chainOfArrays(3, 1) gives A1 with reference 1, A1
    // with reference 2, and an empty A0.
    std::string o(1, static_cast<char>(0xA0 | (last ? 0 : refs)));
    if (!last)
      for (int r = 0; r < refs; ++r) putBE(o, i + 1, 4);
    objects.push_back(o);
  }
  return assemble(objects);
}

// A dictionary of one entry whose key is the UTF-16 text `key`.
std::string dictWithKey(std::u16string_view key) {
  // D1 is a dictionary of one entry; the key reference, object 1, comes before the value
  // reference, object 2.
  std::string dict = "\xD1";
  putBE(dict, 1, 4);
  putBE(dict, 2, 4);
  // The length counts UTF-16 units and shares the marker byte, so the key must be shorter than 15
  // units.
  std::string k(1, static_cast<char>(0x60 | key.size()));
  for (char16_t c : key) putBE(k, c, 2);
  return assemble({dict, k, "\x51x"});
}

const Value& sample() {
  static const Value v = {
      {"name", "Demo shop"},
      {"key with blanks", " text with blanks "},
      {"unicode", "caf\xc3\xa9 \xe4\xb8\xad\xe6\x96\x87 \xf0\x9f\x98\x80"},
      {"markup", "a < b && \"c\" > 'd' ]]>"},
      {"", "empty key"},
      {"yes", true},
      {"no", false},
      {"int", 42},
      {"negative", -7},
      {"min", std::numeric_limits<std::int64_t>::min()},
      {"max unsigned", std::numeric_limits<std::uint64_t>::max()},
      {"real", 0.1},
      {"data", bytesValue(std::string("\x00\x01\xff payload", 11))},
      {"empty data", bytesValue("")},
      {"nested", {{"list", {1, "two", {{"three", Value::array()}}, Value::object()}}}},
  };
  return v;
}

}  // namespace

TEST(Plist, XmlRoundTripKeepsEveryKind) {
  auto xml = fnd::plistToXml(sample());
  ASSERT_TRUE(xml);
  EXPECT_NE(xml->find("<key>key with blanks</key>"), std::string::npos);
  auto back = fnd::plistParse(*xml);
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, sample());
  // -1 and 2^64-1 share their bits inside libplist; the kinds must survive.
  EXPECT_TRUE((*back)["max unsigned"].is_number_unsigned());
  EXPECT_EQ((*back)["negative"].get<std::int64_t>(), -7);
  EXPECT_TRUE((*back)["data"].is_binary());
}

TEST(Plist, ReadsBinaryWithDatesDataAndUids) {
  // Each item set or appended below belongs to its container from then on, so the single free of
  // the root in toBinary releases the whole tree.
  plist_t root = plist_new_dict();
  plist_dict_set_item(root, "key with blanks", plist_new_string("caf\xc3\xa9 \xe4\xb8\xad"));
  // Seconds and microseconds since 2001: one day and a half second, read back as 86400.5.
  plist_dict_set_item(root, "when", plist_new_date(86400, 500000));
  plist_dict_set_item(root, "blob", plist_new_data("\x00z\xff", 3));
  plist_dict_set_item(root, "uid", plist_new_uid(9));
  // Goes in as the bit pattern of 2^64-3 and must come back as -3.
  plist_dict_set_item(root, "negative", plist_new_uint(static_cast<std::uint64_t>(-3)));
  plist_dict_set_item(root, "real", plist_new_real(2.5));
  plist_dict_set_item(root, "on", plist_new_bool(1));
  plist_t list = plist_new_array();
  plist_array_append_item(list, plist_new_string("x"));
  plist_t inner = plist_new_dict();
  plist_dict_set_item(inner, "deep", plist_new_uint(1));
  plist_array_append_item(list, inner);
  plist_dict_set_item(root, "list", list);

  auto v = fnd::plistParse(toBinary(root));
  ASSERT_TRUE(v);
  const Value expected = {
      {"key with blanks", "caf\xc3\xa9 \xe4\xb8\xad"},
      {"when", 86400.5},
      {"blob", bytesValue(std::string("\x00z\xff", 3))},
      {"uid", 9},
      {"negative", -3},
      {"real", 2.5},
      {"on", true},
      {"list", {"x", {{"deep", 1}}}},
  };
  EXPECT_EQ(*v, expected);

  // And what we write as XML reads back the same through binary.
  plist_t fromXml = nullptr;
  // If writing fails, the empty text leaves `fromXml` null and the assertion below ends the test.
  const std::string xml = fnd::plistToXml(sample()).value_or("");
  plist_from_xml(xml.data(), static_cast<std::uint32_t>(xml.size()), &fromXml);
  ASSERT_NE(fromXml, nullptr);
  EXPECT_EQ(fnd::plistParse(toBinary(fromXml)), sample());
  // A plist from a writer that is not libplist.
  EXPECT_EQ(fnd::plistParse(dictWithKey(u"a b\u00e9")), Value({{"a b\xc3\xa9", "x"}}));
}

TEST(Plist, XmlDateIsSecondsSince2001) {
  auto v = fnd::plistParse(
      "<plist version=\"1.0\"><dict><key>d</key><date>2001-01-02T00:00:10Z</date></dict></plist>");
  ASSERT_TRUE(v);
  // One day is 86400 seconds, and ten more make 86410.
  EXPECT_DOUBLE_EQ((*v)["d"].get<double>(), 86410.0);
}

TEST(Plist, ArrayAndScalarRootsParseForTheCallerToJudge) {
  EXPECT_EQ(fnd::plistParse("<plist><array><string>a</string><integer>1</integer></array></plist>"),
            Value::array({"a", 1}));
  EXPECT_EQ(fnd::plistParse("<plist><string>only</string></plist>"), Value("only"));
}

TEST(Plist, MalformedInputIsRefused) {
  const std::string binary = toBinary(plist_new_string("hello"));
  // The shortened binaries spoil the trailer, which is found from the end: one is a byte off, and
  // 20 bytes cannot hold its 32. In the edited chain, bytes 0 to 7 are the header and 8 is the
  // array marker, so replacing 9 to 12 turns the first reference into 0xFFFFFFFF with only three
  // objects present.
  const std::string cases[] = {
      "",
      "plain text, not a property list",
      "{\"json\": true}",
      "<plist><dict><key>a</key><string>x",                // truncated
      "<?xml version=\"1.0\"?><plist><dict><key>a</key>",  // truncated
      "<plist><dict><string>value without key</string></dict></plist>",
      "<plist></plist>",
      "<plist><string>&bogus;</string></plist>",
      "bplist00",
      binary.substr(0, binary.size() - 1),
      binary.substr(0, 20),
      chainOfArrays(3, 1).replace(9, 4, "\xff\xff\xff\xff"),             // reference out of range
      "<plist><dict><key>a\0b</key><string>x</string></dict></plist>"s,  // NUL in XML
      dictWithKey(u"a\0b"s),                                             // libplist would abort on this key
  };
  for (const auto& text : cases)
    EXPECT_EQ(fnd::plistParse(text), std::nullopt) << testing::PrintToString(text);
}

// libplist recurses once per level and copies shared objects: these inputs
// would overflow the stack or exhaust memory without the bounds.
TEST(Plist, HostileNestingIsRefusedWithoutCrashing) {
  std::string deepXml = "<plist>";
  for (int i = 0; i < 200000; ++i) deepXml += "<array>";
  EXPECT_EQ(fnd::plistParse(deepXml), std::nullopt);
  for (int i = 0; i < 200000; ++i) deepXml += "</array>";
  // Now the text is well formed, so only its depth can be the reason for refusal; the unclosed
  // text above was truncated as well.
  EXPECT_EQ(fnd::plistParse(deepXml + "</plist>"), std::nullopt);

  EXPECT_EQ(fnd::plistParse(chainOfArrays(200000, 1)), std::nullopt);
  // Only 864 bytes long, and less deep than the chain of 100 accepted below, so a limit on depth
  // or on input size would not catch it. The expanded nodes have to be counted.
  EXPECT_EQ(fnd::plistParse(chainOfArrays(64, 2)), std::nullopt);  // 2^64 nodes once expanded

  // Ordinary depths still read.
  std::string fine = "<plist>";
  for (int i = 0; i < 100; ++i) fine += "<array>";
  for (int i = 0; i < 100; ++i) fine += "</array>";
  EXPECT_TRUE(fnd::plistParse(fine + "</plist>"));
  EXPECT_TRUE(fnd::plistParse(chainOfArrays(100, 1)));
  // Shared arrays are not refused as such: this expands to 2^12 - 1 = 4095 arrays.
  EXPECT_TRUE(fnd::plistParse(chainOfArrays(12, 2)));
}

TEST(Plist, WritingRefusesWhatAPropertyListCannotHold) {
  // One null at any of these depths refuses the whole value; the entry is not silently dropped.
  // The explicit string lengths keep the text after the NUL.
  const Value cases[] = {
      Value(),
      Value::object({{"a", nullptr}}),
      Value::array({1, Value()}),
      Value::object({{"nested", {{"deeper", Value::array({nullptr})}}}}),
      Value(std::string("cut\0here", 8)),
      Value::object({{std::string("k\0ey", 4), 1}}),
      Value(Value::value_t::discarded),
  };
  for (const auto& v : cases) EXPECT_EQ(fnd::plistToXml(v), std::nullopt) << v.dump();
}
