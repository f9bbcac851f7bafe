// The web-process side of script messages.
//
// A page posts with `window.webkit.messageHandlers.<name>.postMessage(body)`.
// The functions behind those names are native and made here, one set per
// document of each frame, each bound to the WebKitFrame it was made for. When
// one is called, the frame facts sent to the app (main frame or not, address,
// security origin) are read from that WebKitFrame by native code, never from
// anything the page can reach:
//   - isMainFrame and the address: webkit_frame_is_main_frame/get_uri;
//   - the origin: `self.origin` evaluated in an isolated script world, whose
//     window object the page cannot see or redefine;
//   - a function kept from an earlier document of the frame (a parent can
//     hold one and then navigate the frame elsewhere) no longer sends: each
//     new document of a frame bumps the frame's generation.
// The app registers no ordinary script message handler, so these functions
// are the only way from a page to a handler.
//
// Which names exist is told per document by the app: its user script in the
// isolated world "qvb-bridge" calls qvbInstallMessageHandlers([...]) at
// document start, before any script of the page runs.
//
// Each message names its frame's document as "<frame id>:<generation>". The
// app can send a script back to that document (kEvaluateInFrameName); it
// runs there only while the frame still shows that document, so a reply
// never lands in a page the frame navigated to.
//
// For the main frame's document it also tells the app what the app cannot
// learn from the engine's own API: a move to another address within the
// document (a fragment, history.pushState; the engine's address of the view
// follows loads that have only started), and the page's scroll offset and
// content size, read from the bridge world; the app may scroll the page.
//
// Subresource requests the app's URL protocols or its URL cache answer are
// moved here, as the engine asks this process synchronously for each one
// ("send-request"): the app sends the routes it takes (kResourceRoutesName,
// also the initialisation data of a new process), and a request they take
// goes to the app's private scheme instead (RequestRouting.h). The rest,
// main-frame navigations included, go out untouched, with their cookies
// and bodies.
//
// Message names and shapes: ../EngineMessages.h, shared with the app.

#include <webkit2/webkit-web-extension.h>

#include <string>
#include <unordered_map>
#include <unordered_set>

#include "web/engine/EngineMessages.h"
#include "web/engine/extension/RequestRouting.h"

namespace {

using namespace qvb::web::engine;

WebKitWebExtension* gExtension = nullptr;
WebKitScriptWorld* gWorld = nullptr;
// What the app takes from the engine; empty until it says.
qvb::web::ResourceRoutes gRoutes;
std::unordered_map<guint64, guint64> gGeneration;  // frame id → document generation
// Frames whose current document has been hidden (unloaded, its frame
// removed, or put in the back-forward cache): the engine must not be asked
// for its script context then.
std::unordered_set<guint64> gHidden;

// Frames by id, for scripts the app sends to a frame; weak, so an entry
// goes when its frame object does.
struct KnownFrame {
  WebKitFrame* frame;
  guint64 pageId;
};
std::unordered_map<guint64, KnownFrame> gFrames;

// What the app last heard of each page's main frame.
struct PageState {
  guint64 mainFrameId = 0;
  std::string url;
  double scroll[4] = {-1, -1, -1, -1};
};
std::unordered_map<guint64, PageState> gPages;  // page id → state

// GLib's weak-reference data is a pointer: the frame id rides in it and is
// never dereferenced.
std::string text(const char* s) { return s ? s : ""; }

gpointer idAsData(guint64 id) {
  return reinterpret_cast<gpointer>(static_cast<guintptr>(id));  // NOLINT(performance-no-int-to-ptr)
}

void frameFinalized(gpointer data, GObject* gone) {
  auto id = static_cast<guint64>(reinterpret_cast<guintptr>(data));
  auto it = gFrames.find(id);
  if (it != gFrames.end() && G_OBJECT(it->second.frame) == gone) gFrames.erase(it);
}

void rememberFrame(WebKitFrame* frame, guint64 pageId) {
  guint64 id = webkit_frame_get_id(frame);
  auto it = gFrames.find(id);
  if (it != gFrames.end() && it->second.frame == frame) {
    it->second.pageId = pageId;
    return;
  }
  if (it != gFrames.end()) g_object_weak_unref(G_OBJECT(it->second.frame), frameFinalized, idAsData(id));
  gFrames[id] = KnownFrame{frame, pageId};
  g_object_weak_ref(G_OBJECT(frame), frameFinalized, idAsData(id));
}

std::string documentId(WebKitFrame* frame, guint64 generation) {
  return std::to_string(webkit_frame_get_id(frame)) + ":" + std::to_string(generation);
}

struct Binding {
  WebKitFrame* frame;
  guint64 pageId;
  guint64 generation;
  std::string name;
  // Its document's origin, read on the first message: a document's origin
  // never changes, and evaluating in the isolated world on every message
  // was most of the cost of a message.
  std::string origin;
};

void freeBinding(gpointer data) {
  auto* b = static_cast<Binding*>(data);
  g_object_unref(b->frame);
  delete b;
}

std::string frameOrigin(WebKitFrame* frame) {
  JSCContext* context = webkit_frame_get_js_context_for_script_world(frame, gWorld);
  std::string origin = "null";
  if (JSCValue* value = jsc_context_evaluate(context, "self.origin", -1)) {
    if (jsc_value_is_string(value)) {
      gchar* text = jsc_value_to_string(value);
      origin = text;
      g_free(text);
    }
    g_object_unref(value);
  }
  jsc_context_clear_exception(context);
  g_object_unref(context);
  return origin;
}

void postMessage(JSCValue* body, gpointer data) {
  auto* b = static_cast<Binding*>(data);
  JSCContext* context = jsc_value_get_context(body);
  auto it = gGeneration.find(webkit_frame_get_id(b->frame));
  if (it == gGeneration.end() || it->second != b->generation) return;  // from a document that is gone
  WebKitWebPage* page = webkit_web_extension_get_page(gExtension, b->pageId);
  if (!page) return;

  gchar* json = nullptr;
  if (jsc_value_is_undefined(body)) {
    json = g_strdup("null");
  } else {
    json = jsc_value_to_json(body, 0);
    if (!json || jsc_context_get_exception(context)) {
      g_free(json);
      jsc_context_clear_exception(context);
      jsc_context_throw_with_name(context, "DataCloneError", "The message cannot be converted to JSON");
      return;
    }
  }
  if (b->origin.empty()) b->origin = frameOrigin(b->frame);
  const char* uri = webkit_frame_get_uri(b->frame);
  GVariant* parameters =
      g_variant_new(kScriptMessageType, b->name.c_str(), json, webkit_frame_is_main_frame(b->frame),
                    b->origin.c_str(), uri ? uri : "", documentId(b->frame, b->generation).c_str());
  g_free(json);
  webkit_web_page_send_message_to_view(page, webkit_user_message_new(kScriptMessageName, parameters), nullptr,
                                       nullptr, nullptr);
}

JSCValue* ensureObject(JSCContext* context, JSCValue* holder, const char* name) {
  JSCValue* value = jsc_value_object_get_property(holder, name);
  if (value && jsc_value_is_object(value)) return value;
  if (value) g_object_unref(value);
  value = jsc_value_new_object(context, nullptr, nullptr);
  jsc_value_object_define_property_data(
      holder, name,
      static_cast<JSCValuePropertyFlags>(JSC_VALUE_PROPERTY_CONFIGURABLE | JSC_VALUE_PROPERTY_WRITABLE),
      value);
  return value;
}

struct InstallBinding {
  WebKitFrame* frame;
  guint64 pageId;
};

void freeInstallBinding(gpointer data) {
  auto* b = static_cast<InstallBinding*>(data);
  g_object_unref(b->frame);
  delete b;
}

// One document of one frame, for its pagehide and pageshow listeners.
struct DocumentBinding {
  guint64 frameId;
  guint64 generation;
};

void freeDocumentBinding(gpointer data) { delete static_cast<DocumentBinding*>(data); }

bool isCurrent(const DocumentBinding& d) {
  auto it = gGeneration.find(d.frameId);
  return it != gGeneration.end() && it->second == d.generation;
}

// Only the engine's own events count: a page can dispatch its own.
bool isTrusted(JSCValue* event) {
  if (!jsc_value_is_object(event)) return false;
  JSCValue* trusted = jsc_value_object_get_property(event, "isTrusted");
  bool yes = trusted && jsc_value_is_boolean(trusted) && jsc_value_to_boolean(trusted);
  if (trusted) g_object_unref(trusted);
  return yes;
}

void documentHidden(JSCValue* event, gpointer data) {
  auto* d = static_cast<DocumentBinding*>(data);
  if (isTrusted(event) && isCurrent(*d)) gHidden.insert(d->frameId);
}

void documentShown(JSCValue* event, gpointer data) {
  auto* d = static_cast<DocumentBinding*>(data);
  if (isTrusted(event) && isCurrent(*d)) gHidden.erase(d->frameId);
}

// Listens, from the bridge world, for the document being hidden and shown.
void watchDocument(JSCContext* world, guint64 frameId, guint64 generation) {
  JSCValue* window = jsc_context_get_global_object(world);
  struct Listener {
    const char* event;
    void (*callback)(JSCValue*, gpointer);
  } listeners[] = {{"pagehide", documentHidden}, {"pageshow", documentShown}};
  for (const auto& l : listeners) {
    JSCValue* fn = jsc_value_new_function(world, nullptr, G_CALLBACK(l.callback),
                                          new DocumentBinding{frameId, generation}, freeDocumentBinding,
                                          G_TYPE_NONE, 1, JSC_TYPE_VALUE);
    JSCValue* result = jsc_value_object_invoke_method(window, "addEventListener", G_TYPE_STRING, l.event,
                                                      JSC_TYPE_VALUE, fn, G_TYPE_NONE);
    if (result) g_object_unref(result);
    g_object_unref(fn);
  }
  jsc_context_clear_exception(world);
  g_object_unref(window);
}

// Called by the app's isolated-world script at document start.
void installMessageHandlers(JSCValue* names, gpointer data) {
  auto* install = static_cast<InstallBinding*>(data);
  if (!jsc_value_is_array(names)) return;
  guint64 generation = gGeneration[webkit_frame_get_id(install->frame)];
  watchDocument(jsc_value_get_context(names), webkit_frame_get_id(install->frame), generation);
  JSCContext* page = webkit_frame_get_js_context(install->frame);
  JSCValue* window = jsc_context_get_global_object(page);
  JSCValue* webkit = ensureObject(page, window, "webkit");
  JSCValue* handlers = ensureObject(page, webkit, "messageHandlers");
  JSCValue* lengthValue = jsc_value_object_get_property(names, "length");
  int length = jsc_value_to_int32(lengthValue);
  g_object_unref(lengthValue);
  for (int i = 0; i < length; ++i) {
    JSCValue* nameValue = jsc_value_object_get_property_at_index(names, i);
    if (jsc_value_is_string(nameValue)) {
      gchar* name = jsc_value_to_string(nameValue);
      auto* binding =
          new Binding{WEBKIT_FRAME(g_object_ref(install->frame)), install->pageId, generation, name, {}};
      JSCValue* fn = jsc_value_new_function(page, "postMessage", G_CALLBACK(postMessage), binding,
                                            freeBinding, G_TYPE_NONE, 1, JSC_TYPE_VALUE);
      JSCValue* handler = jsc_value_new_object(page, nullptr, nullptr);
      jsc_value_object_define_property_data(handler, "postMessage", JSC_VALUE_PROPERTY_CONFIGURABLE, fn);
      jsc_value_object_define_property_data(
          handlers, name,
          static_cast<JSCValuePropertyFlags>(JSC_VALUE_PROPERTY_CONFIGURABLE | JSC_VALUE_PROPERTY_ENUMERABLE),
          handler);
      g_object_unref(handler);
      g_object_unref(fn);
      g_free(name);
    }
    g_object_unref(nameValue);
  }
  g_object_unref(handlers);
  g_object_unref(webkit);
  g_object_unref(window);
  g_object_unref(page);
}

// Every new document of a frame clears its page-world window first.
void pageWorldCleared(WebKitScriptWorld*, WebKitWebPage* page, WebKitFrame* frame, gpointer) {
  ++gGeneration[webkit_frame_get_id(frame)];
  gHidden.erase(webkit_frame_get_id(frame));
  rememberFrame(frame, webkit_web_page_get_id(page));
  if (webkit_frame_is_main_frame(frame)) {
    PageState& state = gPages[webkit_web_page_get_id(page)];
    state.mainFrameId = webkit_frame_get_id(frame);
    // The app learns a new document's address from the commit itself.
    const char* uri = webkit_frame_get_uri(frame);
    state.url = uri ? uri : "";
    for (double& v : state.scroll) v = -1;
  }
}

// ---- The main frame's document, for the app ----

// The bridge world of a page's main frame while its document shows; null
// otherwise. The caller unrefs.
JSCContext* mainFrameWorld(WebKitWebPage* page) {
  auto state = gPages.find(webkit_web_page_get_id(page));
  if (state == gPages.end()) return nullptr;
  auto known = gFrames.find(state->second.mainFrameId);
  if (known == gFrames.end() || gHidden.count(state->second.mainFrameId)) return nullptr;
  return webkit_frame_get_js_context_for_script_world(known->second.frame, gWorld);
}

double numberAt(JSCValue* object, const char* name) {
  JSCValue* value = jsc_value_object_get_property(object, name);
  double n = value && jsc_value_is_number(value) ? jsc_value_to_double(value) : 0;
  if (value) g_object_unref(value);
  return n;
}

// (offset x, offset y, content width, content height) of the page.
GVariant* scrollReport(JSCContext* world) {
  JSCValue* window = jsc_context_get_global_object(world);
  JSCValue* document = jsc_value_object_get_property(window, "document");
  JSCValue* scroller = document && jsc_value_is_object(document)
                           ? jsc_value_object_get_property(document, "scrollingElement")
                           : nullptr;
  bool hasScroller = scroller && jsc_value_is_object(scroller);
  GVariant* report = g_variant_new(kPageScrollType, numberAt(window, "scrollX"), numberAt(window, "scrollY"),
                                   hasScroller ? numberAt(scroller, "scrollWidth") : 0.0,
                                   hasScroller ? numberAt(scroller, "scrollHeight") : 0.0);
  if (scroller) g_object_unref(scroller);
  if (document) g_object_unref(document);
  g_object_unref(window);
  jsc_context_clear_exception(world);
  return report;
}

// Remembers a report as the last the app heard; false when it is no news.
bool remember(PageState& state, GVariant* report) {
  double v[4];
  g_variant_get(report, kPageScrollType, &v[0], &v[1], &v[2], &v[3]);
  bool changed = false;
  for (int i = 0; i < 4; ++i) {
    changed = changed || v[i] != state.scroll[i];
    state.scroll[i] = v[i];
  }
  return changed;
}

// Listeners live on one document's window, so they hear only that document.
struct ScrollWatch {
  guint64 pageId;
};

void freeScrollWatch(gpointer data) { delete static_cast<ScrollWatch*>(data); }

// Scroll, resize and load of the main frame's document, and the size of its
// content: the page may have moved or grown. Called from the bridge world.
void pageMayHaveScrolled(GPtrArray*, gpointer data) {
  auto* watch = static_cast<ScrollWatch*>(data);
  WebKitWebPage* page = webkit_web_extension_get_page(gExtension, watch->pageId);
  JSCContext* world = page ? mainFrameWorld(page) : nullptr;
  if (!world) return;
  GVariant* report = g_variant_ref_sink(scrollReport(world));
  g_object_unref(world);
  if (remember(gPages[watch->pageId], report))
    webkit_web_page_send_message_to_view(page, webkit_user_message_new(kPageScrollName, report), nullptr,
                                         nullptr, nullptr);
  g_variant_unref(report);
}

JSCValue* watchFunction(JSCContext* world, const ScrollWatch& watch) {
  return jsc_value_new_function_variadic(world, nullptr, G_CALLBACK(pageMayHaveScrolled),
                                         new ScrollWatch(watch), freeScrollWatch, G_TYPE_NONE);
}

void listen(JSCValue* target, const char* event, JSCValue* fn) {
  JSCValue* result = jsc_value_object_invoke_method(target, "addEventListener", G_TYPE_STRING, event,
                                                    JSC_TYPE_VALUE, fn, G_TYPE_BOOLEAN, TRUE, G_TYPE_NONE);
  if (result) g_object_unref(result);
}

// Once the document is parsed: its root and body changing size changes the
// content size, which no scroll event reports.
void observeContentSize(GPtrArray* arguments, gpointer data) {
  auto* watch = static_cast<ScrollWatch*>(data);
  pageMayHaveScrolled(arguments, data);
  if (!arguments || arguments->len == 0) return;
  JSCContext* world = jsc_value_get_context(static_cast<JSCValue*>(g_ptr_array_index(arguments, 0)));
  JSCValue* window = jsc_context_get_global_object(world);
  JSCValue* constructor = jsc_value_object_get_property(window, "ResizeObserver");
  JSCValue* document = jsc_value_object_get_property(window, "document");
  if (constructor && jsc_value_is_constructor(constructor) && document && jsc_value_is_object(document)) {
    JSCValue* fn = watchFunction(world, *watch);
    JSCValue* observer = jsc_value_constructor_call(constructor, JSC_TYPE_VALUE, fn, G_TYPE_NONE);
    for (const char* part : {"documentElement", "body"}) {
      JSCValue* element = jsc_value_object_get_property(document, part);
      if (observer && element && jsc_value_is_object(element)) {
        JSCValue* result =
            jsc_value_object_invoke_method(observer, "observe", JSC_TYPE_VALUE, element, G_TYPE_NONE);
        if (result) g_object_unref(result);
      }
      if (element) g_object_unref(element);
    }
    if (observer) g_object_unref(observer);
    g_object_unref(fn);
  }
  if (document) g_object_unref(document);
  if (constructor) g_object_unref(constructor);
  g_object_unref(window);
  jsc_context_clear_exception(world);
}

// Listens, from the bridge world, for the main frame's document scrolling
// and changing size.
void watchScrolling(JSCContext* world, const ScrollWatch& watch) {
  JSCValue* window = jsc_context_get_global_object(world);
  JSCValue* fn = watchFunction(world, watch);
  for (const char* event : {"scroll", "resize", "load"}) listen(window, event, fn);
  g_object_unref(fn);
  JSCValue* parsed = jsc_value_new_function_variadic(world, nullptr, G_CALLBACK(observeContentSize),
                                                     new ScrollWatch(watch), freeScrollWatch, G_TYPE_NONE);
  listen(window, "DOMContentLoaded", parsed);
  g_object_unref(parsed);
  g_object_unref(window);
  jsc_context_clear_exception(world);
}

// The app scrolls the page; the reply says where the page is then.
void scrollPage(WebKitWebPage* page, WebKitUserMessage* message) {
  GVariant* parameters = webkit_user_message_get_parameters(message);
  JSCContext* world = mainFrameWorld(page);
  if (parameters && g_variant_is_of_type(parameters, G_VARIANT_TYPE(kScrollPageType)) && world) {
    double x = 0, y = 0;
    g_variant_get(parameters, kScrollPageType, &x, &y);
    // Instant, whatever scroll behaviour the page's style asks for.
    JSCValue* options = jsc_value_new_object(world, nullptr, nullptr);
    JSCValue* left = jsc_value_new_number(world, x);
    JSCValue* top = jsc_value_new_number(world, y);
    JSCValue* behavior = jsc_value_new_string(world, "instant");
    jsc_value_object_set_property(options, "left", left);
    jsc_value_object_set_property(options, "top", top);
    jsc_value_object_set_property(options, "behavior", behavior);
    JSCValue* window = jsc_context_get_global_object(world);
    JSCValue* result =
        jsc_value_object_invoke_method(window, "scrollTo", JSC_TYPE_VALUE, options, G_TYPE_NONE);
    if (result) g_object_unref(result);
    for (JSCValue* v : {window, behavior, top, left, options}) g_object_unref(v);
    jsc_context_clear_exception(world);
  }
  GVariant* report = world ? scrollReport(world) : g_variant_new(kPageScrollType, -1.0, -1.0, -1.0, -1.0);
  if (world) {
    g_variant_ref_sink(report);
    remember(gPages[webkit_web_page_get_id(page)], report);
    g_object_unref(world);
  }
  webkit_user_message_send_reply(message, webkit_user_message_new(kScrollPageName, report));
  if (world) g_variant_unref(report);
}

// The page's address changes when a load starts, when it commits and when
// the document moves within itself; only the last is news for the app,
// which learns of commits from the engine. The document's own address,
// read in the bridge world, tells them apart.
void pageAddressChanged(WebKitWebPage* page, GParamSpec*, gpointer) {
  JSCContext* world = mainFrameWorld(page);
  if (!world) return;
  JSCValue* window = jsc_context_get_global_object(world);
  JSCValue* document = jsc_value_object_get_property(window, "document");
  JSCValue* address =
      document && jsc_value_is_object(document) ? jsc_value_object_get_property(document, "URL") : nullptr;
  std::string url;
  if (address && jsc_value_is_string(address)) {
    gchar* text = jsc_value_to_string(address);
    url = text;
    g_free(text);
  }
  if (address) g_object_unref(address);
  if (document) g_object_unref(document);
  g_object_unref(window);
  jsc_context_clear_exception(world);
  g_object_unref(world);
  PageState& state = gPages[webkit_web_page_get_id(page)];
  if (url.empty() || url == state.url) return;
  state.url = url;
  webkit_web_page_send_message_to_view(
      page, webkit_user_message_new(kSameDocumentUrlName, g_variant_new(kSameDocumentUrlType, url.c_str())),
      nullptr, nullptr, nullptr);
}

void reply(WebKitUserMessage* message, EvaluateStatus status, const std::string& text) {
  webkit_user_message_send_reply(
      message, webkit_user_message_new(
                   kEvaluateInFrameName,
                   g_variant_new(kEvaluateInFrameReplyType, static_cast<guint32>(status), text.c_str())));
}

// Runs the app's script in the page world of the frame document it names.
void evaluateInFrame(WebKitWebPage* page, WebKitUserMessage* message) {
  GVariant* parameters = webkit_user_message_get_parameters(message);
  if (!parameters || !g_variant_is_of_type(parameters, G_VARIANT_TYPE(kEvaluateInFrameType))) {
    reply(message, kNoSuchFrame, "malformed request");
    return;
  }
  guint64 id = 0, generation = 0;
  const char* script = nullptr;
  g_variant_get(parameters, "(tt&s)", &id, &generation, &script);
  auto known = gFrames.find(id);
  auto current = gGeneration.find(id);
  // A frame whose document is gone has no address left.
  if (known == gFrames.end() || known->second.pageId != webkit_web_page_get_id(page) ||
      current == gGeneration.end() || current->second != generation || gHidden.count(id) ||
      !webkit_frame_get_uri(known->second.frame)) {
    reply(message, kNoSuchFrame, "the frame is gone or shows another document");
    return;
  }
  JSCContext* context = webkit_frame_get_js_context(known->second.frame);
  if (!context) {
    reply(message, kNoSuchFrame, "the frame is gone");
    return;
  }
  JSCValue* value = jsc_context_evaluate(context, script, -1);
  if (JSCException* exception = jsc_context_get_exception(context)) {
    gchar* text = jsc_exception_report(exception);
    std::string error = text ? text : "exception";
    g_free(text);
    jsc_context_clear_exception(context);
    if (value) g_object_unref(value);
    g_object_unref(context);
    reply(message, kException, error);
    return;
  }
  std::string json = "null";
  if (value && !jsc_value_is_undefined(value) && !jsc_value_is_function(value)) {
    gchar* text = jsc_value_to_json(value, 0);
    if (text) json = text;
    g_free(text);
    jsc_context_clear_exception(context);
  }
  if (value) g_object_unref(value);
  g_object_unref(context);
  reply(message, kEvaluated, json);
}

gboolean pageMessage(WebKitWebPage* page, WebKitUserMessage* message, gpointer) {
  const char* name = webkit_user_message_get_name(message);
  if (g_strcmp0(name, kEvaluateInFrameName) == 0) {
    evaluateInFrame(page, message);
    return TRUE;
  }
  if (g_strcmp0(name, kScrollPageName) == 0) {
    scrollPage(page, message);
    return TRUE;
  }
  return FALSE;
}

gboolean sendRequest(WebKitWebPage* page, WebKitURIRequest* request, WebKitURIResponse* redirected,
                     gpointer) {
  const char* uri = webkit_uri_request_get_uri(request);
  if (!uri) return FALSE;
  RequestFacts facts{uri, webkit_uri_request_get_http_method(request), text(webkit_web_page_get_uri(page)),
                     std::nullopt};
  if (redirected) facts.redirectedFrom = text(webkit_uri_response_get_uri(redirected));
  if (auto moved = routeRequest(gRoutes, facts)) webkit_uri_request_set_uri(request, moved->c_str());
  return FALSE;
}

void setRoutes(GVariant* value) {
  if (auto routes = routesFromVariant(value)) gRoutes = std::move(*routes);
}

void extensionMessage(WebKitWebExtension*, WebKitUserMessage* message, gpointer) {
  if (g_strcmp0(webkit_user_message_get_name(message), kResourceRoutesName) == 0)
    setRoutes(webkit_user_message_get_parameters(message));
}

void pageCreated(WebKitWebExtension*, WebKitWebPage* page, gpointer) {
  g_signal_connect(page, "send-request", G_CALLBACK(sendRequest), nullptr);
  g_signal_connect(page, "user-message-received", G_CALLBACK(pageMessage), nullptr);
  g_signal_connect(page, "notify::uri", G_CALLBACK(pageAddressChanged), nullptr);
}

void bridgeWorldCleared(WebKitScriptWorld* world, WebKitWebPage* page, WebKitFrame* frame, gpointer) {
  JSCContext* context = webkit_frame_get_js_context_for_script_world(frame, world);
  JSCValue* global = jsc_context_get_global_object(context);
  auto* binding = new InstallBinding{WEBKIT_FRAME(g_object_ref(frame)), webkit_web_page_get_id(page)};
  JSCValue* fn =
      jsc_value_new_function(context, "qvbInstallMessageHandlers", G_CALLBACK(installMessageHandlers),
                             binding, freeInstallBinding, G_TYPE_NONE, 1, JSC_TYPE_VALUE);
  jsc_value_object_set_property(global, "qvbInstallMessageHandlers", fn);
  g_object_unref(fn);
  g_object_unref(global);
  if (webkit_frame_is_main_frame(frame)) watchScrolling(context, ScrollWatch{webkit_web_page_get_id(page)});
  g_object_unref(context);
}

}  // namespace

extern "C" G_MODULE_EXPORT void webkit_web_extension_initialize_with_user_data(WebKitWebExtension* extension,
                                                                               const GVariant* data) {
  gExtension = extension;
  setRoutes(const_cast<GVariant*>(data));  // NOLINT(cppcoreguidelines-pro-type-const-cast): read only
  g_signal_connect(extension, "user-message-received", G_CALLBACK(extensionMessage), nullptr);
  gWorld = webkit_script_world_new_with_name(kBridgeWorldName);
  g_signal_connect(webkit_script_world_get_default(), "window-object-cleared", G_CALLBACK(pageWorldCleared),
                   nullptr);
  g_signal_connect(gWorld, "window-object-cleared", G_CALLBACK(bridgeWorldCleared), nullptr);
  g_signal_connect(extension, "page-created", G_CALLBACK(pageCreated), nullptr);
}
