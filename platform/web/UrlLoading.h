#pragma once
// The URL loading of one web view factory, shared by all its web views: the
// schemes registered for custom protocols, the protocol classes, the URL
// cache, and how a subresource request is answered from them.
//
// A subresource request goes, in this order:
//   1. not a GET, or outside routes() (the engine's web process decides by
//      them): left to the network, untouched;
//   2. a registered class that canInitWithRequest (last registered first):
//      its canonicalRequestForRequest, then an instance of it that loads;
//   3. an address the URL cache holds: its response;
//   4. else the network.
// A main-frame navigation is never taken. Main thread only.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "foundation/UrlCache.h"
#include "web/ResourceRoutes.h"
#include "web/UrlProtocol.h"
#include "web/WebTypes.h"

namespace qvb::web {

// How one request was answered (step 2, 3 or 4 above).
struct ResourceLoad {
  enum class Source { Protocol, Cache, Network };
  Source source = Source::Network;
  // Protocol: the class that took it, the request it loads (canonical) and
  // the started instance, which the caller keeps until it has finished.
  std::string protocolClass;
  Request request;
  std::shared_ptr<UrlProtocol> protocol;
  // Cache: the response held for the address.
  std::optional<fnd::CachedUrlResponse> cached;
};

class UrlLoading {
 public:
  UrlLoading();
  ~UrlLoading();
  UrlLoading(const UrlLoading&) = delete;
  UrlLoading& operator=(const UrlLoading&) = delete;

  UrlProtocolRegistry& urlProtocols() { return registry_; }
  const UrlProtocolRegistry& urlProtocols() const { return registry_; }

  // Schemes ("http", "https", "myapp") whose requests the classes may take;
  // compared in lower case. Registering twice is registering once.
  void registerScheme(const std::string& scheme);
  void unregisterScheme(const std::string& scheme);
  bool isSchemeRegistered(const std::string& scheme) const;
  const std::set<std::string>& registeredSchemes() const { return schemes_; }

  // The shared URL cache; one of the factory's own unless one is set.
  fnd::UrlCache& urlCache() { return *cache_; }
  std::shared_ptr<fnd::UrlCache> sharedUrlCache() const { return cache_; }
  void setUrlCache(std::shared_ptr<fnd::UrlCache> cache);

  // What the web processes decide by, now.
  ResourceRoutes routes() const;
  // Whether a subresource request is taken from the engine (step 1).
  bool takes(const Request& request) const;
  // Steps 2 to 4 for a request that was taken; a protocol found is started
  // with `client` before this returns.
  ResourceLoad startLoad(const Request& request, const std::weak_ptr<UrlProtocolClient>& client) const;

  // Called after the schemes, the classes or their routes, or the cache's
  // addresses changed, on the thread of the change: the main thread, or
  // for the cache whichever thread stored or removed (a listener that
  // touches the engine posts to the main thread first).
  int addChangeListener(std::function<void()> listener);
  void removeChangeListener(int id);

 private:
  void changed();
  void watchCache();

  UrlProtocolRegistry registry_;
  std::set<std::string> schemes_;
  std::shared_ptr<fnd::UrlCache> cache_;
  int cacheObserver_ = 0;
  int registryListener_ = 0;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  std::map<int, std::function<void()>> listeners_;
  int nextListener_ = 1;
};

}  // namespace qvb::web
