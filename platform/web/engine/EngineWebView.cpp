// WebView on WebKitGTK. Every signal arrives on GLib's default main context,
// the app's main run loop.

#include <cstring>

#include "foundation/Log.h"
#include "foundation/Value.h"
#include "web/OnceHandler.h"
#include "web/engine/EngineErrors.h"
#include "web/engine/EngineInternal.h"

namespace qvb::web::engine {

namespace {

std::string text(const char* s) { return s ? s : ""; }

void copyHeaders(SoupMessageHeaders* headers, fnd::HttpHeaders& out) {
  if (!headers) return;
  soup_message_headers_foreach(
      headers,
      [](const char* name, const char* value, gpointer data) {
        static_cast<fnd::HttpHeaders*>(data)->add(name, value);
      },
      &out);
}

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
  if (const char* method = webkit_uri_request_get_http_method(request)) out.method = method;
  copyHeaders(webkit_uri_request_get_http_headers(request), out.headers);
  return out;
}

// Script evaluation errors in the system's terms.
Error scriptError(const GError* error) {
  if (error->domain == G_IO_ERROR && error->code == G_IO_ERROR_CANCELLED)
    return Error{std::string(errors::kWebViewDomain), errors::kWebViewInvalidated, "The web view went away",
                 ""};
  long long code =
      error->domain == WEBKIT_JAVASCRIPT_ERROR && error->code != WEBKIT_JAVASCRIPT_ERROR_SCRIPT_FAILED
          ? errors::kJavaScriptResultTypeIsUnsupported
          : errors::kJavaScriptExceptionOccurred;
  return Error{std::string(errors::kWebViewDomain), code, text(error->message), ""};
}

}  // namespace

class EngineWebView final : public WebView {
 public:
  EngineWebView(const Configuration& configuration, fnd::RunLoop& loop,
                std::shared_ptr<EngineProcessPool> pool, int width, int height);
  ~EngineWebView() override;

  void start();

  const Configuration& configuration() const override { return config_; }
  void loadRequest(const Request& request) override;
  void loadHTMLString(const std::string& html, const std::string& baseUrl) override;
  void reload() override { webkit_web_view_reload(view_); }
  void stopLoading() override { webkit_web_view_stop_loading(view_); }
  void goBack() override { webkit_web_view_go_back(view_); }
  void goForward() override { webkit_web_view_go_forward(view_); }
  bool canGoBack() const override { return webkit_web_view_can_go_back(view_); }
  bool canGoForward() const override { return webkit_web_view_can_go_forward(view_); }
  std::string title() const override { return text(webkit_web_view_get_title(view_)); }
  std::string url() const override { return text(webkit_web_view_get_uri(view_)); }
  double estimatedProgress() const override { return webkit_web_view_get_estimated_load_progress(view_); }
  bool isLoading() const override { return webkit_web_view_is_loading(view_); }
  std::string customUserAgent() const override { return customUserAgent_; }
  void setCustomUserAgent(const std::string& userAgent) override;
  void evaluateJavaScript(const std::string& script, EvaluateCompletion completion = {}) override;
  void evaluateJavaScriptInFrame(const std::string& frameId, const std::string& script,
                                 EvaluateCompletion completion = {}) override;
  WebsiteDataStore& websiteDataStore() override { return pool_->websiteDataStore(); }

  // The offscreen window follows the view's size.
  void layoutSubviews() override;

  WebKitWebView* widget() const { return view_; }
  WebKitWebView* openerWidget() const { return openerView_; }

 private:
  std::shared_ptr<EngineWebView> shared_from_this() {
    return std::static_pointer_cast<EngineWebView>(View::shared_from_this());
  }
  std::weak_ptr<EngineWebView> weak_from_this() { return shared_from_this(); }
  void rebuildUserContent();
  void applyUserAgent();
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

  Configuration config_;
  fnd::RunLoop& loop_;
  std::shared_ptr<EngineProcessPool> pool_;
  GtkWidget* window_ = nullptr;
  WebKitWebView* view_ = nullptr;
  WebKitWebView* openerView_ = nullptr;
  WebKitUserContentManager* content_ = nullptr;
  WebKitSettings* settings_ = nullptr;
  GCancellable* cancellable_ = nullptr;
  std::string engineUserAgent_, customUserAgent_;
  int contentListener_ = 0;
  bool loadFailed_ = false;
  bool couldGoBack_ = false, couldGoForward_ = false;
};

EngineWebView::EngineWebView(const Configuration& configuration, fnd::RunLoop& loop,
                             std::shared_ptr<EngineProcessPool> pool, int width, int height)
    : config_(configuration), loop_(loop), pool_(std::move(pool)) {
  if (!config_.userContentController)
    config_.userContentController = std::make_shared<UserContentController>();
  customUserAgent_ = config_.customUserAgent;
  cancellable_ = g_cancellable_new();
  content_ = webkit_user_content_manager_new();
  settings_ = webkit_settings_new();
  engineUserAgent_ = text(webkit_settings_get_user_agent(settings_));
  webkit_settings_set_media_playback_requires_user_gesture(
      settings_, config_.mediaTypesRequiringUserActionForPlayback != MediaTypesRequiringUserAction::None);
  webkit_settings_set_javascript_can_open_windows_automatically(settings_, TRUE);

  auto opener = std::dynamic_pointer_cast<EngineWebView>(config_.opener.lock());
  if (opener) {
    openerView_ = opener->view_;
    view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", opener->view_,
                                         "user-content-manager", content_, "settings", settings_, nullptr));
  } else {
    view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", pool_->context(),
                                         "user-content-manager", content_, "settings", settings_, nullptr));
  }
  g_object_ref_sink(view_);
  window_ = gtk_offscreen_window_new();
  gtk_widget_set_size_request(GTK_WIDGET(view_), width, height);
  gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
  gtk_widget_show_all(window_);

  rebuildUserContent();
  applyUserAgent();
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
  for (const char* property :
       {"notify::estimated-load-progress", "notify::uri", "notify::title", "notify::is-loading"})
    g_signal_connect(view_, property, G_CALLBACK(onNotify), this);
  g_signal_connect(webkit_web_view_get_back_forward_list(view_), "changed", G_CALLBACK(onBackForwardChanged),
                   this);
  std::weak_ptr<EngineWebView> weak = weak_from_this();
  contentListener_ = config_.userContentController->addChangeListener([weak] {
    if (auto self = weak.lock()) self->rebuildUserContent();
  });
}

EngineWebView::~EngineWebView() {
  config_.userContentController->removeChangeListener(contentListener_);
  g_cancellable_cancel(cancellable_);
  g_signal_handlers_disconnect_by_data(webkit_web_view_get_back_forward_list(view_), this);
  g_signal_handlers_disconnect_by_data(view_, this);
  webkit_web_view_stop_loading(view_);
  gtk_widget_destroy(window_);
  g_object_unref(view_);
  g_object_unref(content_);
  g_object_unref(settings_);
  g_object_unref(cancellable_);
}

// The bridge world's install script comes first, so the handlers exist
// before any other script of the document runs.
void EngineWebView::rebuildUserContent() {
  webkit_user_content_manager_remove_all_scripts(content_);
  const auto& names = config_.userContentController->scriptMessageHandlerNames();
  if (!names.empty()) {
    std::string install = "qvbInstallMessageHandlers(" + fnd::toJson(fnd::Value(names)) + ");";
    WebKitUserScript* script = webkit_user_script_new_for_world(
        install.c_str(), WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES, WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START,
        kBridgeWorldName, nullptr, nullptr);
    webkit_user_content_manager_add_script(content_, script);
    webkit_user_script_unref(script);
  }
  for (const auto& s : config_.userContentController->userScripts()) {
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
  if (w <= 0 || h <= 0) return;
  // An offscreen window takes the size its child asks for.
  gtk_widget_set_size_request(GTK_WIDGET(view_), w, h);
  gtk_window_resize(GTK_WINDOW(window_), w, h);
}

void EngineWebView::applyUserAgent() {
  std::string agent = customUserAgent_;
  if (agent.empty()) {
    agent = engineUserAgent_;
    if (!config_.applicationNameForUserAgent.empty()) agent += " " + config_.applicationNameForUserAgent;
  }
  webkit_settings_set_user_agent(settings_, agent.c_str());
}

void EngineWebView::setCustomUserAgent(const std::string& userAgent) {
  customUserAgent_ = userAgent;
  applyUserAgent();
}

void EngineWebView::loadRequest(const Request& request) {
  WebKitURIRequest* r = webkit_uri_request_new(request.url.c_str());
  if (SoupMessageHeaders* headers = webkit_uri_request_get_http_headers(r))
    for (auto& [name, value] : request.headers.fields())
      soup_message_headers_replace(headers, name.c_str(), value.c_str());
  // The engine's API loads with GET only; a method or body would be dropped
  // without a word, so say so.
  if (request.method != "GET" || !request.body.empty())
    fnd::log("web: the engine loads " + request.url + " with GET and no body (asked: " + request.method +
             ")");
  fnd::trace("web load " + request.url);
  webkit_web_view_load_request(view_, r);
  g_object_unref(r);
}

void EngineWebView::loadHTMLString(const std::string& html, const std::string& baseUrl) {
  fnd::trace("web load html " + (baseUrl.empty() ? std::string("about:blank") : baseUrl));
  webkit_web_view_load_html(view_, html.c_str(), baseUrl.empty() ? nullptr : baseUrl.c_str());
}

void EngineWebView::evaluateJavaScript(const std::string& script, EvaluateCompletion completion) {
  fnd::trace("web evaluate " + script);
  // Without a completion the engine need not send the result back.
  if (!completion) {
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
        if (!value) {
          result.error = scriptError(error);
          g_error_free(error);
        } else {
          if (!jsc_value_is_undefined(value) && !jsc_value_is_null(value)) {
            gchar* json = jsc_value_to_json(value, 0);
            if (json) {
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
  auto colon = frameId.find(':');
  if (colon == std::string::npos || colon == 0 || colon + 1 == frameId.size()) return false;
  auto number = [](const std::string& digits, guint64& out) {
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

void EngineWebView::evaluateJavaScriptInFrame(const std::string& frameId, const std::string& script,
                                              EvaluateCompletion completion) {
  fnd::trace("web evaluate " + script + " (frame " + frameId + ")");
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
          result.error = error->domain == G_IO_ERROR && error->code == G_IO_ERROR_CANCELLED
                             ? scriptError(error)
                             : invalidFrame(text(error->message));
          g_error_free(error);
        } else {
          GVariant* parameters = webkit_user_message_get_parameters(answer);
          guint32 status = 2;
          const char* body = "";
          if (parameters && g_variant_is_of_type(parameters, G_VARIANT_TYPE("(us)")))
            g_variant_get(parameters, "(u&s)", &status, &body);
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
  NavigationDelegate* delegate = self->navigationDelegate();
  g_object_ref(decision);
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
    auto handler = makeOnceHandler<NavigationResponsePolicy>(
        self->loop_,
        [decision](NavigationResponsePolicy p) {
          if (p == NavigationResponsePolicy::Allow)
            webkit_policy_decision_use(decision);
          else
            webkit_policy_decision_ignore(decision);
          g_object_unref(decision);
        },
        NavigationResponsePolicy::Cancel);
    if (delegate)
      delegate->decidePolicyForNavigationResponse(*self, response, handler);
    else
      handler(NavigationResponsePolicy::Allow);
    return TRUE;
  }
  auto* nd = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
  NavigationAction action = self->convertAction(webkit_navigation_policy_decision_get_navigation_action(nd),
                                                type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION);
  auto handler = makeOnceHandler<NavigationActionPolicy>(
      self->loop_,
      [decision](NavigationActionPolicy p) {
        if (p == NavigationActionPolicy::Allow)
          webkit_policy_decision_use(decision);
        else
          webkit_policy_decision_ignore(decision);
        g_object_unref(decision);
      },
      NavigationActionPolicy::Cancel);
  if (delegate)
    delegate->decidePolicyForNavigationAction(*self, action, handler);
  else
    handler(NavigationActionPolicy::Allow);
  return TRUE;
}

void EngineWebView::onLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  auto self = static_cast<EngineWebView*>(data)->shared_from_this();
  NavigationDelegate* d = self->navigationDelegate();
  switch (event) {
    case WEBKIT_LOAD_STARTED:
      self->loadFailed_ = false;
      if (d) d->didStartProvisionalNavigation(*self);
      break;
    case WEBKIT_LOAD_REDIRECTED:
      if (d) d->didReceiveServerRedirectForProvisionalNavigation(*self);
      break;
    case WEBKIT_LOAD_COMMITTED:
      if (d) d->didCommitNavigation(*self);
      break;
    case WEBKIT_LOAD_FINISHED:
      // A failed load also ends with FINISHED; it has had its failure call.
      if (self->loadFailed_) break;
      fnd::trace("web loaded " + self->url());
      if (d) d->didFinishNavigation(*self);
      break;
  }
}

gboolean EngineWebView::onLoadFailed(WebKitWebView*, WebKitLoadEvent event, const char* uri, GError* error,
                                     gpointer data) {
  auto self = static_cast<EngineWebView*>(data)->shared_from_this();
  self->loadFailed_ = true;
  Error e = mapEngineError(g_quark_to_string(error->domain), error->code, text(error->message), text(uri));
  fnd::trace("web failed " + std::to_string(e.code) + " " + e.failingUrl);
  if (NavigationDelegate* d = self->navigationDelegate()) {
    if (event == WEBKIT_LOAD_COMMITTED)
      d->didFailNavigation(*self, e);
    else
      d->didFailProvisionalNavigation(*self, e);
  }
  return TRUE;  // no engine error page: the system shows its own
}

// A script message from the web-process extension: the frame facts in it were
// read there from the WebKitFrame, not from the page.
gboolean EngineWebView::onUserMessage(WebKitWebView*, WebKitUserMessage* message, gpointer data) {
  if (std::strcmp(webkit_user_message_get_name(message), kScriptMessageName) != 0) return FALSE;
  auto self = static_cast<EngineWebView*>(data)->shared_from_this();
  GVariant* parameters = webkit_user_message_get_parameters(message);
  if (!parameters || !g_variant_is_of_type(parameters, G_VARIANT_TYPE("(ssbsss)"))) return TRUE;
  const char *name, *json, *origin, *url, *frameId;
  gboolean isMainFrame;
  g_variant_get(parameters, "(&s&sb&s&s&s)", &name, &json, &isMainFrame, &origin, &url, &frameId);
  auto body = fnd::parseJson(json);
  if (!body) {
    fnd::log(std::string("web: dropped a message to ") + name + " whose body is not JSON");
    return TRUE;
  }
  ScriptMessage m{name, std::move(*body),
                  FrameInfo{isMainFrame != FALSE, SecurityOrigin::parse(origin), url, frameId}, self.get()};
  fnd::trace("web message " + m.name + " from " + m.frameInfo.securityOrigin.toString());
  auto controller = self->config_.userContentController;
  controller->deliver(m);
  return TRUE;
}

// A panel answered while the signal runs is answered in place; one answered
// later is held (ref) and closed then, as the engine asks.
gboolean EngineWebView::onScriptDialog(WebKitWebView*, WebKitScriptDialog* dialog, gpointer data) {
  auto self = static_cast<EngineWebView*>(data)->shared_from_this();
  UIDelegate* ui = self->uiDelegate();
  std::string message = text(webkit_script_dialog_get_message(dialog));
  FrameInfo frame = self->mainFrame();  // the engine does not name the frame of a panel
  struct State {
    WebKitScriptDialog* dialog;
    bool done = false;
    bool held = false;
  };
  auto state = std::make_shared<State>(State{dialog});
  auto finish = [state](const std::function<void(WebKitScriptDialog*)>& answer) {
    if (state->done) return;
    state->done = true;
    answer(state->dialog);
    if (state->held) {
      webkit_script_dialog_close(state->dialog);
      webkit_script_dialog_unref(state->dialog);
    }
  };
  switch (webkit_script_dialog_get_dialog_type(dialog)) {
    case WEBKIT_SCRIPT_DIALOG_ALERT: {
      auto done = makeOnceHandler<bool>(
          self->loop_, [finish](bool) { finish([](WebKitScriptDialog*) {}); }, true);
      if (ui)
        ui->runJavaScriptAlertPanel(*self, message, frame, [done] { done(true); });
      else
        done(true);
      break;
    }
    case WEBKIT_SCRIPT_DIALOG_CONFIRM:
    case WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM: {
      auto done = makeOnceHandler<bool>(
          self->loop_,
          [finish](bool ok) {
            finish([ok](WebKitScriptDialog* d) { webkit_script_dialog_confirm_set_confirmed(d, ok); });
          },
          false);
      if (ui)
        ui->runJavaScriptConfirmPanel(*self, message, frame, done);
      else
        done(false);
      break;
    }
    case WEBKIT_SCRIPT_DIALOG_PROMPT: {
      auto done = makeOnceHandler<std::optional<std::string>>(
          self->loop_,
          [finish](std::optional<std::string> answer) {
            finish([answer](WebKitScriptDialog* d) {
              if (answer) webkit_script_dialog_prompt_set_text(d, answer->c_str());
            });
          },
          std::nullopt);
      std::string defaultText = text(webkit_script_dialog_prompt_get_default_text(dialog));
      if (ui)
        ui->runJavaScriptTextInputPanel(*self, message, defaultText, frame, done);
      else
        done(std::nullopt);
      break;
    }
  }
  if (!state->done) {
    webkit_script_dialog_ref(dialog);
    state->held = true;
  }
  return TRUE;
}

GtkWidget* EngineWebView::onCreate(WebKitWebView*, WebKitNavigationAction* action, gpointer data) {
  auto self = static_cast<EngineWebView*>(data)->shared_from_this();
  UIDelegate* ui = self->uiDelegate();
  if (!ui) return nullptr;
  Configuration configuration = self->config_;
  configuration.opener = self;
  auto made = ui->createWebView(*self, configuration, self->convertAction(action, true), WindowFeatures{});
  auto engineView = std::dynamic_pointer_cast<EngineWebView>(made);
  if (!engineView) return nullptr;
  if (engineView->openerWidget() != self->view_) {
    fnd::log("web: a new window must be made from the configuration the engine offered");
    return nullptr;
  }
  return GTK_WIDGET(engineView->widget());
}

void EngineWebView::onClose(WebKitWebView*, gpointer data) {
  auto self = static_cast<EngineWebView*>(data)->shared_from_this();
  if (UIDelegate* ui = self->uiDelegate()) ui->webViewDidClose(*self);
}

void EngineWebView::onProcessTerminated(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer data) {
  auto self = static_cast<EngineWebView*>(data)->shared_from_this();
  if (NavigationDelegate* d = self->navigationDelegate()) d->webContentProcessDidTerminate(*self);
}

void EngineWebView::onNotify(GObject*, GParamSpec* pspec, gpointer data) {
  auto self = static_cast<EngineWebView*>(data)->shared_from_this();
  std::string name = pspec->name;
  if (name == "estimated-load-progress")
    self->notify(WebViewProperty::EstimatedProgress);
  else if (name == "uri")
    self->notify(WebViewProperty::Url);
  else if (name == "title")
    self->notify(WebViewProperty::Title);
  else if (name == "is-loading")
    self->notify(WebViewProperty::Loading);
}

void EngineWebView::onBackForwardChanged(WebKitBackForwardList*, WebKitBackForwardListItem*, gpointer,
                                         gpointer data) {
  auto self = static_cast<EngineWebView*>(data)->shared_from_this();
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

std::shared_ptr<WebView> makeEngineWebView(const Configuration& configuration, fnd::RunLoop& loop,
                                           std::shared_ptr<EngineProcessPool> pool, int width, int height) {
  auto view = std::make_shared<EngineWebView>(configuration, loop, std::move(pool), width, height);
  view->setFrame(ui::Rect{0, 0, static_cast<double>(width), static_cast<double>(height)});
  view->start();
  return view;
}

}  // namespace qvb::web::engine
