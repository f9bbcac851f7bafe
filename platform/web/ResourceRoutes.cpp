#include "web/ResourceRoutes.h"

#include <algorithm>

namespace qvb::web {

// The greedy wildcard walk: on a mismatch, go back to the last "*" and let it
// take one more character. Each "*" replaces the one before it, so the text
// is walked at most once per "*" position pair; no exponential case.
bool likeMatches(std::string_view pattern, std::string_view text) {
  std::size_t p = 0, t = 0;
  std::size_t star = std::string_view::npos, resume = 0;
  while (t < text.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || (pattern[p] != '*' && pattern[p] == text[t]))) {
      ++p;
      ++t;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = t;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      t = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

bool ResourceRoutes::takes(std::string_view scheme, std::string_view key,
                           std::string_view urlWithoutFragment) const {
  if (std::find(cachedUrls.begin(), cachedUrls.end(), urlWithoutFragment) != cachedUrls.end()) return true;
  return std::any_of(routes.begin(), routes.end(), [&](const ResourceRoute& r) {
    return r.scheme == scheme && likeMatches(r.keyPattern, key);
  });
}

}  // namespace qvb::web
