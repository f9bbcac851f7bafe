// WebView on WebKitGTK. Every signal arrives on GLib's default main context,
// the app's main run loop.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "foundation/AddressRules.h"
#include "foundation/Log.h"
#include "foundation/Value.h"
#include "ui/Image.h"
#include "ui/WindowSnapshot.h"
#include "web/FullScreenPlayer.h"
#include "web/engine/EngineErrors.h"
#include "web/engine/EngineInternal.h"
#include "web/engine/EngineWebViewFactory.h"

namespace qvb::web::engine {

namespace {

// Titles, addresses and messages from the engine may be null, for instance before the first load;
// they read as empty text.
std::string text(const char* s) { return s ? s : ""; }

// Requests and responses outside HTTP may have no headers, and out is then left as it was. The
// callback is a plain C function, so the target travels through the user pointer.
void copyHeaders(SoupMessageHeaders* headers, fnd::HttpHeaders& out) {
  if (!headers) return;
  soup_message_headers_foreach(
      headers,
      [](const char* name, const char* value, gpointer data) {
        static_cast<fnd::HttpHeaders*>(data)->add(name, value);
      },
      &out);
}

// The default also takes in kinds the engine may add later, so a new one reads as Other.
NavigationType navigationType(WebKitNavigationType type) {
  switch (type) {
    case WEBKIT_NAVIGATION_TYPE_LINK_CLICKED:
      return NavigationType::LinkActivated;
    case WEBKIT_NAVIGATION_TYPE_FORM_SUBMITTED:
      return NavigationType::FormSubmitted;
    case WEBKIT_NAVIGATION_TYPE_BACK_FORWARD:
      return NavigationType::BackForward;
    case WEBKIT_NAVIGATION_TYPE_RELOAD:
      return NavigationType::Reload;
    case WEBKIT_NAVIGATION_TYPE_FORM_RESUBMITTED:
      return NavigationType::FormResubmitted;
    default:
      return NavigationType::Other;
  }
}

Request convertRequest(WebKitURIRequest* request) {
  Request out;
  out.url = text(webkit_uri_request_get_uri(request));
  // Without a method from the engine, the one a new Request starts with stays.
  if (const char* method = webkit_uri_request_get_http_method(request)) out.method = method;
  copyHeaders(webkit_uri_request_get_http_headers(request), out.headers);
  return out;
}

// Script evaluation errors in the system's terms.
Error scriptError(const GError* error) {
  // The destructor cancels cancellable_, so a cancelled call means the view is gone and not that
  // the script failed.
  if (error->domain == G_IO_ERROR && error->code == G_IO_ERROR_CANCELLED)
    return Error{std::string(errors::kWebViewDomain), errors::kWebViewInvalidated, "The web view went away",
                 ""};
  // An exception in the script has a code of its own in the engine's JavaScript errors. The other
  // codes of that domain are reported as an unsupported result type, and errors of other domains
  // as an exception.
  long long code =
      error->domain == WEBKIT_JAVASCRIPT_ERROR && error->code != WEBKIT_JAVASCRIPT_ERROR_SCRIPT_FAILED
          ? errors::kJavaScriptResultTypeIsUnsupported
          : errors::kJavaScriptExceptionOccurred;
  return Error{std::string(errors::kWebViewDomain), code, text(error->message), ""};
}

// Which media need a gesture, as the engine's autoplay policy. The policy
// decides over the engine's gesture settings, and it has no video-only
// form: video alone asks a gesture for all media (the stricter choice).
WebKitAutoplayPolicy autoplayPolicy(MediaTypesRequiringUserAction types) {
  switch (types) {
    case MediaTypesRequiringUserAction::None:
      // None and Audio have a matching engine policy; Video and All both leave the switch and get
      // the denying one.
      return WEBKIT_AUTOPLAY_ALLOW;
    case MediaTypesRequiringUserAction::Audio:
      return WEBKIT_AUTOPLAY_ALLOW_WITHOUT_SOUND;
    case MediaTypesRequiringUserAction::Video:
    case MediaTypesRequiringUserAction::All:
      break;
  }
  return WEBKIT_AUTOPLAY_DENY;
}

// A user's scrolling gesture: the engine scrolls a line (40 pixels) per unit
// of a wheel or touchpad delta; a pull beyond the top moves as far.
constexpr double kScrollLineStep = 40;

}  // namespace

// Joins the platform's WebView to a WebKitGTK widget in an offscreen window. Calls go down to the
// widget; engine signals and messages from the web process come back through static handlers,
// which turn them into delegate calls, property notices and panels. Handlers take a shared
// reference first, since the app's code may drop its last one meanwhile. Build it through
// makeEngineWebView: start needs a shared_ptr owner, which a constructor does not have yet.
class EngineWebView final : public WebView, public ui::SnapshotContent {
 public:
  EngineWebView(const Configuration& configuration, fnd::RunLoop& loop,
                std::shared_ptr<EngineProcessPool> pool, int width, int height);
  ~EngineWebView() override;

  void start();

  void loadRequest(const Request& request) override;
  void loadHTMLString(const std::string& html, const std::string& baseUrl) override;
  void reload() override {
    // The old process has to end before the engine is asked to load, or the reload would run in
    // the process that still holds the removed data.
    startFreshIfDataRemoved();
    webkit_web_view_reload(view_);
  }
  void stopLoading() override { webkit_web_view_stop_loading(view_); }
  void goBack() override {
    startFreshIfDataRemoved();
    webkit_web_view_go_back(view_);
  }
  void goForward() override {
    startFreshIfDataRemoved();
    webkit_web_view_go_forward(view_);
  }
  bool canGoBack() const override { return webkit_web_view_can_go_back(view_); }
  bool canGoForward() const override { return webkit_web_view_can_go_forward(view_); }
  BackForwardList backForwardList() const override;
  void goToBackForwardListItem(const BackForwardListItem& item) override;
  std::string title() const override { return text(webkit_web_view_get_title(view_)); }
  // The engine's own address moves to a requested one as soon as a load is
  // asked for; this one moves at the commit and at same-document moves.
  std::string url() const override { return committedUrl_; }
  double estimatedProgress() const override { return webkit_web_view_get_estimated_load_progress(view_); }
  bool isLoading() const override { return webkit_web_view_is_loading(view_); }
  void evaluateJavaScript(const std::string& script, EvaluateCompletion completion = {}) override;
  void evaluateJavaScriptInFrame(const std::string& frameId, const std::string& script,
                                 EvaluateCompletion completion = {}) override;
  WebsiteDataStore& websiteDataStore() override { return pool_->websiteDataStore(); }

  // The offscreen window follows the view's size.
  void layoutSubviews() override;
  // The engine's picture of the visible page.
  void takeSnapshot(std::function<void(ui::ImagePtr)> completion) override;

  WebKitWebView* widget() const { return view_; }
  void setScrollGesturePause(double seconds) { scrollGesturePause_ = seconds; }

 protected:
  std::string engineUserAgent() const override { return engineUserAgent_; }
  void userAgentDidChange() override { webkit_settings_set_user_agent(settings_, userAgent().c_str()); }
  void backForwardGesturesDidChange() override {
    webkit_settings_set_enable_back_forward_navigation_gestures(settings_,
                                                                allowsBackForwardNavigationGestures());
  }
  void scrollPageTo(ui::Point offset) override;

 private:
  std::shared_ptr<EngineWebView> shared_from_this() {
    // The base class hands out a View pointer. The cast is unchecked, which holds because the
    // object asked is this one.
    return std::static_pointer_cast<EngineWebView>(View::shared_from_this());
  }
  // Goes through the shared pointer, so it too needs a living owner and cannot be used in the
  // constructor or destructor.
  std::weak_ptr<EngineWebView> weak_from_this() { return shared_from_this(); }
  void rebuildUserContent();
  void startFreshIfDataRemoved();
  void setCommittedUrl(std::string url);
  void pageDidScroll(GVariant* report);
  bool userScrolled(GdkEvent* event);
  void endUserScroll();
  // The engine does not say which document of the main frame a navigation or
  // panel belongs to.
  FrameInfo mainFrame() const { return FrameInfo{true, SecurityOrigin::ofUrl(url()), url(), ""}; }
  NavigationAction convertAction(WebKitNavigationAction* action, bool newWindow) const;

  static gboolean onDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision,
                                 WebKitPolicyDecisionType type, gpointer self);
  static void onLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer self);
  static gboolean onLoadFailed(WebKitWebView*, WebKitLoadEvent event, const char* uri, GError* error,
                               gpointer self);
  static gboolean onUserMessage(WebKitWebView*, WebKitUserMessage* message, gpointer self);
  static gboolean onScriptDialog(WebKitWebView*, WebKitScriptDialog* dialog, gpointer self);
  static GtkWidget* onCreate(WebKitWebView*, WebKitNavigationAction* action, gpointer self);
  static void onClose(WebKitWebView*, gpointer self);
  static void onProcessTerminated(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer self);
  static void onNotify(GObject*, GParamSpec* pspec, gpointer self);
  static void onBackForwardChanged(WebKitBackForwardList*, WebKitBackForwardListItem*, gpointer,
                                   gpointer self);
  static gboolean onScrollEvent(GtkWidget*, GdkEvent* event, gpointer self);
  static gboolean onEnterFullScreen(WebKitWebView*, gpointer self);
  static gboolean onLeaveFullScreen(WebKitWebView*, gpointer self);

  // Used for the gesture timer and for answers that must come after the call that asked.
  fnd::RunLoop& loop_;
  // Shared, so the pool with its web context outlives each view made from it.
  std::shared_ptr<EngineProcessPool> pool_;
  GtkWidget* window_ = nullptr;
  WebKitWebView* view_ = nullptr;
  WebKitUserContentManager* content_ = nullptr;
  WebKitSettings* settings_ = nullptr;
  // Handed to the asynchronous engine calls whose answer is awaited; cancelling it in the
  // destructor ends them all with a cancelled error.
  GCancellable* cancellable_ = nullptr;
  std::string engineUserAgent_, committedUrl_;
  int contentListener_ = 0;
  // Set by onLoadFailed and cleared when the next load starts; it keeps the finish that follows a
  // failure from being reported as success.
  bool loadFailed_ = false;
  // The last values reported, so that onBackForwardChanged can tell a real change from mere
  // movement in the list.
  bool couldGoBack_ = false, couldGoForward_ = false;
  // Scrolls of the page the system asked for whose answer has not come:
  // the page's own reports meanwhile are older than the answer.
  int scrollsInFlight_ = 0;
  double scrollGesturePause_ = 0.25;
  // Zero when no timer is waiting.
  fnd::RunLoop::TimerId gestureEnd_ = 0;
  // The pool's data generation this view's web process has seen.
  unsigned dataGeneration_ = 0;
};

EngineWebView::EngineWebView(const Configuration& configuration, fnd::RunLoop& loop,
                             std::shared_ptr<EngineProcessPool> pool, int width, int height)
    : WebView(configuration, loop), loop_(loop), pool_(std::move(pool)) {
  // A new view starts at the pool's present generation, so data removed and cleared before it was
  // made does not cost it its process.
  dataGeneration_ = pool_->dataGeneration();
  cancellable_ = g_cancellable_new();
  content_ = webkit_user_content_manager_new();
  settings_ = webkit_settings_new();
  // Read before userAgentDidChange puts the app's text in the same setting; afterwards the
  // engine's own could not be read from there.
  engineUserAgent_ = text(webkit_settings_get_user_agent(settings_));
  // As on the phone, a script opens a window only from a user's gesture.
  webkit_settings_set_javascript_can_open_windows_automatically(settings_, FALSE);
  // The parameter hides the method of the same name, hence this->configuration(), the one the base
  // class holds.
  WebKitWebsitePolicies* policies = webkit_website_policies_new_with_policies(
      "autoplay", autoplayPolicy(this->configuration().mediaTypesRequiringUserActionForPlayback), nullptr);

  // Empty when there is no opener, when it has gone, or when it is another kind of view; the new
  // view then stands alone in the pool's context.
  auto opener = std::dynamic_pointer_cast<EngineWebView>(this->configuration().opener.lock());
  if (opener) {
    // The engine requires a window made for its create signal to be related to the view that
    // asked. The context comes from that view, so none is named here.
    view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", opener->view_,
                                         "user-content-manager", content_, "settings", settings_,
                                         "website-policies", policies, nullptr));
  } else {
    view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", pool_->context(),
                                         "user-content-manager", content_, "settings", settings_,
                                         "website-policies", policies, nullptr));
  }
  g_object_unref(policies);
  // A new widget's reference is floating. Sinking it gives this object a reference of its own, so
  // view_ stays valid in the destructor after the window has been destroyed.
  g_object_ref_sink(view_);
  window_ = gtk_offscreen_window_new();
  gtk_widget_set_size_request(GTK_WIDGET(view_), width, height);
  gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
  gtk_widget_show_all(window_);

  // Both calls lean on what was set up above, the content manager and the settings, and make the
  // view ready before its first load.
  rebuildUserContent();
  userAgentDidChange();
}

// Signals are connected once the object is owned by a shared_ptr, so that
// each callback can keep it alive while the system's code runs.
void EngineWebView::start() {
  g_signal_connect(view_, "decide-policy", G_CALLBACK(onDecidePolicy), this);
  g_signal_connect(view_, "load-changed", G_CALLBACK(onLoadChanged), this);
  g_signal_connect(view_, "load-failed", G_CALLBACK(onLoadFailed), this);
  g_signal_connect(view_, "user-message-received", G_CALLBACK(onUserMessage), this);
  g_signal_connect(view_, "script-dialog", G_CALLBACK(onScriptDialog), this);
  g_signal_connect(view_, "create", G_CALLBACK(onCreate), this);
  g_signal_connect(view_, "close", G_CALLBACK(onClose), this);
  g_signal_connect(view_, "web-process-terminated", G_CALLBACK(onProcessTerminated), this);
  g_signal_connect(view_, "scroll-event", G_CALLBACK(onScrollEvent), this);
  g_signal_connect(view_, "enter-fullscreen", G_CALLBACK(onEnterFullScreen), this);
  g_signal_connect(view_, "leave-fullscreen", G_CALLBACK(onLeaveFullScreen), this);
  // The address is reported at commits and same-document moves instead.
  for (const char* property : {"notify::estimated-load-progress", "notify::title", "notify::is-loading"})
    g_signal_connect(view_, property, G_CALLBACK(onNotify), this);
  g_signal_connect(webkit_web_view_get_back_forward_list(view_), "changed", G_CALLBACK(onBackForwardChanged),
                   this);
  // The listener holds the view weakly: a strong reference kept in the controller would keep the
  // view alive for as long as the controller lives.
  std::weak_ptr<EngineWebView> weak = weak_from_this();
  contentListener_ = configuration().userContentController->addChangeListener([weak] {
    if (auto self = weak.lock()) self->rebuildUserContent();
  });
}

// The order matters: the sources of callbacks are cut off before the widgets go. Pending engine
// calls still get their callbacks after the cancel, but those use the source object or a weak
// pointer and not this view.
EngineWebView::~EngineWebView() {
  configuration().userContentController->removeChangeListener(contentListener_);
  if (gestureEnd_) loop_.cancel(gestureEnd_);
  g_cancellable_cancel(cancellable_);
  // The list is a separate object from the view, so its handler is not covered by the next line,
  // and it has to be reached while view_ is still held.
  g_signal_handlers_disconnect_by_data(webkit_web_view_get_back_forward_list(view_), this);
  g_signal_handlers_disconnect_by_data(view_, this);
  // Comes after the handlers are off, so a failure signal caused by stopping does not reach an
  // object that is being destroyed.
  webkit_web_view_stop_loading(view_);
  // Destroys the view inside as well; the reference taken in the constructor keeps the object
  // itself until the unref below.
  gtk_widget_destroy(window_);
  g_object_unref(view_);
  g_object_unref(content_);
  g_object_unref(settings_);
  g_object_unref(cancellable_);
}

// The bridge world's install script comes first, so the handlers exist
// before any other script of the document runs.
void EngineWebView::rebuildUserContent() {
  // The engine offers no edit of a single script here, so each change starts from an empty list
  // and adds them all again. A script added now runs in documents loaded later, not in the one on
  // show.
  webkit_user_content_manager_remove_all_scripts(content_);
  const auto& names = configuration().userContentController->scriptMessageHandlerNames();
  // Without handlers no install script is added, so pages see no bridge.
  if (!names.empty()) {
    // The names go in as JSON, which quotes them properly: handlers a and b give
    // qvbInstallMessageHandlers(["a","b"]);
    std::string install = "qvbInstallMessageHandlers(" + fnd::toJson(fnd::Value(names)) + ");";
    WebKitUserScript* script = webkit_user_script_new_for_world(
        install.c_str(), WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES, WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START,
        kBridgeWorldName, nullptr, nullptr);
    webkit_user_content_manager_add_script(content_, script);
    // The manager holds its own reference to an added script, so ours can go at once.
    webkit_user_script_unref(script);
  }
  for (const auto& s : configuration().userContentController->userScripts()) {
    // Made without a world name, so unlike the install script these run in the page's own world
    // and share its globals.
    WebKitUserScript* script = webkit_user_script_new(
        s.source.c_str(),
        s.forMainFrameOnly ? WEBKIT_USER_CONTENT_INJECT_TOP_FRAME : WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
        s.injectionTime == UserScriptInjectionTime::AtDocumentStart
            ? WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START
            : WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_END,
        nullptr, nullptr);
    webkit_user_content_manager_add_script(content_, script);
    webkit_user_script_unref(script);
  }
}

void EngineWebView::layoutSubviews() {
  WebView::layoutSubviews();
  int w = static_cast<int>(bounds().width()), h = static_cast<int>(bounds().height());
  // A view not laid out yet, or folded to nothing, keeps the widget's last size, and the page is
  // not laid out anew for an empty one.
  if (w <= 0 || h <= 0) return;
  // An offscreen window takes the size its child asks for.
  gtk_widget_set_size_request(GTK_WIDGET(view_), w, h);
  gtk_window_resize(GTK_WINDOW(window_), w, h);
}

namespace {

// A cairo surface's pixels as an image: drawn into an image surface of our
// own first, since the engine may hand back another kind of surface.
ui::ImagePtr imageOfSurface(cairo_surface_t* surface, int width, int height) {
  // Keeps the casts to unsigned sizes below from seeing a negative number.
  if (width <= 0 || height <= 0) return nullptr;
  cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  cairo_t* cr = cairo_create(image);
  cairo_set_source_surface(cr, surface, 0, 0);
  cairo_paint(cr);
  cairo_destroy(cr);
  // Drawing may still be pending in cairo; the pixels may be read directly only after a flush.
  cairo_surface_flush(image);
  const unsigned char* data = cairo_image_surface_get_data(image);
  // A row in memory may be longer than width * 4 bytes, so rows are found by the stride, while the
  // output is packed tight.
  int stride = cairo_image_surface_get_stride(image);
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * height * 4);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      // Native-endian premultiplied ARGB in a 32-bit word.
      std::uint32_t px =
          reinterpret_cast<const std::uint32_t*>(data + static_cast<std::size_t>(y) * stride)[x];
      // The shifts work on the whole word, so they give alpha, red, green and blue on either byte
      // order.
      std::uint8_t a = px >> 24;
      std::uint8_t* out = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
      auto straight = [a](std::uint32_t c) {
        // Undoes the premultiplying: a stored 64 at alpha 128 becomes 64 * 255 / 128 = 127. Zero
        // alpha would divide by zero and gives 0; the cap catches a colour above its alpha, which
        // would pass 255.
        return static_cast<std::uint8_t>(a ? std::min(255u, c * 255 / a) : 0);
      };
      out[0] = straight((px >> 16) & 0xff);
      out[1] = straight((px >> 8) & 0xff);
      out[2] = straight(px & 0xff);
      out[3] = a;
    }
  cairo_surface_destroy(image);
  return ui::Image::fromRGBA(width, height, rgba, 1);
}

}  // namespace

// The picture comes later, through the completion, which is called once: with an image, or with
// null when the engine had none or the view went away first.
void EngineWebView::takeSnapshot(std::function<void(ui::ImagePtr)> completion) {
  using Completion = std::function<void(ui::ImagePtr)>;
  // The C callback takes a bare pointer, so the completion moves to the heap; the callback's
  // unique_ptr takes it back and frees it.
  auto* data = new Completion(std::move(completion));
  webkit_web_view_get_snapshot(
      view_, WEBKIT_SNAPSHOT_REGION_VISIBLE, WEBKIT_SNAPSHOT_OPTIONS_NONE, cancellable_,
      [](GObject* source, GAsyncResult* res, gpointer user) {
        std::unique_ptr<Completion> completion(static_cast<Completion*>(user));
        GError* error = nullptr;
        cairo_surface_t* surface = webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(source), res, &error);
        ui::ImagePtr image;
        if (surface) {
          double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
          // A general cairo surface has no size to ask for; the clip of a fresh context on it
          // covers the whole surface and so gives its width and height.
          cairo_t* probe = cairo_create(surface);
          cairo_clip_extents(probe, &x1, &y1, &x2, &y2);
          cairo_destroy(probe);
          image = imageOfSurface(surface, static_cast<int>(x2 - x1), static_cast<int>(y2 - y1));
          cairo_surface_destroy(surface);
        } else {
          fnd::log(std::string("web snapshot failed: ") + (error ? error->message : "no picture"));
          if (error) g_error_free(error);
        }
        (*completion)(image);
      },
      data);
}

// A web process keeps what it has read of a site's storage; after the data
// folders were removed (and their data cleared) the next page the system
// loads starts in a new process, so it cannot see the old data. Pages the
// user navigates to meanwhile stay in the process they are in.
void EngineWebView::startFreshIfDataRemoved() {
  bool removed = pool_->dataRemoved();
  // Nothing to do when no removal is waiting and this view has seen the latest clearing; the usual
  // load keeps its process.
  if (!removed && dataGeneration_ == pool_->dataGeneration()) return;
  // A removal not cleared yet is cleared before this load goes ahead.
  dataGeneration_ = pool_->dataGeneration() + (removed ? 1 : 0);
  // The engine reports this end as TERMINATED_BY_API, which onProcessTerminated passes over.
  webkit_web_view_terminate_web_process(view_);
}

void EngineWebView::loadRequest(const Request& request) {
  // The base class hears of the load first, before the process may be ended and before the engine
  // sends signals about it.
  willLoad();
  startFreshIfDataRemoved();
  WebKitURIRequest* r = webkit_uri_request_new(request.url.c_str());
  // The engine gives no header table for addresses outside HTTP; the request's headers are then
  // left out. Replace puts the given value in place of one already there, so of a repeated name
  // the last stays.
  if (SoupMessageHeaders* headers = webkit_uri_request_get_http_headers(r))
    for (auto& [name, value] : request.headers.fields())
      soup_message_headers_replace(headers, name.c_str(), value.c_str());
  // The engine's API loads with GET only; a method or body would be dropped
  // without a word, so say so.
  if (request.method != "GET" || !request.body.empty())
    fnd::log("web: the engine loads " + fnd::addressForLog(request.url) +
             " with GET and no body (asked: " + request.method + ")");
  fnd::trace("web load " + urlTrace(request.url));
  // The engine takes its own hold on the request, so ours is dropped right after.
  webkit_web_view_load_request(view_, r);
  g_object_unref(r);
}

void EngineWebView::loadHTMLString(const std::string& html, const std::string& baseUrl) {
  willLoad();
  startFreshIfDataRemoved();
  fnd::trace("web load html " + (baseUrl.empty() ? std::string("about:blank") : fnd::addressForLog(baseUrl)));
  // Null instead of an empty text makes the engine use about:blank as the base.
  webkit_web_view_load_html(view_, html.c_str(), baseUrl.empty() ? nullptr : baseUrl.c_str());
}

void EngineWebView::evaluateJavaScript(const std::string& script, EvaluateCompletion completion) {
  fnd::trace("web evaluate " + scriptTrace(script));
  // Without a completion the engine need not send the result back.
  if (!completion) {
    // No callback and no cancellable: an error in the script goes unseen by the app, and
    // destroying the view does not cancel the call.
    webkit_web_view_evaluate_javascript(view_, script.c_str(), static_cast<gssize>(script.size()), nullptr,
                                        nullptr, nullptr, nullptr, nullptr);
    return;
  }
  auto* data = new EvaluateCompletion(std::move(completion));
  webkit_web_view_evaluate_javascript(
      view_, script.c_str(), static_cast<gssize>(script.size()), nullptr, nullptr, cancellable_,
      [](GObject* source, GAsyncResult* res, gpointer user) {
        std::unique_ptr<EvaluateCompletion> completion(static_cast<EvaluateCompletion*>(user));
        GError* error = nullptr;
        JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), res, &error);
        ScriptResult result;
        // The engine gives either a value or an error, so the error can be read without a check
        // here.
        if (!value) {
          result.error = scriptError(error);
          g_error_free(error);
        } else {
          // Undefined and null both leave the result without a value and without an error. A
          // script that ends in an assignment to nothing useful is therefore a success.
          if (!jsc_value_is_undefined(value) && !jsc_value_is_null(value)) {
            gchar* json = jsc_value_to_json(value, 0);
            if (json) {
              // The value crosses as JSON text. One with no JSON form, such as a function, leaves
              // the result's value as it started.
              if (auto parsed = fnd::parseJson(json)) result.value = std::move(*parsed);
              g_free(json);
            }
          }
          g_object_unref(value);
        }
        if (*completion) (*completion)(result);
      },
      data);
}

namespace {

// "<frame id>:<generation>", as the extension names a frame's document.
bool parseFrameId(const std::string& frameId, guint64& id, guint64& generation) {
  // "12:3" gives frame 12, generation 3. ":3" and "12:" lack a part, and "1:2:3" fails because its
  // second part, "2:3", is not all digits.
  auto colon = frameId.find(':');
  if (colon == std::string::npos || colon == 0 || colon + 1 == frameId.size()) return false;
  auto number = [](const std::string& digits, guint64& out) {
    // Nineteen digits reach at most 9999999999999999999, below the 64-bit limit of
    // 18446744073709551615, so stoull cannot throw on what passes here.
    if (digits.find_first_not_of("0123456789") != std::string::npos || digits.size() > 19) return false;
    out = std::stoull(digits);
    return true;
  };
  return number(frameId.substr(0, colon), id) && number(frameId.substr(colon + 1), generation);
}

Error invalidFrame(const std::string& why) {
  return Error{std::string(errors::kWebViewDomain), errors::kJavaScriptInvalidFrameTarget, why, ""};
}

}  // namespace

// The engine cannot address a frame from the app's side, so the script travels to the extension in
// the web process as a message. The generation goes along so that the extension can tell the
// document meant from a later one in the same frame.
void EngineWebView::evaluateJavaScriptInFrame(const std::string& frameId, const std::string& script,
                                              EvaluateCompletion completion) {
  fnd::trace("web evaluate " + scriptTrace(script) + " (frame " + frameId + ")");
  guint64 id = 0, generation = 0;
  if (!parseFrameId(frameId, id, generation)) {
    if (completion)
      loop_.post([completion = std::move(completion)] {
        completion(ScriptResult{nullptr, invalidFrame("not a frame of this web view")});
      });
    return;
  }
  WebKitUserMessage* message =
      webkit_user_message_new(kEvaluateInFrameName, g_variant_new("(tts)", id, generation, script.c_str()));
  auto* data = new EvaluateCompletion(std::move(completion));
  webkit_web_view_send_message_to_page(
      view_, message, cancellable_,
      [](GObject* source, GAsyncResult* res, gpointer user) {
        std::unique_ptr<EvaluateCompletion> completion(static_cast<EvaluateCompletion*>(user));
        GError* error = nullptr;
        WebKitUserMessage* answer =
            webkit_web_view_send_message_to_page_finish(WEBKIT_WEB_VIEW(source), res, &error);
        ScriptResult result;
        if (!answer) {
          // Only a cancelled call means that the view went. Other failures mean that nobody in the
          // web process took the message, which to the caller is a frame that is not there.
          result.error = error->domain == G_IO_ERROR && error->code == G_IO_ERROR_CANCELLED
                             ? scriptError(error)
                             : invalidFrame(text(error->message));
          g_error_free(error);
        } else {
          GVariant* parameters = webkit_user_message_get_parameters(answer);
          // The value of kNoSuchFrame: a reply of another shape falls through to the invalid-frame
          // error and is not taken for a result.
          guint32 status = 2;
          const char* body = "";
          if (parameters && g_variant_is_of_type(parameters, G_VARIANT_TYPE("(us)")))
            g_variant_get(parameters, "(u&s)", &status, &body);
          // Compared with the numbers of EvaluateStatus: 0 is kEvaluated with JSON in body, 1 is
          // kException with its text, and the rest are errors about the frame.
          if (status == 0) {
            if (auto parsed = fnd::parseJson(body)) result.value = std::move(*parsed);
          } else if (status == 1) {
            result.error = Error{std::string(errors::kWebViewDomain), errors::kJavaScriptExceptionOccurred,
                                 text(body), ""};
          } else {
            result.error = invalidFrame(text(body));
          }
          g_object_unref(answer);
        }
        if (*completion) (*completion)(result);
      },
      data);
}

// Used for policy decisions and for the create signal. A navigation that opens a new window gets
// no target frame, which is how the delegate tells it from one in this view.
NavigationAction EngineWebView::convertAction(WebKitNavigationAction* action, bool newWindow) const {
  NavigationAction out;
  out.request = convertRequest(webkit_navigation_action_get_request(action));
  out.navigationType = navigationType(webkit_navigation_action_get_navigation_type(action));
  out.isUserGesture = webkit_navigation_action_is_user_gesture(action);
  // The engine names neither the source frame nor the target frame of a
  // navigation; both read as the main frame (see the engine note).
  out.sourceFrame = mainFrame();
  if (!newWindow) out.targetFrame = mainFrame();
  return out;
}

gboolean EngineWebView::onDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision,
                                       WebKitPolicyDecisionType type, gpointer data) {
  auto self = static_cast<EngineWebView*>(data)->shared_from_this();
  // The delegate may answer after the signal has returned, so the decision is held until then.
  // decide drops that hold, so each path must call it exactly once.
  g_object_ref(decision);
  auto decide = [decision](bool allow) {
    if (allow)
      webkit_policy_decision_use(decision);
    else
      webkit_policy_decision_ignore(decision);
    g_object_unref(decision);
  };
  // A response is decided directly; the wait for cleared data below applies to navigations, which
  // come before it.
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
    auto* rd = WEBKIT_RESPONSE_POLICY_DECISION(decision);
    WebKitURIResponse* r = webkit_response_policy_decision_get_response(rd);
    NavigationResponse response;
    response.response.url = text(webkit_uri_response_get_uri(r));
    response.response.statusCode = static_cast<int>(webkit_uri_response_get_status_code(r));
    response.response.mimeType = text(webkit_uri_response_get_mime_type(r));
    copyHeaders(webkit_uri_response_get_http_headers(r), response.response.headers);
    response.isForMainFrame = webkit_response_policy_decision_is_main_frame_main_resource(rd);
    response.canShowMimeType = webkit_response_policy_decision_is_mime_type_supported(rd);
    // The true returned after this tells the engine that the decision is taken care of, and it
    // then waits for use or ignore instead of applying its default.
    self->decideNavigationResponse(
        response, [decide](NavigationResponsePolicy p) { decide(p == NavigationResponsePolicy::Allow); });
    return TRUE;
  }
  // The two remaining kinds, a navigation and a new window, share one decision class, so the cast
  // fits both.
  auto* nd = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
  NavigationAction action = self->convertAction(webkit_navigation_policy_decision_get_navigation_action(nd),
                                                type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION);
  // A navigation goes ahead only once website data removed since is gone
  // from the engine's memory too.
  std::weak_ptr<EngineWebView> weak = self;
  self->pool_->whenDataCurrent([weak, action, decide] {
    auto view = weak.lock();
    if (!view) {
      decide(false);
      return;
    }
    view->decideNavigationAction(
        action, [decide](NavigationActionPolicy p) { decide(p == NavigationActionPolicy::Allow); });
  });
  return TRUE;
}

void EngineWebView::onLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  auto self = static_cast<EngineWebView*>(data)->shared_from_this();
  NavigationDelegate* d = self->navigationDelegate();
  switch (event) {
    case WEBKIT_LOAD_STARTED:
      // Cleared here and not at the finish, so a failure mark cannot outlive the load it belongs
      // to.
      self->loadFailed_ = false;
      if (d) d->didStartProvisionalNavigation(*self);
      break;
    case WEBKIT_LOAD_REDIRECTED:
      if (d) d->didReceiveServerRedirectForProvisionalNavigation(*self);
      break;
    case WEBKIT_LOAD_COMMITTED:
      // Now the engine's address is the committed one.
      self->setCommittedUrl(text(webkit_web_view_get_uri(self->view_)));
      if (d) d->didCommitNavigation(*self);
      break;
    case WEBKIT_LOAD_FINISHED:
      // A failed load also ends with FINISHED; it has had its failure call.
      if (self->loadFailed_) break;
      fnd::trace("web loaded " + self->urlTrace(self->url()));
      if (d) d->didFinishNavigation(*self);
      break;
  }
}

gboolean EngineWebView::onLoadFailed(WebKitWebView*, WebKitLoadEvent event, const char* uri, GError* error,
                                     gpointer data) {
  auto self = static_cast<EngineWebView*>(data)->shared_from_this();
  // Set before the delegate hears of the failure, because the engine sends FINISHED for the same
  // load afterwards.
  self->loadFailed_ = true;
  // Whether the network is up goes into the mapping along with the engine's domain and code.
  Error e = mapEngineError(g_quark_to_string(error->domain), error->code, text(error->message), text(uri),
                           g_network_monitor_get_network_available(g_network_monitor_get_default()));
  fnd::trace("web failed " + std::to_string(e.code) + " " + self->urlTrace(e.failingUrl));
  if (NavigationDelegate* d = self->navigationDelegate()) {
    // The event tells how far the load had come: after the commit a page was already arriving,
    // before it the old page is still in place, and the delegate has a call for each.
    if (event == WEBKIT_LOAD_COMMITTED)
      d->didFailNavigation(*self, e);
    else
      d->didFailProvisionalNavigation(*self, e);
  }
  return TRUE;  // no engine error page: the system shows its own
}

void EngineWebView::setCommittedUrl(std::string url) {
  // Loading the same address again sends no Url notice, and neither does a same-document report
  // that repeats what the commit said.
  if (url == committedUrl_) return;
  committedUrl_ = std::move(url);
  notify(WebViewProperty::Url);
}

// What the web-process extension tells of the page. A script message's frame
// facts were read there from the WebKitFrame, not from the page.
gboolean EngineWebView::onUserMessage(WebKitWebView*, WebKitUserMessage* message, gpointer data) {
  const char* name = webkit_user_message_get_name(message);
  GVariant* parameters = webkit_user_message_get_parameters(message);
  auto self = static_cast<EngineWebView*>(data)->shared_from_this();
  if (std::strcmp(name, kSameDocumentUrlName) == 0) {
    // The type is checked before reading, since g_variant_get requires a matching format. A
    // message of another shape is dropped but counts as handled.
    if (parameters && g_variant_is_of_type(parameters, G_VARIANT_TYPE(kSameDocumentUrlType))) {
      const char* url = nullptr;
      g_variant_get(parameters, "(&s)", &url);
      self->setCommittedUrl(url);
    }
    return TRUE;
  }
  if (std::strcmp(name, kPageScrollName) == 0) {
    // The answer to a scroll the system asked for is the newer news.
    if (self->scrollsInFlight_ == 0) self->pageDidScroll(parameters);
    return TRUE;
  }
  // False leaves an unknown message to the engine's default handling.
  if (std::strcmp(name, kScriptMessageName) != 0) return FALSE;
  if (!parameters || !g_variant_is_of_type(parameters, G_VARIANT_TYPE(kScriptMessageType))) return TRUE;
  const char *handler, *json, *origin, *url, *frameId;
  // Must be a gboolean: g_variant_get writes a whole int for "b", which would run past a bool.
  gboolean isMainFrame;
  // The texts are lent by the message, which lives for the length of this handler; their order is
  // that of kScriptMessageType.
  g_variant_get(parameters, "(&s&sb&s&s&s)", &handler, &json, &isMainFrame, &origin, &url, &frameId);
  auto body = fnd::parseJson(json);
  if (!body) {
    fnd::log(std::string("web: dropped a message to ") + handler + " whose body is not JSON");
    return TRUE;
  }
  // The frame id goes along in FrameInfo, so a handler can later answer into the same document
  // through evaluateJavaScriptInFrame.
  ScriptMessage m{handler, std::move(*body),
                  FrameInfo{isMainFrame != FALSE, SecurityOrigin::parse(origin), url, frameId}, self.get()};
  fnd::trace("web message " + m.name + " from " + m.frameInfo.securityOrigin.toString());
  auto controller = self->configuration().userContentController;
  controller->deliver(m);
  return TRUE;
}

// A page's video going full screen shows the platform's player page. The
// engine goes on with its own full screen too (FALSE): its window is
// offscreen, and the page's document then leaves full screen as usual.
gboolean EngineWebView::onEnterFullScreen(WebKitWebView*, gpointer data) {
  // Keeps the view alive while the player page is brought up, as that runs code outside this
  // class.
  auto self = static_cast<EngineWebView*>(data)->shared_from_this();
  FullScreenPlayerViewController::enterFullScreen(*static_cast<EngineWebView*>(data));
  return FALSE;
}

gboolean EngineWebView::onLeaveFullScreen(WebKitWebView*, gpointer data) {
  auto self = static_cast<EngineWebView*>(data)->shared_from_this();
  FullScreenPlayerViewController::leaveFullScreen(*static_cast<EngineWebView*>(data));
  return FALSE;
}

// A panel answered while the signal runs is answered in place; one answered
// later is held (ref) and closed then, as the engine asks.
gboolean EngineWebView::onScriptDialog(WebKitWebView*, WebKitScriptDialog* dialog, gpointer data) {
  // A panel is the app's code and may close the view, so the view is held while the signal runs.
  auto self = static_cast<EngineWebView*>(data)->shared_from_this();
  std::string message = text(webkit_script_dialog_get_message(dialog));
  FrameInfo frame = self->mainFrame();  // the engine does not name the frame of a panel
  // Shared by this function and the panel's answer, whichever comes last: done marks an answer
  // given, held a dialog kept past the signal.
  struct State {
    WebKitScriptDialog* dialog;
    bool done = false;
    bool held = false;
  };
  auto state = std::make_shared<State>(State{dialog});
  auto finish = [state](const std::function<void(WebKitScriptDialog*)>& answer) {
    // The first answer counts; a second one would touch a dialog that may already be closed and
    // released.
    if (state->done) return;
    state->done = true;
    // The answer is written before the close, because closing is what lets the page's script go on
    // with it.
    answer(state->dialog);
    if (state->held) {
      webkit_script_dialog_close(state->dialog);
      webkit_script_dialog_unref(state->dialog);
    }
  };
  switch (webkit_script_dialog_get_dialog_type(dialog)) {
    case WEBKIT_SCRIPT_DIALOG_ALERT:
      // An alert has nothing to write, but its answer still has to pass through finish, which
      // closes a held dialog and frees the waiting page.
      self->runAlertPanel(message, frame, [finish] { finish([](WebKitScriptDialog*) {}); });
      break;
    // The engine takes the answer to leaving a page through the same call as an ordinary confirm.
    case WEBKIT_SCRIPT_DIALOG_CONFIRM:
    case WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM:
      self->runConfirmPanel(message, frame, [finish](bool ok) {
        finish([ok](WebKitScriptDialog* d) { webkit_script_dialog_confirm_set_confirmed(d, ok); });
      });
      break;
    case WEBKIT_SCRIPT_DIALOG_PROMPT:
      self->runTextInputPanel(message, text(webkit_script_dialog_prompt_get_default_text(dialog)), frame,
                              [finish](const std::optional<std::string>& answer) {
                                finish([answer](WebKitScriptDialog* d) {
                                  // Without a text set, the page's prompt() returns null, as when
                                  // the user cancels; an empty text is set and returns an empty
                                  // string.
                                  if (answer) webkit_script_dialog_prompt_set_text(d, answer->c_str());
                                });
                              });
      break;
  }
  // Checked after the panel has been started: one that answered at once needs no hold, and the
  // engine closes it when the signal returns.
  if (!state->done) {
    webkit_script_dialog_ref(dialog);
    state->held = true;
  }
  return TRUE;
}

// Null refuses the window, as when the app makes none or makes another kind of view. Otherwise the
// engine loads the address into the returned widget by itself, so the app need not load it again.
GtkWidget* EngineWebView::onCreate(WebKitWebView*, WebKitNavigationAction* action, gpointer data) {
  auto self = static_cast<EngineWebView*>(data)->shared_from_this();
  auto made = std::dynamic_pointer_cast<EngineWebView>(
      self->requestNewWindow(self->convertAction(action, true), WindowFeatures{}));
  return made ? GTK_WIDGET(made->widget()) : nullptr;
}

void EngineWebView::onClose(WebKitWebView*, gpointer data) {
  auto self = static_cast<EngineWebView*>(data)->shared_from_this();
  if (UIDelegate* ui = self->uiDelegate()) ui->webViewDidClose(*self);
}

void EngineWebView::onProcessTerminated(WebKitWebView*, WebKitWebProcessTerminationReason reason,
                                        gpointer data) {
  // Only a process that ended on its own is news: this view ends one itself
  // to start fresh (startFreshIfDataRemoved).
  if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) return;
  auto self = static_cast<EngineWebView*>(data)->shared_from_this();
  if (NavigationDelegate* d = self->navigationDelegate()) d->webContentProcessDidTerminate(*self);
}

void EngineWebView::onNotify(GObject*, GParamSpec* pspec, gpointer data) {
  auto self = static_cast<EngineWebView*>(data)->shared_from_this();
  // The handler serves three properties, so the one that changed is told by its name; the values
  // themselves are read from the engine when someone asks.
  std::string name = pspec->name;
  if (name == "estimated-load-progress")
    self->notify(WebViewProperty::EstimatedProgress);
  else if (name == "title")
    self->notify(WebViewProperty::Title);
  else if (name == "is-loading")
    self->notify(WebViewProperty::Loading);
}

void EngineWebView::onBackForwardChanged(WebKitBackForwardList*, WebKitBackForwardListItem*, gpointer,
                                         gpointer data) {
  auto self = static_cast<EngineWebView*>(data)->shared_from_this();
  // The list changes with each new page, the two answers seldom: going from a first page to a
  // second turns canGoBack on and gives one notice, a third page gives none.
  bool back = self->canGoBack(), forward = self->canGoForward();
  if (back != self->couldGoBack_) {
    self->couldGoBack_ = back;
    self->notify(WebViewProperty::CanGoBack);
  }
  if (forward != self->couldGoForward_) {
    self->couldGoForward_ = forward;
    self->notify(WebViewProperty::CanGoForward);
  }
}

// ---- History ----

namespace {

// An item keeps the engine's item alive, which is also its identity.
BackForwardListItem historyItem(WebKitBackForwardListItem* item) {
  g_object_ref(item);
  return BackForwardListItem{
      text(webkit_back_forward_list_item_get_uri(item)), text(webkit_back_forward_list_item_get_title(item)),
      std::shared_ptr<const void>(item, [](const void* p) {
        g_object_unref(const_cast<void*>(p));  // NOLINT(cppcoreguidelines-pro-type-const-cast)
      })};
}

}  // namespace

BackForwardList EngineWebView::backForwardList() const {
  WebKitBackForwardList* list = webkit_web_view_get_back_forward_list(view_);
  BackForwardList out;
  GList* back = webkit_back_forward_list_get_back_list(list);
  int backLength = static_cast<int>(g_list_length(back));
  // Frees the list alone; the items in it belong to the engine.
  g_list_free(back);
  // Positions count from the current page, -1 being the one just before it. With three pages
  // behind, i runs -3, -2, -1, so backList goes from the oldest to the nearest.
  for (int i = -backLength; i < 0; ++i)
    if (auto* item = webkit_back_forward_list_get_nth_item(list, i))
      out.backList.push_back(historyItem(item));
  if (auto* current = webkit_back_forward_list_get_current_item(list)) out.currentItem = historyItem(current);
  GList* forward = webkit_back_forward_list_get_forward_list(list);
  int forwardLength = static_cast<int>(g_list_length(forward));
  g_list_free(forward);
  // Runs 1, 2 and on, so forwardList starts with the nearest page.
  for (int i = 1; i <= forwardLength; ++i)
    if (auto* item = webkit_back_forward_list_get_nth_item(list, i))
      out.forwardList.push_back(historyItem(item));
  return out;
}

void EngineWebView::goToBackForwardListItem(const BackForwardListItem& wanted) {
  BackForwardList list = backForwardList();
  auto in = [&](const std::vector<BackForwardListItem>& items) {
    return std::any_of(items.begin(), items.end(), [&](const auto& i) { return i.sameItem(wanted); });
  };
  // An item no longer in the list, or the current one, is ignored. The check comes before
  // startFreshIfDataRemoved, so such a call does not cost the page its process.
  if (!in(list.backList) && !in(list.forwardList)) return;
  startFreshIfDataRemoved();
  // The match above shows that the identity is one of this list's items, so the cast back to the
  // engine's type holds; wanted keeps it alive for the call.
  auto* item = static_cast<WebKitBackForwardListItem*>(const_cast<void*>(wanted.identity.get()));  // NOLINT
  webkit_web_view_go_to_back_forward_list_item(view_, item);
}

// ---- Scrolling ----

void EngineWebView::scrollPageTo(ui::Point offset) {
  // Raised for each request and lowered once in its callback, failures included. A missed lowering
  // would make onUserMessage ignore the page's own scroll reports from then on.
  ++scrollsInFlight_;
  // The view is held weakly by a heap copy, because the callback can come after the view has gone;
  // the callback frees the copy in any case.
  auto* weak = new std::weak_ptr<EngineWebView>(weak_from_this());
  webkit_web_view_send_message_to_page(
      view_, webkit_user_message_new(kScrollPageName, g_variant_new(kScrollPageType, offset.x, offset.y)),
      cancellable_,
      [](GObject* source, GAsyncResult* res, gpointer data) {
        std::unique_ptr<std::weak_ptr<EngineWebView>> weak(static_cast<std::weak_ptr<EngineWebView>*>(data));
        GError* error = nullptr;
        WebKitUserMessage* answer =
            webkit_web_view_send_message_to_page_finish(WEBKIT_WEB_VIEW(source), res, &error);
        // No page to scroll (none loaded yet, or the view went): nothing to follow.
        if (error) g_error_free(error);
        auto self = weak->lock();
        if (self) {
          --self->scrollsInFlight_;
          // The answer has the shape of a page-scroll report, so it takes the same way in and
          // corrects the position when the page could not go as far as asked.
          if (answer) self->pageDidScroll(webkit_user_message_get_parameters(answer));
        }
        if (answer) g_object_unref(answer);
      },
      weak);
}

void EngineWebView::pageDidScroll(GVariant* report) {
  // Checks the shape for both callers, the page's reports and the scroll answers; null or another
  // type is ignored.
  if (!report || !g_variant_is_of_type(report, G_VARIANT_TYPE(kPageScrollType))) return;
  double x, y, width, height;
  g_variant_get(report, kPageScrollType, &x, &y, &width, &height);
  if (x < 0 || y < 0) return;  // the extension had no page to read
  pageScrollView().pageDidScroll({x, y}, {width, height});
}

gboolean EngineWebView::onScrollEvent(GtkWidget*, GdkEvent* event, gpointer data) {
  auto self = static_cast<EngineWebView*>(data)->shared_from_this();
  // True keeps the event from the engine: the pull beyond the top took it.
  return self->userScrolled(event) ? TRUE : FALSE;
}

bool EngineWebView::userScrolled(GdkEvent* event) {
  // A touchpad says when the fingers leave it, so the gesture ends at once and not after the
  // pause. The event still goes on to the engine.
  if (gdk_event_is_scroll_stop_event(event)) {
    endUserScroll();
    return false;
  }
  double dx = 0, dy = 0;
  GdkScrollDirection direction;
  // True for a wheel's whole steps, which count as one unit up or down; sideways steps give 0.
  // Smooth events have no direction and bring deltas instead.
  if (gdk_event_get_scroll_direction(event, &direction))
    dy = direction == GDK_SCROLL_UP ? -1 : direction == GDK_SCROLL_DOWN ? 1 : 0;
  else
    gdk_event_get_scroll_deltas(event, &dx, &dy);
  // One wheel step down gives 1 * 40 = 40 pixels, a touchpad delta of -0.5 gives -20.
  bool taken = pageScrollView().userDidScroll(dy * kScrollLineStep);
  // The timer starts over with each event, so the gesture ends once no scrolling has come for the
  // whole pause. This is the end for a wheel, which sends no stop.
  if (gestureEnd_) loop_.cancel(gestureEnd_);
  std::weak_ptr<EngineWebView> weak = weak_from_this();
  gestureEnd_ = loop_.postAfter(scrollGesturePause_, [weak] {
    if (auto self = weak.lock()) {
      // Cleared first, so that a scroll started from the call below does not try to cancel a timer
      // that has already fired.
      self->gestureEnd_ = 0;
      self->pageScrollView().userDidEndScrolling();
    }
  });
  return taken;
}

void EngineWebView::endUserScroll() {
  if (gestureEnd_) loop_.cancel(gestureEnd_);
  // Forgotten before the page scroll view is told, for the same reason as in the timer.
  gestureEnd_ = 0;
  pageScrollView().userDidEndScrolling();
}

std::shared_ptr<WebView> makeEngineWebView(const Configuration& configuration, fnd::RunLoop& loop,
                                           std::shared_ptr<EngineProcessPool> pool, int width, int height,
                                           double scrollGesturePause) {
  // The shared pointer must exist before start, which takes a weak one from it. The pause and
  // frame are set in between, so both are in place before the first signal can arrive.
  auto view = std::make_shared<EngineWebView>(configuration, loop, std::move(pool), width, height);
  view->setScrollGesturePause(scrollGesturePause);
  view->setFrame(ui::Rect{0, 0, static_cast<double>(width), static_cast<double>(height)});
  view->start();
  return view;
}

// Sends a smooth scroll event through GTK, so it passes onScrollEvent like one from a device.
// False means that nothing was sent: another kind of view, or a widget without a window yet.
bool deliverScroll(WebView& view, double dx, double dy, bool stop) {
  auto* engineView = dynamic_cast<EngineWebView*>(&view);
  if (!engineView) return false;
  GtkWidget* widget = GTK_WIDGET(engineView->widget());
  GdkWindow* window = gtk_widget_get_window(widget);
  if (!window) return false;
  GdkEvent* event = gdk_event_new(GDK_SCROLL);
  // Freeing the event also releases its window, so the event needs a reference of its own.
  event->scroll.window = GDK_WINDOW(g_object_ref(window));
  event->scroll.send_event = TRUE;
  event->scroll.time = GDK_CURRENT_TIME;
  // The middle of the widget, so the scroll meets the page and not an edge.
  event->scroll.x = gtk_widget_get_allocated_width(widget) / 2.0;
  event->scroll.y = gtk_widget_get_allocated_height(widget) / 2.0;
  event->scroll.direction = GDK_SCROLL_SMOOTH;
  // In the engine's line units, not pixels; userScrolled multiplies the vertical one by
  // kScrollLineStep.
  event->scroll.delta_x = dx;
  event->scroll.delta_y = dy;
  event->scroll.is_stop = stop;
  gdk_event_set_device(event,
                       gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_window_get_display(window))));
  gtk_widget_event(widget, event);
  gdk_event_free(event);
  return true;
}

namespace {

// A click of the primary button, through GTK as the pointer gives it: for
// the second of quick clicks GTK adds its double-press event.
void clickWidget(GtkWidget* widget, double x, double y, int clicks) {
  GdkWindow* window = gtk_widget_get_window(widget);
  if (!window) return;
  GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_window_get_display(window)));
  std::vector<GdkEventType> types;
  for (int i = 0; i < clicks; ++i) {
    types.push_back(GDK_BUTTON_PRESS);
    // Two clicks give press, release, press, double press, release; one click gives press and
    // release.
    if (i == 1) types.push_back(GDK_2BUTTON_PRESS);
    types.push_back(GDK_BUTTON_RELEASE);
  }
  for (GdkEventType type : types) {
    GdkEvent* event = gdk_event_new(type);
    // One reference for each event, since each is freed at the end of its turn.
    event->button.window = GDK_WINDOW(g_object_ref(window));
    event->button.send_event = TRUE;
    event->button.time = GDK_CURRENT_TIME;
    event->button.x = x;
    event->button.y = y;
    event->button.button = GDK_BUTTON_PRIMARY;
    gdk_event_set_device(event, pointer);
    gtk_widget_event(widget, event);
    gdk_event_free(event);
  }
}

}  // namespace

bool deliverClick(WebView& view, double x, double y, int clicks) {
  auto* engineView = dynamic_cast<EngineWebView*>(&view);
  // The window is checked here too, so that true means the clicks were really sent; clickWidget
  // would return without a word.
  if (!engineView || !gtk_widget_get_window(GTK_WIDGET(engineView->widget()))) return false;
  // Zero or less counts as one click and more than two as two, the most for which clickWidget adds
  // the matching events.
  clickWidget(GTK_WIDGET(engineView->widget()), x, y, std::clamp(clicks, 1, 2));
  return true;
}

}  // namespace qvb::web::engine
