#include "web/ResourceRoutes.h"

#include <algorithm>
#include <cctype>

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

std::string addressKey(std::string_view url) {
  url = url.substr(0, url.find('#'));
  // "scheme:" as the generic syntax has it.
  std::size_t at = 0;
  if (!url.empty() && std::isalpha(static_cast<unsigned char>(url[0]))) {
    std::size_t end = 1;
    while (end < url.size() && (std::isalnum(static_cast<unsigned char>(url[end])) || url[end] == '+' ||
                                url[end] == '-' || url[end] == '.'))
      ++end;
    if (end < url.size() && url[end] == ':') at = end + 1;
  }
  const bool authority = url.substr(at, 2) == "//";
  if (authority) at = std::min(url.find_first_of("/?", at + 2), url.size());
  const std::size_t question = std::min(url.find('?', at), url.size());
  std::string key(url.substr(at, question - at));
  if (key.empty() && authority) key.push_back('/');
  if (question + 1 < url.size()) key += url.substr(question);
  return key;
}

bool ResourceRoutes::takes(std::string_view scheme, std::string_view key,
                           std::string_view urlWithoutFragment) const {
  if (std::find(cachedUrls.begin(), cachedUrls.end(), urlWithoutFragment) != cachedUrls.end()) return true;
  return std::any_of(routes.begin(), routes.end(), [&](const ResourceRoute& r) {
    return r.scheme == scheme && likeMatches(r.keyPattern, key);
  });
}

}  // namespace qvb::web
