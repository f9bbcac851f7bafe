/*
 * Responses sit in one map under the text keyFor makes of an address, so storing, reading and
 * removing meet on the same entry for all spellings that share a key. One mutex guards entries and
 * observers alike. A change is made under the lock, the lock is let go, and changed() then takes
 * it again to copy the observers before calling them.
 */
#include "foundation/UrlCache.h"

#include "foundation/Text.h"
#include "foundation/Url.h"

namespace qvb::fnd {

// As a web engine writes an address it requests: scheme and host in lower
// case, no default port, no fragment.
std::string UrlCache::keyFor(const std::string& url) {
  auto parsed = Url::parse(url);
  if (!parsed) return url;
  std::string key = parsed->absoluteString();
  if (!parsed->isOpaque()) {
    key = parsed->scheme() + "://";
    if (!parsed->user().empty()) key += parsed->user() + "@";
    key += asciiLowercase(parsed->host());
    auto port = parsed->port();
    bool defaultPort = port && ((*port == 80 && parsed->scheme() == "http") ||
                                (*port == 443 && parsed->scheme() == "https"));
    if (port && !defaultPort) key += ":" + std::to_string(*port);
    key += parsed->path().empty() ? "/" : parsed->path();
    if (!parsed->query().empty()) key += "?" + parsed->query();
  }
  // The key built above has no fragment part; this cut is for an opaque URL, whose key is still
  // its whole text.
  if (auto hash = key.find('#'); hash != std::string::npos) key.resize(hash);
  return key;
}

void UrlCache::storeCachedResponse(const std::string& url, CachedUrlResponse response) {
  {
    // The block ends the lock before changed(), which locks the same non-recursive mutex and would
    // otherwise deadlock.
    std::lock_guard lock(mutex_);
    entries_[keyFor(url)] = std::move(response);
  }
  changed();
}

std::optional<CachedUrlResponse> UrlCache::cachedResponseForUrl(const std::string& url) const {
  std::lock_guard lock(mutex_);
  auto it = entries_.find(keyFor(url));
  if (it == entries_.end()) return std::nullopt;
  return it->second;
}

void UrlCache::removeCachedResponseForUrl(const std::string& url) {
  {
    std::lock_guard lock(mutex_);
    if (entries_.erase(keyFor(url)) == 0) return;
  }
  changed();
}

void UrlCache::removeAllCachedResponses() {
  {
    std::lock_guard lock(mutex_);
    if (entries_.empty()) return;
    entries_.clear();
  }
  changed();
}

std::vector<std::string> UrlCache::urls() const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> out;
  out.reserve(entries_.size());
  for (const auto& [url, response] : entries_) out.push_back(url);
  return out;
}

int UrlCache::addObserver(std::function<void()> observer) {
  std::lock_guard lock(mutex_);
  int id = nextObserver_++;
  observers_[id] = std::move(observer);
  return id;
}

void UrlCache::removeObserver(int id) {
  std::lock_guard lock(mutex_);
  observers_.erase(id);
}

void UrlCache::changed() {
  // Calling copies without the lock lets an observer read or change the cache. An observer removed
  // on another thread after the copy can still be called once more.
  std::vector<std::function<void()>> observers;
  {
    std::lock_guard lock(mutex_);
    for (const auto& [id, observer] : observers_) observers.push_back(observer);
  }
  for (const auto& observer : observers) observer();
}

}  // namespace qvb::fnd
