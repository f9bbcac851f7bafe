#pragma once
// Property lists on libplist: XML and binary are read, XML is written.
// Dictionaries, arrays, texts, integers, reals and booleans map to the same
// kinds of Value; data maps to bytes; a date maps to its seconds since
// 2001-01-01 as a float.

#include <optional>
#include <string>
#include <string_view>

#include "foundation/Value.h"

namespace qvb::fnd {

// Parses XML or binary property-list bytes; nullopt when they are neither.
std::optional<Value> plistParse(std::string_view bytes);
// XML text of the value; nullopt when it holds something a property list
// cannot (null, for one).
std::optional<std::string> plistToXml(const Value& value);

}  // namespace qvb::fnd
