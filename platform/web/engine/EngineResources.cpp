// The app's side of the private schemes: requests the web processes moved
// there are answered from the factory's URL loading (web/UrlLoading.h).

#include <algorithm>
#include <string_view>

#include "foundation/AddressRules.h"
#include "foundation/Log.h"
#include "web/ResourceRoutes.h"
#include "web/SecurityOrigin.h"
#include "web/engine/EngineInternal.h"

namespace qvb::web::engine {

namespace {

// The engine's getters may answer null, and a std::string cannot be built from a null pointer;
// here null reads as empty.
std::string text(const char* s) { return s ? s : ""; }

constexpr std::string_view kPrefix = kPrivateSchemePrefix;

// The schemes every context serves from the start; others as routes name them.
constexpr const char* kBuiltInSchemes[] = {"http", "https"};

// The engine decides a request's origin checks before the web process moves
// it, and does not check what a private scheme answers: a read another
// origin asks for (it sends Origin) is refused here unless the response
// allows that origin, as the site's own address would have been.
bool readAllowed(WebKitURISchemeRequest* request, const fnd::HttpHeaders& headers) {
  // The engine may have no headers for the request; that counts as having sent no Origin, and such
  // a read passes.
  SoupMessageHeaders* asked = webkit_uri_scheme_request_get_http_headers(request);
  const char* origin = asked ? soup_message_headers_get_one(asked, "Origin") : nullptr;
  if (!origin) return true;
  std::string uri = text(webkit_uri_scheme_request_get_uri(request));
  // substr throws when its start lies beyond the end, so the cut is capped at the address's
  // length; an address shorter than the prefix becomes empty.
  std::string original = uri.substr(std::min(uri.size(), kPrefix.size()));
  // The comparison is with the origin of the address before the move. Against the private scheme's
  // own address, a page's reads of its own site would not match and would depend on the header
  // below.
  if (SecurityOrigin::parse(origin) == SecurityOrigin::ofUrl(original)) return true;
  // The header must be the star or equal the Origin text exactly; a missing header refuses the
  // read.
  auto allowed = headers.get("Access-Control-Allow-Origin");
  return allowed && (*allowed == "*" || *allowed == origin);
}

// The message goes through a "%s" format because it can hold text from a server or protocol, where
// a percent sign must not be read as a format. The error is still ours after the call, so it is
// freed here.
void finishWithError(WebKitURISchemeRequest* request, const std::string& message) {
  GError* e = g_error_new(G_IO_ERROR, G_IO_ERROR_FAILED, "%s", message.c_str());
  webkit_uri_scheme_request_finish_error(request, e);
  g_error_free(e);
}

// Where protocol, cache and network answers all end, so the origin check at the top covers each of
// the three. A refused read finishes the request with an error, which keeps it from hanging in the
// page.
void finishWithResponse(WebKitURISchemeRequest* request, int status, const std::string& contentType,
                        const fnd::HttpHeaders& headers, const std::string& body) {
  if (!readAllowed(request, headers)) {
    fnd::log("web: a read from another origin refused: " + text(webkit_uri_scheme_request_get_uri(request)));
    finishWithError(request, "cross-origin read refused");
    return;
  }
  // g_bytes_new copies the body, so the stream stays valid after the caller's string is gone,
  // which matters because the engine reads it later.
  GBytes* bytes = g_bytes_new(body.data(), body.size());
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  WebKitURISchemeResponse* response =
      webkit_uri_scheme_response_new(stream, static_cast<gint64>(body.size()));
  // The null reason phrase leaves the status number to speak for itself.
  webkit_uri_scheme_response_set_status(response, status, nullptr);
  if (!contentType.empty()) webkit_uri_scheme_response_set_content_type(response, contentType.c_str());
  // The response takes over these fields when they are set on it, so unlike the three objects
  // released at the end they get no unref here.
  SoupMessageHeaders* fields = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  for (const auto& [name, value] : headers.fields())
    soup_message_headers_append(fields, name.c_str(), value.c_str());
  webkit_uri_scheme_response_set_http_headers(response, fields);
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
  g_bytes_unref(bytes);
}

}  // namespace

// One moved request: what its protocol reports, answered to the engine once
// whole.
class ResourceServer::Load final : public UrlProtocolClient {
 public:
  // The request is held by a reference for the life of the load, since a protocol may answer long
  // after serve has returned.
  Load(WebKitURISchemeRequest* request, std::function<void(Load*)> ended)
      : request_(WEBKIT_URI_SCHEME_REQUEST(g_object_ref(request))), ended_(std::move(ended)) {}
  // A load still under way when the pool goes is stopped.
  ~Load() override {
    // A finished protocol is not told to stop, and a load answered from the cache or network has
    // no protocol at all.
    if (protocol_ && !done_) protocol_->stopLoading();
    g_object_unref(request_);
  }
  Load(const Load&) = delete;
  Load& operator=(const Load&) = delete;

  // Called after startLoad returns. A protocol may have finished within that call already; then
  // done_ is set and the protocol is dropped here instead of being kept by a load about to go.
  void keep(std::shared_ptr<UrlProtocol> protocol) {
    if (!done_) protocol_ = std::move(protocol);
  }

  void didReceiveResponse(UrlProtocol&, const Response& response, UrlCacheStoragePolicy) override {
    if (!done_) response_ = response;
  }
  void didLoadData(UrlProtocol&, const std::string& data) override {
    // The pieces are gathered because the engine gets one answer with a known length. A piece that
    // comes after the end is ignored.
    if (!done_) body_ += data;
  }
  void didFinishLoading(UrlProtocol&) override {
    if (done_) return;
    // The protocol's own MIME type wins; the header is asked only when that is empty, and with
    // neither the answer carries no type.
    std::string type = response_.mimeType;
    if (type.empty()) type = response_.headers.get("Content-Type").value_or("");
    fnd::HttpHeaders headers = response_.headers;
    // The type is set on the response separately, and the length is that of the gathered body, so
    // the protocol's own two headers must not go along and contradict them.
    headers.remove("Content-Type");
    headers.remove("Content-Length");
    // A protocol that reports no HTTP status, such as one serving from memory, leaves it at zero
    // or below, which is answered as 200.
    finishWithResponse(request_, response_.statusCode > 0 ? response_.statusCode : 200, type, headers, body_);
    end();
  }
  void didFailWithError(UrlProtocol&, const Error& error) override {
    if (done_) return;
    finishWithError(request_, error.message + " (" + error.domain + " " + std::to_string(error.code) + ")");
    end();
  }

 private:
  // Setting done_ first makes later calls from the protocol do nothing. The callback does not
  // delete this load at once: it posts the removal, because the protocol is still on the stack.
  void end() {
    done_ = true;
    if (ended_) ended_(this);
  }

  WebKitURISchemeRequest* request_;
  std::function<void(Load*)> ended_;
  std::shared_ptr<UrlProtocol> protocol_;
  Response response_;
  std::string body_;
  bool done_ = false;
};

// Sets up the path of a moved request: the private schemes lead to serve, and the routes tell the
// web processes what to move. The listener is added before the first push, so a change made in
// between still brings a push of its own.
ResourceServer::ResourceServer(fnd::RunLoop& loop, WebKitWebContext* context,
                               std::shared_ptr<UrlLoading> loading)
    : loop_(loop), context_(context), loading_(std::move(loading)) {
  for (const char* scheme : kBuiltInSchemes) registerPrivateScheme(scheme);
  g_signal_connect(context_, "initialize-web-extensions", G_CALLBACK(initializeWebExtensions), this);
  listener_ = loading_->addChangeListener([this] { routesChanged(); });
  pushRoutes();
}

ResourceServer::~ResourceServer() {
  *alive_ = false;
  // The listener and the signal handler both hold a bare pointer to this server, so both are taken
  // off before it goes. Callbacks already posted are stopped by the weak pointer to alive_.
  loading_->removeChangeListener(listener_);
  g_signal_handlers_disconnect_by_data(context_, this);
}

void ResourceServer::registerPrivateScheme(const std::string& scheme) {
  std::string name = std::string(kPrefix) + scheme;
  // A scheme is registered once per context. pushRoutes runs through the routes again at each
  // change, so repeats are usual and must do nothing.
  if (std::find(privateSchemes_.begin(), privateSchemes_.end(), name) != privateSchemes_.end()) return;
  privateSchemes_.push_back(name);
  webkit_web_context_register_uri_scheme(context_, name.c_str(), serve, this, nullptr);
  // Served into https pages and read by their scripts as their own site's.
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context_);
  webkit_security_manager_register_uri_scheme_as_secure(security, name.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, name.c_str());
}

// Changes come in bursts (a class and its schemes at start) and the cache
// may change on another thread: one push, on the main thread, after them.
void ResourceServer::routesChanged() {
  // The first post moves to the main thread, where pushPending_ is read and written without a
  // lock. The second lets the notices queued before it run first: with three changes in a row, the
  // first sets the flag, the other two return, and one push follows.
  std::weak_ptr<bool> alive = alive_;
  loop_.post([this, alive] {
    if (alive.expired() || pushPending_) return;
    pushPending_ = true;
    loop_.post([this, alive] {
      if (alive.expired()) return;
      pushPending_ = false;
      pushRoutes();
    });
  });
}

// The result is floating: the caller sinks it or hands it to a call that does. g_variant_new
// consumes both builders, so they need no clearing.
GVariant* ResourceServer::routesVariant() const {
  ResourceRoutes routes = loading_->routes();
  GVariantBuilder rules, cached;
  g_variant_builder_init(&rules, G_VARIANT_TYPE("a(ss)"));
  for (const auto& r : routes.routes)
    g_variant_builder_add(&rules, "(ss)", r.scheme.c_str(), r.keyPattern.c_str());
  g_variant_builder_init(&cached, G_VARIANT_TYPE("as"));
  for (const auto& url : routes.cachedUrls) g_variant_builder_add(&cached, "s", url.c_str());
  return g_variant_new(kResourceRoutesType, &rules, &cached);
}

void ResourceServer::pushRoutes() {
  // The schemes are registered before the processes hear of the routes; otherwise a request could
  // be moved to a scheme that nothing serves yet.
  for (const auto& r : loading_->routes().routes) registerPrivateScheme(r.scheme);
  // The variant goes to two calls, so a full reference is taken for the time of both and dropped
  // at the end.
  GVariant* routes = g_variant_ref_sink(routesVariant());
  // Processes started from now on, then those running.
  webkit_web_context_set_web_extensions_initialization_user_data(context_, routes);
  webkit_web_context_send_message_to_all_extensions(context_,
                                                    webkit_user_message_new(kResourceRoutesName, routes));
  g_variant_unref(routes);
}

void ResourceServer::initializeWebExtensions(WebKitWebContext* context, gpointer data) {
  auto* self = static_cast<ResourceServer*>(data);
  // Emitted as a web process is about to start; the routes are read anew, so the process gets the
  // present ones and not those of the last push.
  webkit_web_context_set_web_extensions_initialization_user_data(context, self->routesVariant());
}

// Turns the moved request back into the one the page made and asks the URL loading who answers. A
// protocol answers later through the load, the cache answers at once, and a declined request goes
// to the network through fetch.
void ResourceServer::serve(WebKitURISchemeRequest* request, gpointer data) {
  auto* self = static_cast<ResourceServer*>(data);
  std::string uri = text(webkit_uri_scheme_request_get_uri(request));
  std::string original = uri.substr(std::min(uri.size(), kPrefix.size()));
  Request asked(original);
  if (const char* method = webkit_uri_scheme_request_get_http_method(request)) asked.method = method;
  if (SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request))
    soup_message_headers_foreach(
        headers,
        [](const char* name, const char* value, gpointer out) {
          static_cast<fnd::HttpHeaders*>(out)->add(name, value);
        },
        &asked.headers);

  // The server may be gone when the posted removal runs; the weak pointer is looked at before self
  // is touched.
  std::weak_ptr<bool> alive = self->alive_;
  // The pointer handed back is only compared, not followed. The list still holds that load until
  // the removal, so no other load can have its address meanwhile.
  auto load = std::make_shared<Load>(request, [self, alive](Load* ended) {
    // Dropped after the protocol's call that ended it has returned.
    self->loop_.post([self, alive, ended] {
      if (!alive.expired()) std::erase_if(self->loads_, [ended](const auto& l) { return l.get() == ended; });
    });
  });
  // Listed before startLoad, because a protocol may finish during that call and the removal it
  // posts must find the load.
  self->loads_.push_back(load);
  ResourceLoad answer = self->loading_->startLoad(asked, load);
  switch (answer.source) {
    case ResourceLoad::Source::Protocol:
      fnd::trace("web resource " + fnd::addressForLog(original) + " from " + answer.protocolClass);
      load->keep(std::move(answer.protocol));
      return;
    case ResourceLoad::Source::Cache: {
      fnd::trace("web resource " + fnd::addressForLog(original) + " from the URL cache");
      const auto& cached = *answer.cached;
      std::string type = cached.mimeType;
      // The cache keeps type and encoding apart; text/html with utf-8 becomes "text/html;
      // charset=utf-8".
      if (!type.empty() && !cached.textEncodingName.empty()) type += "; charset=" + cached.textEncodingName;
      finishWithResponse(request, 200, type, {}, cached.data);
      break;
    }
    case ResourceLoad::Source::Network:
      fnd::trace("web resource " + fnd::addressForLog(original) + " declined; fetched from the network");
      self->fetch(request, std::move(asked));
      break;
  }
  // Cache and network answers do not go through the load, so its end callback does not run and it
  // is taken off the list here.
  std::erase_if(self->loads_, [&](const auto& l) { return l == load; });
}

// Reads the site's cookies from the engine's store first and sends the request in the callback, so
// that the app's own HTTP client sends what the engine would have known.
void ResourceServer::fetch(WebKitURISchemeRequest* request, Request asked) {
  struct Pending {
    ResourceServer* self;
    std::weak_ptr<bool> alive;
    WebKitURISchemeRequest* request;
    Request asked;
    WebKitCookieManager* cookies;
  };
  WebKitCookieManager* cookies =
      webkit_website_data_manager_get_cookie_manager(webkit_web_context_get_website_data_manager(context_));
  // Copied before asked is moved into the pending record, after which its address can no longer be
  // relied on.
  std::string url = asked.url;
  auto* pending =
      new Pending{this, alive_, WEBKIT_URI_SCHEME_REQUEST(g_object_ref(request)), std::move(asked), cookies};
  webkit_cookie_manager_get_cookies(
      cookies, url.c_str(), nullptr,
      [](GObject*, GAsyncResult* res, gpointer data) {
        // The record is freed on each way out of the callback, also when the server has gone; the
        // request's reference is dropped separately at the end.
        std::unique_ptr<Pending> p(static_cast<Pending*>(data));
        GList* list = webkit_cookie_manager_get_cookies_finish(p->cookies, res, nullptr);
        std::string header;
        for (GList* l = list; l; l = l->next) {
          auto* cookie = static_cast<SoupCookie*>(l->data);
          // The pairs are joined as one Cookie header takes them: a=1 and b=2 give "a=1; b=2".
          if (!header.empty()) header += "; ";
          header += text(soup_cookie_get_name(cookie)) + "=" + text(soup_cookie_get_value(cookie));
          soup_cookie_free(cookie);
        }
        g_list_free(list);
        // With no cookies stored, a Cookie header the request brought along stays as it is.
        if (!header.empty()) p->asked.headers.set("Cookie", header);
        if (!p->alive.expired()) p->self->send(p->request, p->asked);
        g_object_unref(p->request);
      },
      pending);
}

void ResourceServer::send(WebKitURISchemeRequest* request, const Request& asked) {
  // The client and its queue are made at the first declined request, so a server whose requests
  // are all answered locally has neither.
  if (!http_) {
    queue_ = std::make_unique<fnd::GlobalQueue>(2);
    http_ = std::make_unique<fnd::HttpClient>(loop_, *queue_);
  }
  fnd::HttpRequest out;
  out.method = asked.method;
  out.url = asked.url;
  out.headers = asked.headers;
  out.userAgent = asked.headers.get("User-Agent").value_or("");
  // fetch drops its own reference as soon as this returns, so the answer's callback needs another,
  // which it releases last.
  g_object_ref(request);
  http_->send(
      out, [request](const std::shared_ptr<const fnd::HttpOperation>&, const fnd::HttpResult& result) {
        // Any HTTP response counts as an answer, error statuses included; only a load without a
        // response becomes an engine error.
        if (result.response) {
          fnd::HttpHeaders headers = result.response->headers;
          // The body arrives whole and decoded.
          for (const char* name : {"Content-Type", "Content-Length", "Content-Encoding", "Transfer-Encoding"})
            headers.remove(name);
          // The type is read from the untouched response, since the copy has just lost that
          // header.
          finishWithResponse(request, static_cast<int>(result.response->status),
                             result.response->headers.get("Content-Type").value_or(""), headers,
                             result.response->body);
        } else {
          finishWithError(request, result.error ? result.error->message : "the load failed");
        }
        g_object_unref(request);
      });
}

}  // namespace qvb::web::engine
