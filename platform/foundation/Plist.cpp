#include "foundation/Plist.h"

// Filled in with libplist.
namespace qvb::fnd {
std::optional<Value> plistParse(std::string_view) { return std::nullopt; }
std::optional<std::string> plistToXml(const Value&) { return std::nullopt; }
}  // namespace qvb::fnd
