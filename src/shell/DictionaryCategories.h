#pragma once
// Safe reads from dictionaries parsed from JSON replies and property lists.

#include <optional>
#include <string>
#include <string_view>

#include "foundation/Value.h"

namespace qvb {

// The value classes a caller can ask for. Number takes booleans too, as a
// JSON true is a number on the phone; Boolean takes only booleans.
enum class ValueClass { Text, Number, Boolean, Array, Dictionary, Data };

// A copy with every top-level null replaced by ""; nested values stay as they
// are. A value that is not a dictionary comes back unchanged.
fnd::Value deleteNull(const fnd::Value& dict);

// The value of `key` when it is a non-empty text, else "".
std::string stringForKey_qvb(const fnd::Value& dict, std::string_view key);

// The value of `key` when it is of `valueClass`; nullopt when no class is
// given, the key is missing, or the value is of another class (a null is of
// none). Asked for an array, a value of any other class, a null included,
// comes back as a one-element array holding it.
std::optional<fnd::Value> objectForKey_qvb(const fnd::Value& dict, std::string_view key,
                                           std::optional<ValueClass> valueClass);

}  // namespace qvb
