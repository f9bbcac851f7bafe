#pragma once
// Addresses that carry their bytes: "data:".

#include <optional>
#include <string>
#include <string_view>

namespace qvb::fnd {

// The bytes a "data:" address carries (scheme in any case): base64 when its
// media part ends with ";base64", else percent escapes read as UTF-8 text.
// nullopt for another address, one without ",", or a payload that does not
// decode. Any thread.
std::optional<std::string> dataUrlBytes(std::string_view url);

}  // namespace qvb::fnd
