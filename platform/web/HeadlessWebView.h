#pragma once
// The web view without an engine: it records what the system asks of it
// (loads, scripts, user agent, handlers) and lets a test play the page and
// the network: navigation actions, loads, failures, progress, titles, posted
// messages, script results and JavaScript panels.
//
// The simulate*() calls stand for the engine's events: they run on the main
// thread and call the delegates at once, so a test reads the outcome right
// after. Completions the system asked for (script results, cookie store
// operations) run later on the run loop, as with the engine. What both web
// views share (agent, delegates, panels, windows, the scroll view) is the
// base class's, so the model cannot drift from the engine there.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/RunLoop.h"
#include "web/UrlLoading.h"
#include "web/WebView.h"
#include "web/WebViewFactory.h"

namespace qvb::web {

class HeadlessWebsiteDataStore final : public WebsiteDataStore {
 public:
  explicit HeadlessWebsiteDataStore(fnd::RunLoop& loop) : loop_(loop) {}

  void getAllCookies(std::function<void(std::vector<Cookie>)> completion) override;
  void setCookie(const Cookie& cookie, std::function<void()> completion = {}) override;
  void deleteCookie(const Cookie& cookie, std::function<void()> completion = {}) override;
  void removeData(WebsiteDataTypes types, double since, std::function<void()> completion = {}) override;

  // For tests: the store as it is now, and every removal asked for.
  const std::vector<Cookie>& cookies() const { return cookies_; }
  struct Removal {
    WebsiteDataTypes types;
    double since;
  };
  const std::vector<Removal>& removals() const { return removals_; }
  // Stores a cookie at once, as a response's Set-Cookie would.
  void store(const Cookie& cookie);

 private:
  fnd::RunLoop& loop_;
  std::vector<Cookie> cookies_;
  std::vector<Removal> removals_;
};

class HeadlessProcessPool final : public ProcessPool {
 public:
  explicit HeadlessProcessPool(fnd::RunLoop& loop) : store_(loop) {}
  HeadlessWebsiteDataStore& websiteDataStore() override { return store_; }

 private:
  HeadlessWebsiteDataStore store_;
};

// Reads one Set-Cookie field for the host that sent it; nullopt when it names
// no cookie. Only the attributes a cookie store keeps are read.
std::optional<Cookie> parseSetCookie(const std::string& field, const std::string& requestUrl, double now);

// How HeadlessWebView::simulateLoad() plays a load.
struct SimulatedLoadOptions {
  NavigationType navigationType = NavigationType::Other;
  std::string method = "GET";
  fnd::HttpHeaders requestHeaders;
  int statusCode = 200;
  std::string mimeType = "text/html";
  // Response fields; Set-Cookie fields reach the pool's cookie store.
  fnd::HttpHeaders responseHeaders;
  // The document's title, set at commit.
  std::string title;
  // Redirected through these addresses before `url` answers.
  std::vector<std::string> redirects;
  // What the page's content measures; the new document starts at its top.
  ui::Size contentSize;
};

// The network as auto-load sees it: how the load of an address plays, or
// nullopt for a host that refuses the connection.
using SimulatedPageSource = std::function<std::optional<SimulatedLoadOptions>(const std::string& url)>;

// What a page got for one subresource request (simulateResourceRequest):
// where it was answered, and for a protocol the calls its client received,
// which keep arriving here while the protocol loads.
struct SimulatedResourceLoad {
  ResourceLoad::Source source = ResourceLoad::Source::Network;
  // Protocol: the class that took it and the request it loads (canonical).
  std::string protocolClass;
  Request request;
  std::optional<Response> response;
  std::string data;
  bool finished = false;
  std::optional<Error> error;
  // The client's calls in order: "response", "data", "finish", "fail".
  std::vector<std::string> calls;
};

class HeadlessWebView final : public WebView {
 public:
  // The engine agent a headless page reports.
  static constexpr const char* kEngineUserAgent =
      "Mozilla/5.0 (iPhone; CPU iPhone OS 16_0 like Mac OS X) AppleWebKit/605.1.15 (KHTML, like Gecko) "
      "Mobile/15E148";

  // Without a URL loading, subresources go to the network.
  HeadlessWebView(Configuration configuration, fnd::RunLoop& loop, std::shared_ptr<HeadlessProcessPool> pool,
                  std::shared_ptr<UrlLoading> urlLoading = nullptr);
  ~HeadlessWebView() override;

  // WebView
  void loadRequest(const Request& request) override;
  void loadHTMLString(const std::string& html, const std::string& baseUrl) override;
  void reload() override;
  void stopLoading() override;
  void goBack() override;
  void goForward() override;
  bool canGoBack() const override { return !backList_.empty(); }
  bool canGoForward() const override { return !forwardList_.empty(); }
  BackForwardList backForwardList() const override;
  void goToBackForwardListItem(const BackForwardListItem& item) override;
  std::string title() const override { return title_; }
  std::string url() const override { return url_; }
  double estimatedProgress() const override { return progress_; }
  bool isLoading() const override { return loading_; }
  void evaluateJavaScript(const std::string& script, EvaluateCompletion completion = {}) override;
  void evaluateJavaScriptInFrame(const std::string& frameId, const std::string& script,
                                 EvaluateCompletion completion = {}) override;
  HeadlessWebsiteDataStore& websiteDataStore() override { return pool_->websiteDataStore(); }

  // ---- What the system asked ----
  // Every script that ran, in order, whichever frame it ran in.
  const std::vector<std::string>& evaluatedScripts() const { return evaluatedScripts_; }
  // The same with where each ran: the frameId asked for, "" for
  // evaluateJavaScript (the main frame, whatever its document).
  struct Evaluation {
    std::string script;
    std::string frameId;
  };
  const std::vector<Evaluation>& evaluations() const { return evaluations_; }
  const std::vector<Request>& loadedRequests() const { return loadedRequests_; }
  struct HtmlLoad {
    std::string html;
    std::string baseUrl;
  };
  const std::vector<HtmlLoad>& loadedHtmlStrings() const { return loadedHtml_; }
  int reloadCount() const { return reloadCount_; }
  int stopLoadingCount() const { return stopCount_; }
  int goBackCount() const { return goBackCount_; }
  int goForwardCount() const { return goForwardCount_; }
  const std::vector<UserScript>& userScripts() const;
  std::vector<std::string> scriptMessageHandlerNames() const;
  // With auto-load on, loadRequest(), loadHTMLString(), reload(), goBack()
  // and goForward() play a whole load on the run loop: successful, or as the
  // page source answers for the address. Off by default: the test plays the
  // load it wants.
  void setAutoLoad(bool on) { autoLoad_ = on; }
  void setPageSource(SimulatedPageSource source) { pageSource_ = std::move(source); }
  // Where the page is scrolled to: by itself (simulatePageScroll) or by the
  // system through the scroll view. The headless page goes where it is told,
  // never above or left of its origin, and, when its content size is known,
  // never past its end (the scroll view then follows it back).
  ui::Point pageScrollOffset() const { return pageOffset_; }

  // ---- The page's side ----
  // Script results: the last rule set whose matcher accepts the script
  // answers. Without one, "navigator.userAgent" and "document.title" answer
  // as a page would, anything else gives null.
  using ScriptMatcher = std::function<bool(const std::string& script)>;
  void setScriptResult(ScriptMatcher matcher, ScriptResult result);
  // Matches scripts that contain `fragment`.
  void setScriptResult(const std::string& fragment, fnd::Value value);
  void setScriptError(const std::string& fragment, Error error);

  // Asks the navigation delegate; the decision when it answers at once,
  // nullopt while it has not (then `then` runs when it does).
  std::optional<NavigationActionPolicy> simulateNavigationAction(
      const NavigationAction& action, std::function<void(NavigationActionPolicy)> then = {});
  std::optional<NavigationResponsePolicy> simulateNavigationResponse(
      const NavigationResponse& response, std::function<void(NavigationResponsePolicy)> then = {});

  using LoadOptions = SimulatedLoadOptions;
  // Stopped: the system stopped it, or started another, before it ended.
  enum class LoadOutcome { Finished, CancelledByAction, CancelledByResponse, Stopped, Pending };
  // A whole main-frame load: action policy, provisional start, (redirects),
  // response policy, commit, progress, finish. Pending when a delegate has
  // not decided yet; the load goes on when it does.
  LoadOutcome simulateLoad(const std::string& url, const LoadOptions& options = {});
  // Just the provisional start (action policy not asked).
  void simulateStart(const std::string& url);
  // The current load fails: provisional (before commit) or not. The error
  // has the system's domain for the code.
  void simulateFailure(long long code, bool provisional = true, const std::string& message = {});
  void simulateProgress(double progress);
  void simulateTitle(const std::string& title);
  // The page moves within its document (a fragment, history.pushState): the
  // committed address changes, the document and its frames stay.
  void simulateSameDocumentNavigation(const std::string& url);
  // Back oldest first, forward nearest first; the entries have no titles.
  void setBackForwardList(std::vector<std::string> back, std::vector<std::string> forward);

  // The page asks for a subresource (an image, a script, a frame): answered
  // as the engine would, by a URL protocol of the factory, from the URL
  // cache, or left to the network (see web/UrlLoading.h). A protocol's later
  // calls arrive in the record as they come.
  std::shared_ptr<const SimulatedResourceLoad> simulateResourceRequest(const std::string& url,
                                                                       const std::string& method = "GET",
                                                                       const std::string& body = {});
  // The page posts to a handler; the frame defaults to the main frame of the
  // current address. False when no handler of that name is registered.
  bool postMessage(const std::string& handlerName, fnd::Value body);
  bool postMessage(const std::string& handlerName, fnd::Value body, FrameInfo frame);
  // The main frame of the current document; each commit starts a new
  // document, with a new frameId.
  FrameInfo mainFrameInfo() const;
  // A child frame showing `url` appears in the current document; its facts,
  // to post from. It lives until simulateFrameGone() or the next commit.
  FrameInfo simulateFrame(const std::string& url);
  // The frame's document goes (the frame navigated or was removed); scripts
  // for it no longer run.
  void simulateFrameGone(const std::string& frameId);

  // JavaScript panels: what the UI delegate answered, nullopt while it has
  // not (an alert answers true once dismissed); `then` runs with the answer
  // whenever it comes.
  std::optional<bool> simulateAlert(const std::string& message, std::function<void()> then = {});
  std::optional<bool> simulateConfirm(const std::string& message, std::function<void(bool)> then = {});
  std::optional<std::optional<std::string>> simulatePrompt(
      const std::string& prompt, const std::string& defaultText,
      std::function<void(std::optional<std::string>)> then = {});
  // window.open or a "_blank" link: the UI delegate's new web view, if any,
  // which then loads the action's request, as the engine's does.
  std::shared_ptr<WebView> simulateNewWindow(const NavigationAction& action, WindowFeatures features = {});
  void simulateWindowClose();
  void simulateProcessTermination();

  // The page scrolls itself to `offset` in content of `contentSize`.
  void simulatePageScroll(ui::Point offset, ui::Size contentSize);
  // The user's scrolling gesture, a step of `dy` points down the page (the
  // page scrolls by it unless the pull beyond the top takes it), then its end.
  void simulateUserScroll(double dy);
  void simulateUserScrollEnd();

 protected:
  std::string engineUserAgent() const override { return kEngineUserAgent; }
  void scrollPageTo(ui::Point offset) override;

 private:
  struct ScriptRule {
    ScriptMatcher matcher;
    ScriptResult result;
  };
  void setProgress(double p);
  void setLoading(bool loading);
  void commit(const std::string& url, const LoadOptions& options);
  void continueAfterAction(const std::string& url, const LoadOptions& options,
                           const std::shared_ptr<LoadOutcome>& outcome);
  void continueAfterResponse(const std::string& url, const LoadOptions& options,
                             NavigationResponsePolicy policy, const std::shared_ptr<LoadOutcome>& outcome);
  void autoLoad(const std::string& url, NavigationType type);
  FrameInfo frameFor(const std::string& url, bool main) const;
  ScriptResult resultFor(const std::string& script) const;

  fnd::RunLoop& loop_;
  std::shared_ptr<HeadlessProcessPool> pool_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);

  std::string url_, provisionalUrl_, title_;
  double progress_ = 0;
  bool loading_ = false;
  bool committed_ = false;
  // Bumped at each provisional start, so a superseded load goes no further.
  std::uint64_t loadId_ = 0;
  struct HistoryEntry {
    std::string url;
    std::string title;
    std::shared_ptr<const int> identity = std::make_shared<const int>(0);
  };
  BackForwardListItem item(const HistoryEntry& entry) const {
    return {entry.url, entry.title, entry.identity};
  }
  // Back oldest first; forward nearest last (a stack).
  std::vector<HistoryEntry> backList_, forwardList_;
  std::shared_ptr<const int> currentIdentity_;
  // The entry a back-forward load goes to (goToBackForwardListItem).
  std::shared_ptr<const void> jumpTarget_;
  std::shared_ptr<UrlLoading> urlLoading_;
  // Protocol loads under way, until they end.
  std::vector<std::shared_ptr<UrlProtocolClient>> resourceLoads_;
  bool autoLoad_ = false;
  SimulatedPageSource pageSource_;
  ui::Point pageOffset_;

  std::vector<std::string> evaluatedScripts_;
  std::vector<Evaluation> evaluations_;
  // Documents of the main frame so far, and the child frames of this one.
  std::uint64_t mainDocument_ = 0, frameCount_ = 0;
  std::vector<std::string> liveFrames_;
  std::vector<Request> loadedRequests_;
  std::vector<HtmlLoad> loadedHtml_;
  int reloadCount_ = 0, stopCount_ = 0, goBackCount_ = 0, goForwardCount_ = 0;
  std::vector<ScriptRule> scriptRules_;
};

class HeadlessWebViewFactory final : public WebViewFactory {
 public:
  explicit HeadlessWebViewFactory(fnd::RunLoop& loop);

  std::shared_ptr<ProcessPool> makeProcessPool() override;
  std::shared_ptr<ProcessPool> defaultProcessPool() override { return defaultPool_; }
  std::shared_ptr<WebView> makeWebView(const Configuration& configuration) override;

  // For tests: every web view made, oldest first, while it lives.
  std::vector<std::shared_ptr<HeadlessWebView>> webViews() const;
  std::shared_ptr<HeadlessWebView> lastWebView() const;
  HeadlessProcessPool& defaultPool() { return *defaultPool_; }

 private:
  fnd::RunLoop& loop_;
  std::shared_ptr<HeadlessProcessPool> defaultPool_;
  std::vector<std::weak_ptr<HeadlessWebView>> made_;
};

}  // namespace qvb::web
