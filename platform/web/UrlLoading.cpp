/*
 * Answers which subresource requests the app takes and who serves each one. Changes to the
 * schemes, the protocol classes or the cache all end in changed(), whose listeners can then read a
 * fresh routes(). For a request, takes() tests those routes, and startLoad() asks the classes in
 * registry order, then the cache, and otherwise leaves the source as Network.
 */
#include "web/UrlLoading.h"

#include "foundation/AddressRules.h"
#include "foundation/Log.h"
#include "foundation/Text.h"
#include "foundation/Url.h"

namespace qvb::web {

UrlLoading::UrlLoading() : cache_(std::make_shared<fnd::UrlCache>()) {
  registryListener_ = registry_.addChangeListener([this] { changed(); });
  watchCache();
}

UrlLoading::~UrlLoading() {
  *alive_ = false;
  cache_->removeObserver(cacheObserver_);
}

void UrlLoading::watchCache() {
  std::weak_ptr<bool> alive = alive_;
  cacheObserver_ = cache_->addObserver([this, alive] {
    if (!alive.expired()) changed();
  });
}

void UrlLoading::setUrlCache(std::shared_ptr<fnd::UrlCache> cache) {
  if (!cache || cache == cache_) return;
  // cacheObserver_ is an id given by the old cache, so it is used here before watchCache()
  // overwrites it with the new cache's id.
  cache_->removeObserver(cacheObserver_);
  cache_ = std::move(cache);
  watchCache();
  changed();
}

void UrlLoading::registerScheme(const std::string& scheme) {
  // insert().second is false for a scheme already in the set, so "HTTP" after "http" notifies
  // nobody.
  if (schemes_.insert(fnd::asciiLowercase(scheme)).second) changed();
}

void UrlLoading::unregisterScheme(const std::string& scheme) {
  if (schemes_.erase(fnd::asciiLowercase(scheme)) > 0) changed();
}

bool UrlLoading::isSchemeRegistered(const std::string& scheme) const {
  return schemes_.count(fnd::asciiLowercase(scheme)) > 0;
}

ResourceRoutes UrlLoading::routes() const {
  ResourceRoutes out;
  for (const auto& c : registry_.classes()) {
    if (!c.routes) continue;
    for (auto route : c.routes()) {
      // ResourceRoutes::takes compares schemes exactly, so a route written "HTTPS" must become
      // "https" both for the lookup here and for later matching.
      route.scheme = fnd::asciiLowercase(route.scheme);
      if (schemes_.count(route.scheme)) out.routes.push_back(std::move(route));
    }
  }
  out.cachedUrls = cache_->urls();
  return out;
}

bool UrlLoading::takes(const Request& request) const {
  if (request.method != "GET") return false;
  auto url = fnd::Url::parse(request.url);
  if (!url) return false;
  return routes().takes(url->scheme(), addressKey(url->absoluteString()), fnd::UrlCache::keyFor(request.url));
}

ResourceLoad UrlLoading::startLoad(const Request& request,
                                   const std::weak_ptr<UrlProtocolClient>& client) const {
  ResourceLoad load;
  // Copied: a class's canInitWithRequest may register or unregister classes.
  auto classes = registry_.classes();
  for (const auto& c : classes) {
    if (!c.canInitWithRequest || !c.make || !c.canInitWithRequest(request)) continue;
    load.source = ResourceLoad::Source::Protocol;
    load.protocolClass = c.name;
    load.request = c.canonicalRequestForRequest ? c.canonicalRequestForRequest(request) : request;
    load.protocol = c.make(load.request, client);
    if (!load.protocol) {
      fnd::log("web: the URL protocol " + c.name + " made nothing for " + fnd::addressForLog(request.url));
      // Clears the source, class name and rewritten request of the failed attempt, so the next
      // class, the cache or the network starts from a blank result.
      load = ResourceLoad{};
      continue;
    }
    // Runs before the caller holds the load, so a protocol that reports at once reaches the client
    // before startLoad() returns.
    load.protocol->startLoading();
    return load;
  }
  load.request = request;
  // Looks up the address as requested; no class's canonical form applies here.
  if (auto cached = cache_->cachedResponseForUrl(request.url)) {
    load.source = ResourceLoad::Source::Cache;
    load.cached = std::move(cached);
  }
  return load;
}

int UrlLoading::addChangeListener(std::function<void()> listener) {
  int id = nextListener_++;
  listeners_[id] = std::move(listener);
  return id;
}

void UrlLoading::removeChangeListener(int id) { listeners_.erase(id); }

void UrlLoading::changed() {
  // Iterates a copy, so a listener may add or remove listeners; one removed during the round is
  // still called in it.
  auto listeners = listeners_;
  for (auto& [id, listener] : listeners) listener();
}

}  // namespace qvb::web
