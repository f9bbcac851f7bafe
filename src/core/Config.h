#pragma once
// The configuration read by the shared reading rules. Every file of the
// system reads its keys through these.

#include <string>
#include <string_view>

#include "core/GetPlist.h"
#include "foundation/Value.h"

namespace qvb {

// The value of a key, or null when it is missing or null.
inline const fnd::Value* config(std::string_view key) { return GetPlist::getObjectFormKey(key); }
// A switch: off when missing.
inline bool configOn(std::string_view key) { return fnd::boolValue(config(key)); }
inline long long configInt(std::string_view key) { return fnd::integerValue(config(key)); }
inline double configFloat(std::string_view key) { return fnd::floatValue(config(key)); }
// A text by the text rule; "" when missing.
inline std::string configText(std::string_view key) { return fnd::textOrEmpty(config(key)); }

}  // namespace qvb
