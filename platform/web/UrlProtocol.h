#pragma once
// URL protocols: app code that answers the web views' subresource requests
// itself, as the phone's URL loading system lets an app do. A protocol class
// says which requests it takes (canInitWithRequest), may rewrite one
// (canonicalRequestForRequest), and makes one instance per request, which
// loads it (startLoading) and reports to its client: a response, pieces of
// data, then finished or failed.
//
// Classes are registered with the factory's registry (WebViewFactory::
// urlProtocols()); they see the requests of the schemes registered with
// WebViewFactory::registerSchemeForCustomProtocol, of every web view of that
// factory. A main-frame navigation never reaches them.
//
// The engine decides in its web process, for every request and without
// asking the app, whether a request may be for a protocol; so each class
// also exports its routes (web/ResourceRoutes.h): the address-key patterns
// it may take. A request outside every class's routes stays with the engine
// untouched (its cookies, its body); one inside them reaches the app, which
// still asks canInitWithRequest and canonicalRequestForRequest before one
// class loads it. Routes are a superset: exporting a pattern promises
// nothing, but a request it leaves out is never seen. Only GET requests are
// ever taken. A class whose routes change calls routesDidChange().
//
// Threads: everything here runs on the main thread: the class operations,
// startLoading, stopLoading, and every call into the client (a protocol that
// works on another thread posts back first).

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "web/ResourceRoutes.h"
#include "web/WebTypes.h"

namespace qvb::web {

class UrlProtocol;

enum class UrlCacheStoragePolicy { Allowed, AllowedInMemoryOnly, NotAllowed };

// Where a protocol instance reports. Calls come in this order: at most one
// didReceiveResponse, any number of didLoadData, then one of didFinishLoading
// or didFailWithError; nothing after that.
class UrlProtocolClient {
 public:
  virtual ~UrlProtocolClient() = default;
  virtual void didReceiveResponse(UrlProtocol& protocol, const Response& response,
                                  UrlCacheStoragePolicy policy) = 0;
  virtual void didLoadData(UrlProtocol& protocol, const std::string& data) = 0;
  virtual void didFinishLoading(UrlProtocol& protocol) = 0;
  virtual void didFailWithError(UrlProtocol& protocol, const Error& error) = 0;
};

// One request's load. The loading system owns the instance from its making
// until it has finished or failed, or until stopLoading (it then drops it and
// hears nothing more from it).
class UrlProtocol {
 public:
  UrlProtocol(Request request, std::weak_ptr<UrlProtocolClient> client)
      : request_(std::move(request)), client_(std::move(client)) {}
  virtual ~UrlProtocol() = default;
  UrlProtocol(const UrlProtocol&) = delete;
  UrlProtocol& operator=(const UrlProtocol&) = delete;

  // The canonical request it was made for.
  const Request& request() const { return request_; }
  // Null once the loading system has let go (the page went away).
  std::shared_ptr<UrlProtocolClient> client() const { return client_.lock(); }

  // Called once, on the main thread, after the instance was made.
  virtual void startLoading() = 0;
  // The load is no longer wanted: stop and report nothing more.
  virtual void stopLoading() = 0;

 private:
  Request request_;
  std::weak_ptr<UrlProtocolClient> client_;
};

// A protocol class: what the phone's class methods and initialiser are.
struct UrlProtocolClass {
  std::string name;
  std::function<bool(const Request& request)> canInitWithRequest;
  // Empty: the request as it is.
  std::function<Request(const Request& request)> canonicalRequestForRequest;
  std::function<std::shared_ptr<UrlProtocol>(const Request& request, std::weak_ptr<UrlProtocolClient> client)>
      make;
  // The routes the engine may take for it (see the top of this file).
  std::function<std::vector<ResourceRoute>()> routes;

  // The class of a type P : UrlProtocol with the static members
  //   bool canInitWithRequest(const Request&);
  //   Request canonicalRequestForRequest(const Request&);
  //   std::vector<ResourceRoute> routes();
  // and a constructor P(Request, std::weak_ptr<UrlProtocolClient>).
  template <class P>
  static UrlProtocolClass of(std::string name) {
    return UrlProtocolClass{
        std::move(name), [](const Request& r) { return P::canInitWithRequest(r); },
        [](const Request& r) { return P::canonicalRequestForRequest(r); },
        [](const Request& r, std::weak_ptr<UrlProtocolClient> c) -> std::shared_ptr<UrlProtocol> {
          return std::make_shared<P>(r, std::move(c));
        },
        [] { return P::routes(); }};
  }
};

// The classes of one factory. Like the phone's, the class registered last is
// asked first.
class UrlProtocolRegistry {
 public:
  // A class of the same name is replaced (and asked first from now on).
  void registerClass(UrlProtocolClass protocolClass);
  template <class P>
  void registerClass(std::string name) {
    registerClass(UrlProtocolClass::of<P>(std::move(name)));
  }
  void unregisterClass(const std::string& name);
  bool isRegistered(const std::string& name) const;
  // Last registered first.
  const std::vector<UrlProtocolClass>& classes() const { return classes_; }

  // A class's routes changed: the engine's web processes hear of it.
  void routesDidChange() { changed(); }
  int addChangeListener(std::function<void()> listener);
  void removeChangeListener(int id);

 private:
  void changed();

  std::vector<UrlProtocolClass> classes_;
  std::map<int, std::function<void()>> listeners_;
  int nextListener_ = 1;
};

}  // namespace qvb::web
