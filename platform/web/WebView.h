#pragma once
// The web view as the system uses it: configuration, delegates, loading,
// history, script evaluation, script messages, user agent, cookies and
// website data. Two implementations: HeadlessWebView (no engine, scripted by
// tests) and engine/EngineWebView (WebKitGTK). Made through a WebViewFactory,
// so the system never names either.
//
// Threads: every call, every delegate call and every completion happens on
// the main thread (the app's fnd::RunLoop). Completions always run later,
// never inside the call that asked for them.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/RunLoop.h"
#include "ui/GestureRecognizer.h"
#include "ui/ScrollView.h"
#include "ui/View.h"
#include "web/PageScrollView.h"
#include "web/UserContentController.h"
#include "web/WebTypes.h"

namespace qvb::web {

class WebView;

// The cookies and other data of a process pool; shared by every web view of
// that pool. Completions run on the main thread, after the call returns.
class WebsiteDataStore {
 public:
  virtual ~WebsiteDataStore() = default;

  virtual void getAllCookies(std::function<void(std::vector<Cookie>)> completion) = 0;
  // Replaces a cookie of the same name, domain and path.
  virtual void setCookie(const Cookie& cookie, std::function<void()> completion = {}) = 0;
  virtual void deleteCookie(const Cookie& cookie, std::function<void()> completion = {}) = 0;
  // Removes the data of those types modified at or after `since` (seconds
  // since 1970; 0 for all of it).
  virtual void removeData(WebsiteDataTypes types, double since, std::function<void()> completion = {}) = 0;
};

// Web views of one pool share one cookie store and session. Made by the
// factory; a configuration without one gets the factory's default pool.
class ProcessPool {
 public:
  virtual ~ProcessPool() = default;
  virtual WebsiteDataStore& websiteDataStore() = 0;
};

// Which media need a user action before they play.
enum class MediaTypesRequiringUserAction { None, Audio, Video, All };

struct Configuration {
  std::shared_ptr<ProcessPool> processPool;
  std::shared_ptr<UserContentController> userContentController = std::make_shared<UserContentController>();
  // Appended, after one space, to the engine's own user agent; not used when
  // a custom user agent is set.
  std::string applicationNameForUserAgent;
  // The whole user agent, replacing the engine's; empty: the engine's.
  std::string customUserAgent;
  MediaTypesRequiringUserAction mediaTypesRequiringUserActionForPlayback = MediaTypesRequiringUserAction::All;
  bool allowsInlineMediaPlayback = false;
  bool allowsAirPlayForMediaPlayback = true;
  // Set by the engine when it asks for a new window (UIDelegate::createWebView):
  // the web view that opens it. A web view made from this configuration
  // becomes that window.
  std::weak_ptr<WebView> opener;
};

using DecisionHandler = std::function<void(NavigationActionPolicy)>;
using ResponseDecisionHandler = std::function<void(NavigationResponsePolicy)>;

// Load events and policy questions. Each member has a default: the policy
// questions allow, the events do nothing. A decision handler must be called
// once, now or later; one dropped without a call cancels.
class NavigationDelegate {
 public:
  virtual ~NavigationDelegate() = default;

  virtual void decidePolicyForNavigationAction(WebView& webView, const NavigationAction& action,
                                               DecisionHandler decisionHandler) {
    decisionHandler(NavigationActionPolicy::Allow);
  }
  virtual void decidePolicyForNavigationResponse(WebView& webView, const NavigationResponse& response,
                                                 ResponseDecisionHandler decisionHandler) {
    decisionHandler(NavigationResponsePolicy::Allow);
  }
  virtual void didStartProvisionalNavigation(WebView& webView) {}
  virtual void didReceiveServerRedirectForProvisionalNavigation(WebView& webView) {}
  virtual void didFailProvisionalNavigation(WebView& webView, const Error& error) {}
  virtual void didCommitNavigation(WebView& webView) {}
  virtual void didFinishNavigation(WebView& webView) {}
  virtual void didFailNavigation(WebView& webView, const Error& error) {}
  virtual void webContentProcessDidTerminate(WebView& webView) {}
};

struct WindowFeatures {
  std::optional<double> x, y, width, height;
};

// Windows and JavaScript panels. Defaults: no new window; an alert is
// dismissed, a confirm answers false, a prompt answers nothing.
class UIDelegate {
 public:
  virtual ~UIDelegate() = default;

  // The page asks for a new window (window.open, target "_blank"). Return a
  // web view made from `configuration` to show it, or null for none.
  virtual std::shared_ptr<WebView> createWebView(WebView& webView, const Configuration& configuration,
                                                 const NavigationAction& action,
                                                 const WindowFeatures& features) {
    return nullptr;
  }
  // The page called window.close().
  virtual void webViewDidClose(WebView& webView) {}
  virtual void runJavaScriptAlertPanel(WebView& webView, const std::string& message, const FrameInfo& frame,
                                       std::function<void()> completionHandler) {
    completionHandler();
  }
  virtual void runJavaScriptConfirmPanel(WebView& webView, const std::string& message, const FrameInfo& frame,
                                         std::function<void(bool)> completionHandler) {
    completionHandler(false);
  }
  virtual void runJavaScriptTextInputPanel(
      WebView& webView, const std::string& prompt, const std::string& defaultText, const FrameInfo& frame,
      std::function<void(std::optional<std::string>)> completionHandler) {
    completionHandler(std::nullopt);
  }
};

// Observable properties, reported after they change.
enum class WebViewProperty { EstimatedProgress, Url, Title, Loading, CanGoBack, CanGoForward };

// What every web view does alike is written here once: the configuration,
// the user agent in effect, asking the delegates (or taking the documented
// default), panels, new windows and the scroll view. An implementation
// supplies the primitives: loading, scripts, the engine's own agent, and
// moving its page.
class WebView : public ui::View {
 public:
  ~WebView() override;
  std::string className() const override { return "WKWebView"; }

  // The configuration it was made with; its user content controller is live.
  const Configuration& configuration() const { return configuration_; }

  // Non-owning; the owner clears them before it goes.
  void setNavigationDelegate(NavigationDelegate* delegate) { navigationDelegate_ = delegate; }
  NavigationDelegate* navigationDelegate() const { return navigationDelegate_; }
  void setUIDelegate(UIDelegate* delegate) { uiDelegate_ = delegate; }
  UIDelegate* uiDelegate() const { return uiDelegate_; }
  // Whether a horizontal swipe goes back and forward in the history; off by
  // default. While it is allowed the web view carries two screen-edge pans
  // (the left edge goes back, the right forward, in that order among its
  // recognizers), both with the action "handleNavigationTransition:", which
  // others may reuse: a pan that ends rightward goes back, leftward forward,
  // when the history allows. The engine's own swipe setting follows.
  bool allowsBackForwardNavigationGestures() const { return backForwardGestures_; }
  void setAllowsBackForwardNavigationGestures(bool allows);
  // The edge pans' action: see above.
  void handleNavigationTransition(ui::GestureRecognizer& recognizer);

  // What the web view's factory runs first in each of its loads; the
  // factory sets it when it makes the web view.
  using LoadHook = std::function<void(WebView& webView)>;
  void setLoadHook(std::shared_ptr<const LoadHook> hook) { loadHook_ = std::move(hook); }

  virtual void loadRequest(const Request& request) = 0;
  virtual void loadHTMLString(const std::string& html, const std::string& baseUrl) = 0;
  virtual void reload() = 0;
  virtual void stopLoading() = 0;
  virtual void goBack() = 0;
  virtual void goForward() = 0;
  virtual bool canGoBack() const = 0;
  virtual bool canGoForward() const = 0;
  // The history as it is now.
  virtual BackForwardList backForwardList() const = 0;
  // Goes to an item of the back or forward list, as goBack() goes one back
  // (a back-forward navigation). An item no longer in the list, or the
  // current one, does nothing.
  virtual void goToBackForwardListItem(const BackForwardListItem& item) = 0;

  virtual std::string title() const = 0;
  // The committed address of the main frame: it changes when a load commits
  // and at a same-document navigation (a fragment, history.pushState), not
  // when a load starts; empty before the first commit.
  virtual std::string url() const = 0;
  // 0 to 1.
  virtual double estimatedProgress() const = 0;
  virtual bool isLoading() const = 0;

  // Empty: the engine's own agent (with the configuration's application name).
  const std::string& customUserAgent() const { return customUserAgent_; }
  // Pages loaded from now on see it.
  void setCustomUserAgent(const std::string& userAgent);
  // The agent in effect: the custom one, else the engine's own followed by
  // one space and the configuration's application name (when it has one).
  std::string userAgent() const;

  // Runs the script in the main frame's page world; the completion gets the
  // value of the last expression converted to JSON, or an error.
  using EvaluateCompletion = std::function<void(const ScriptResult& result)>;
  virtual void evaluateJavaScript(const std::string& script, EvaluateCompletion completion = {}) = 0;
  // The same in the page world of one frame, named by the frameId of its
  // FrameInfo. When that frame is gone or now shows another document, nothing
  // runs anywhere and the completion gets kJavaScriptInvalidFrameTarget.
  virtual void evaluateJavaScriptInFrame(const std::string& frameId, const std::string& script,
                                         EvaluateCompletion completion = {}) = 0;

  // The store of this web view's process pool.
  virtual WebsiteDataStore& websiteDataStore() = 0;

  // As loadRequest() and evaluateJavaScript(), with `traceText` in the trace
  // in place of the address (its load, end and failure) or the script: for
  // those that carry tokens or other secrets. Main thread.
  void loadRequestTraced(const Request& request, const std::string& traceText);
  // An empty `frameId` is the main frame.
  void evaluateJavaScriptTraced(const std::string& script, const std::string& traceText,
                                EvaluateCompletion completion = {}, const std::string& frameId = {});

  // Property observation; an observer may remove itself while called.
  using PropertyObserver = std::function<void(WebView& webView, WebViewProperty property)>;
  int addObserver(PropertyObserver observer);
  void removeObserver(int id);

  // The page's scroll view: the first subview, filling the web view. It
  // follows the page's scrolling, setting its offset scrolls the page, and
  // the user's scrolling gestures are its drags (see PageScrollView.h).
  ui::ScrollView& scrollView() { return *scrollView_; }
  const ui::ScrollView& scrollView() const { return *scrollView_; }

  // The scroll view follows the web view's size; an override calls this.
  void layoutSubviews() override;

 protected:
  WebView(Configuration configuration, fnd::RunLoop& loop);
  void notify(WebViewProperty property);
  // A script as the trace shows it: whole when short; a long one (a bundled
  // library) by its start, on one line, and its size.
  static std::string traceableScript(const std::string& script);
  // What the trace shows of a script being evaluated now, and of an address
  // (the masked text of a traced load of that address, else the address).
  std::string scriptTrace(const std::string& script);
  std::string urlTrace(const std::string& url) const;
  fnd::RunLoop& runLoop() const { return loop_; }
  PageScrollView& pageScrollView() { return *scrollView_; }

  // ---- Primitives of an implementation ----
  // The engine's own agent, before any application name.
  virtual std::string engineUserAgent() const = 0;
  // The agent in effect changed (see userAgent()).
  virtual void userAgentDidChange() {}
  // Back-forward swipes were allowed or forbidden.
  virtual void backForwardGesturesDidChange() {}

  // ---- Shared behaviour, for the implementations to call ----
  // First thing of every load entry point (loadRequest, loadHTMLString):
  // runs the factory's load hook.
  void willLoad();
  // The system set the scroll view's offset: move the page there.
  virtual void scrollPageTo(ui::Point offset) = 0;

  // Asks the navigation delegate, or allows when there is none. `decided`
  // runs once: with the delegate's answer, now or later, or with Cancel
  // (posted) when the delegate drops the handler without an answer.
  void decideNavigationAction(const NavigationAction& action,
                              std::function<void(NavigationActionPolicy)> decided);
  void decideNavigationResponse(const NavigationResponse& response,
                                std::function<void(NavigationResponsePolicy)> decided);
  // JavaScript panels through the UI delegate, or its defaults when there is
  // none (an alert is dismissed, a confirm answers false, a prompt nothing).
  // `done` runs once; a handler the delegate drops gives the default.
  void runAlertPanel(const std::string& message, const FrameInfo& frame, std::function<void()> done);
  void runConfirmPanel(const std::string& message, const FrameInfo& frame, std::function<void(bool)> done);
  void runTextInputPanel(const std::string& prompt, const std::string& defaultText, const FrameInfo& frame,
                         std::function<void(std::optional<std::string>)> done);
  // The page asks for a new window: the UI delegate's web view, which must
  // have been made from the configuration offered (opener: this web view);
  // null for none, or for one made otherwise (logged).
  std::shared_ptr<WebView> requestNewWindow(const NavigationAction& action, const WindowFeatures& features);

 private:
  std::optional<std::string> nextScriptTrace_;
  std::string maskedUrl_;
  std::string maskedUrlTrace_;
  Configuration configuration_;
  fnd::RunLoop& loop_;
  NavigationDelegate* navigationDelegate_ = nullptr;
  UIDelegate* uiDelegate_ = nullptr;
  std::string customUserAgent_;
  std::map<int, PropertyObserver> observers_;
  bool backForwardGestures_ = false;
  std::vector<std::shared_ptr<ui::GestureRecognizer>> edgePans_;
  std::shared_ptr<ui::GestureRecognizerDelegate> edgePanDelegate_;
  std::shared_ptr<const LoadHook> loadHook_;
  int nextObserver_ = 1;
  std::shared_ptr<PageScrollView> scrollView_;
};

}  // namespace qvb::web
