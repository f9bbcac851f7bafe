/*
 * Splits both texts at their dots into integers and lets the first differing position decide, so
 * "1.10" comes after "1.9" because 10 is greater than 9.
 */
#include "shell/VersionCompare.h"

#include <algorithm>
#include <vector>

#include "foundation/Value.h"

namespace qvb {

namespace {

std::vector<long long> parts(std::string_view text) {
  std::vector<long long> out;
  std::size_t start = 0;
  while (true) {
    std::size_t dot = text.find('.', start);
    // After the last dot the length is npos, so substr takes the rest; an empty text still gives
    // one part.
    out.push_back(fnd::integerText(text.substr(start, dot == std::string_view::npos ? dot : dot - start)));
    if (dot == std::string_view::npos) return out;
    start = dot + 1;
  }
}

}  // namespace

int compareDottedVersions(std::string_view a, std::string_view b) {
  auto left = parts(a), right = parts(b);
  for (std::size_t i = 0; i < std::max(left.size(), right.size()); ++i) {
    long long l = i < left.size() ? left[i] : 0, r = i < right.size() ? right[i] : 0;
    if (l != r) return l < r ? -1 : 1;
  }
  return 0;
}

}  // namespace qvb
