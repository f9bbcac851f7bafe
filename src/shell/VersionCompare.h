#pragma once
// Ordering of version texts such as "1.2.9" and "1.10".

#include <string_view>

namespace qvb {

// Compares dot-separated numbers left to right, a missing part counting as
// 0 (so "1.0" equals "1"); each part is read by the integer rule. Negative
// when `a` is older than `b`, 0 when equal, positive when newer.
int compareDottedVersions(std::string_view a, std::string_view b);

}  // namespace qvb
