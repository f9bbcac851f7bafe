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

#include <webkit2/webkit-web-extension.h>

#include <string>
#include <unordered_map>

namespace {

constexpr const char* kWorldName = "qvb-bridge";
constexpr const char* kMessageName = "qvb.script-message";

WebKitWebExtension* gExtension = nullptr;
WebKitScriptWorld* gWorld = nullptr;
std::unordered_map<guint64, guint64> gGeneration;  // frame id → document generation

struct Binding {
  WebKitFrame* frame;
  guint64 pageId;
  guint64 generation;
  std::string name;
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
  const char* uri = webkit_frame_get_uri(b->frame);
  GVariant* parameters = g_variant_new("(ssbss)", b->name.c_str(), json, webkit_frame_is_main_frame(b->frame),
                                       frameOrigin(b->frame).c_str(), uri ? uri : "");
  g_free(json);
  webkit_web_page_send_message_to_view(page, webkit_user_message_new(kMessageName, parameters), nullptr,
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

// Called by the app's isolated-world script at document start.
void installMessageHandlers(JSCValue* names, gpointer data) {
  auto* install = static_cast<InstallBinding*>(data);
  if (!jsc_value_is_array(names)) return;
  guint64 generation = gGeneration[webkit_frame_get_id(install->frame)];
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
          new Binding{WEBKIT_FRAME(g_object_ref(install->frame)), install->pageId, generation, name};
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
void pageWorldCleared(WebKitScriptWorld*, WebKitWebPage*, WebKitFrame* frame, gpointer) {
  ++gGeneration[webkit_frame_get_id(frame)];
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
  g_object_unref(context);
}

}  // namespace

extern "C" G_MODULE_EXPORT void webkit_web_extension_initialize(WebKitWebExtension* extension) {
  gExtension = extension;
  gWorld = webkit_script_world_new_with_name(kWorldName);
  g_signal_connect(webkit_script_world_get_default(), "window-object-cleared", G_CALLBACK(pageWorldCleared),
                   nullptr);
  g_signal_connect(gWorld, "window-object-cleared", G_CALLBACK(bridgeWorldCleared), nullptr);
}
