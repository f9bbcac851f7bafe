#pragma once
// Inputs libplist 2.2 crashes on instead of refusing, measured before it sees
// them. It parses, writes and frees containers recursively, so deep nesting
// overflows the stack; it expands every reference of a binary plist into its
// own copy, so a few shared references multiply into millions of nodes; and
// it asserts, so aborts, on a binary dictionary key holding a NUL.
//
// These go once the build requires a libplist that bounds nesting and
// expansion itself and refuses such keys; the hostile inputs of PlistTest
// then prove the library instead of these checks.

#include <cstddef>
#include <string_view>

namespace qvb::fnd {

// Deepest nesting of arrays and dictionaries read or written.
inline constexpr std::size_t kPlistMaxDepth = 512;

// False when XML property-list text nests <array> and <dict> deeper than
// kPlistMaxDepth (comments, CDATA and declarations skipped; errs on the side
// of counting).
bool xmlPlistWithinLimits(std::string_view xml);

// False when a binary property list ("bplist00") is deeper than
// kPlistMaxDepth, would expand to more than a million nodes, has a key that
// is not a NUL-free text, or is not a shape libplist accepts (bad trailer,
// reference out of range, a cycle).
bool binaryPlistWithinLimits(std::string_view bytes);

}  // namespace qvb::fnd
