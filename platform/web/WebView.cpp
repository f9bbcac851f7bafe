/*
 * Carries out what web views share whatever the engine: delegate questions, panels, new windows,
 * edge swipes, the user agent, observers and trace texts. A policy question or panel wraps its
 * completion in a once-handler with a fallback answer, then goes to the delegate, or gets the
 * default when none is set. Loads and script evaluations go on to virtual methods; the traced
 * variants first leave their text in members that urlTrace() and scriptTrace() read back.
 */
#include "web/WebView.h"

#include "foundation/AddressRules.h"
#include "foundation/Log.h"
#include "ui/ScreenEdgePanGestureRecognizer.h"
#include "web/OnceHandler.h"

namespace qvb::web {

Error Error::withCode(long long code, std::string message, std::string failingUrl) {
  // 102 gives kWebKitDomain and -1001 gives kUrlDomain. kWebViewDomain is never chosen here, so a
  // script evaluation error needs its domain set by whoever builds it.
  bool engine = code >= errors::kCannotShowMimeType && code <= errors::kCannotUseRestrictedPort;
  return Error{std::string(engine ? errors::kWebKitDomain : errors::kUrlDomain), code, std::move(message),
               std::move(failingUrl)};
}

WebView::WebView(Configuration configuration, fnd::RunLoop& loop)
    : configuration_(std::move(configuration)),
      loop_(loop),
      scrollView_(std::make_shared<PageScrollView>([this](ui::Point offset) { scrollPageTo(offset); })) {
  // A caller can overwrite the default controller with null; filling it in here keeps the pointer
  // non-null for the web view's whole life.
  if (!configuration_.userContentController)
    configuration_.userContentController = std::make_shared<UserContentController>();
  // Later changes touch only this member. configuration_ keeps the agent it was made with, and
  // that is what new windows are offered.
  customUserAgent_ = configuration_.customUserAgent;
  addSubview(scrollView_);
}

void WebView::willLoad() {
  // A copy: the hook may set another while it runs.
  if (auto hook = loadHook_; hook && *hook) (*hook)(*this);
}

namespace {

// The edge pans begin only toward history there is: back from the left
// edge, forward from the right.
class EdgePanDelegate : public ui::GestureRecognizerDelegate {
 public:
  explicit EdgePanDelegate(WebView& webView) : webView_(webView) {}
  bool gestureRecognizerShouldBegin(ui::GestureRecognizer& recognizer) override {
    auto* pan = dynamic_cast<ui::ScreenEdgePanGestureRecognizer*>(&recognizer);
    // Other kinds of recognizer are not held back by the history.
    if (!pan) return true;
    return pan->edges() == ui::rect_edge::Left ? webView_.canGoBack() : webView_.canGoForward();
  }

 private:
  // A plain reference, since the web view owns this delegate through edgePanDelegate_; a shared
  // pointer back would keep both alive forever.
  WebView& webView_;
};

}  // namespace

void WebView::setAllowsBackForwardNavigationGestures(bool allows) {
  // Repeating the current setting keeps the existing pans, with whatever others have attached to
  // them.
  if (allows == backForwardGestures_) return;
  backForwardGestures_ = allows;
  for (const auto& pan : edgePans_) removeGestureRecognizer(pan.get());
  edgePans_.clear();
  if (allows) {
    for (ui::RectEdge edge : {ui::rect_edge::Left, ui::rect_edge::Right}) {
      auto pan = std::make_shared<ui::ScreenEdgePanGestureRecognizer>(
          [this](ui::GestureRecognizer& recognizer) { handleNavigationTransition(recognizer); },
          "handleNavigationTransition:");
      pan->setEdges(edge);
      // Made on first use and kept when the gestures are switched off, so both pans and later
      // pairs share one delegate.
      if (!edgePanDelegate_) edgePanDelegate_ = std::make_shared<EdgePanDelegate>(*this);
      pan->setDelegate(edgePanDelegate_);
      addGestureRecognizer(pan);
      edgePans_.push_back(pan);
    }
  }
  backForwardGesturesDidChange();
}

void WebView::handleNavigationTransition(ui::GestureRecognizer& recognizer) {
  auto* pan = dynamic_cast<ui::PanGestureRecognizer*>(&recognizer);
  // Accepts any pan recognizer, not just the edge pans, and acts once, at the end of the gesture.
  if (!pan || recognizer.state() != ui::GestureState::Ended) return;
  double dx = pan->translationInView(this).x;
  // Only the sign counts: a dx of 40 goes back, -40 goes forward, 0 does nothing.
  if (dx > 0 && canGoBack())
    goBack();
  else if (dx < 0 && canGoForward())
    goForward();
}

// Someone may still hold the scroll view; it must not reach a page that went.
WebView::~WebView() { scrollView_->detach(); }

void WebView::layoutSubviews() {
  // Keep the offset (the bounds' origin); only the size follows.
  scrollView_->setCenter({bounds().midX(), bounds().midY()});
  ui::Rect b = scrollView_->bounds();
  b.size = bounds().size;
  scrollView_->setBounds(b);
}

// ---------------------------------------------------------------- user agent

void WebView::setCustomUserAgent(const std::string& userAgent) {
  if (userAgent == customUserAgent_) return;
  // Stored before the call below, so an implementation that asks userAgent() from there gets the
  // new agent.
  customUserAgent_ = userAgent;
  userAgentDidChange();
}

std::string WebView::userAgent() const {
  if (!customUserAgent_.empty()) return customUserAgent_;
  std::string agent = engineUserAgent();
  if (!configuration_.applicationNameForUserAgent.empty())
    agent += " " + configuration_.applicationNameForUserAgent;
  return agent;
}

// ---------------------------------------------------------------- observers

int WebView::addObserver(PropertyObserver observer) {
  int id = nextObserver_++;
  observers_.emplace(id, std::move(observer));
  return id;
}

void WebView::removeObserver(int id) { observers_.erase(id); }

void WebView::notify(WebViewProperty property) {
  // Observers may add or remove observers while called; run the ones present
  // now that are still registered.
  std::vector<int> ids;
  for (auto& [id, o] : observers_) ids.push_back(id);
  // With observers 1, 2 and 3, if 1 removes 2 and adds 4, this round runs 1 and 3; 4 waits for the
  // next change.
  for (int id : ids) {
    auto it = observers_.find(id);
    if (it == observers_.end()) continue;
    // The copy keeps the function alive when the observer erases its own entry during the call.
    auto observer = it->second;
    observer(*this, property);
  }
}

// ---------------------------------------------------------------- delegates

void WebView::decideNavigationAction(const NavigationAction& action,
                                     std::function<void(NavigationActionPolicy)> decided) {
  // The two defaults differ: a delegate that drops the handler cancels the navigation, while
  // having no delegate allows it.
  auto handler =
      makeOnceHandler<NavigationActionPolicy>(loop_, std::move(decided), NavigationActionPolicy::Cancel);
  if (auto* d = navigationDelegate())
    d->decidePolicyForNavigationAction(*this, action, handler);
  else
    handler(NavigationActionPolicy::Allow);
}

void WebView::decideNavigationResponse(const NavigationResponse& response,
                                       std::function<void(NavigationResponsePolicy)> decided) {
  auto handler =
      makeOnceHandler<NavigationResponsePolicy>(loop_, std::move(decided), NavigationResponsePolicy::Cancel);
  if (auto* d = navigationDelegate())
    d->decidePolicyForNavigationResponse(*this, response, handler);
  else
    handler(NavigationResponsePolicy::Allow);
}

void WebView::runAlertPanel(const std::string& message, const FrameInfo& frame, std::function<void()> done) {
  // An alert has no answer, so the bool is a placeholder that gives the once-handler a value to
  // carry.
  auto once = makeOnceHandler<bool>(
      loop_,
      [done = std::move(done)](bool) {
        if (done) done();
      },
      true);
  if (auto* ui = uiDelegate())
    ui->runJavaScriptAlertPanel(*this, message, frame, [once] { once(true); });
  else
    once(true);
}

void WebView::runConfirmPanel(const std::string& message, const FrameInfo& frame,
                              std::function<void(bool)> done) {
  auto once = makeOnceHandler<bool>(loop_, std::move(done), false);
  if (auto* ui = uiDelegate())
    ui->runJavaScriptConfirmPanel(*this, message, frame, once);
  else
    once(false);
}

void WebView::runTextInputPanel(const std::string& prompt, const std::string& defaultText,
                                const FrameInfo& frame,
                                std::function<void(std::optional<std::string>)> done) {
  // nullopt means no answer, which stays distinct from an empty string entered as the answer.
  auto once = makeOnceHandler<std::optional<std::string>>(loop_, std::move(done), std::nullopt);
  if (auto* ui = uiDelegate())
    ui->runJavaScriptTextInputPanel(*this, prompt, defaultText, frame, once);
  else
    once(std::nullopt);
}

std::shared_ptr<WebView> WebView::requestNewWindow(const NavigationAction& action,
                                                   const WindowFeatures& features) {
  auto* ui = uiDelegate();
  if (!ui) return nullptr;
  // A copy, so the opener is set on the offer and not on this web view's own configuration.
  Configuration offered = configuration_;
  // Requires that a shared_ptr already owns this web view. The opener field is weak, so the offer
  // does not keep it alive.
  offered.opener = std::static_pointer_cast<WebView>(View::shared_from_this());
  auto made = ui->createWebView(*this, offered, action, features);
  if (!made) return nullptr;
  // Compares identity: a web view made from a fresh configuration has no opener, so lock() gives
  // null and it is refused.
  if (made->configuration().opener.lock().get() != this) {
    fnd::log("web: a new window must be made from the configuration the web view offered; none opened");
    return nullptr;
  }
  return made;
}

std::string WebView::traceableScript(const std::string& script) {
  constexpr std::size_t kWhole = 300, kStart = 200;
  if (script.size() <= kWhole) return script;
  // Steps back off UTF-8 continuation bytes so no character is split. If a three-byte character
  // starts at byte 199, the cut moves from 200 to 199 and leaves it out whole.
  std::size_t cut = kStart;
  while (cut > 0 && (static_cast<unsigned char>(script[cut]) & 0xC0) == 0x80) --cut;
  std::string start = script.substr(0, cut);
  for (char& c : start)
    if (c == '\n' || c == '\r') c = ' ';
  return start + "... (" + std::to_string(script.size()) + " bytes)";
}

void WebView::loadRequestTraced(const Request& request, const std::string& traceText) {
  // Set before loading, since the load may be traced inside the call, and kept afterwards for its
  // end or failure. One address is remembered at a time; the next traced load replaces it.
  maskedUrl_ = request.url;
  maskedUrlTrace_ = traceText;
  loadRequest(request);
}

void WebView::evaluateJavaScriptTraced(const std::string& script, const std::string& traceText,
                                       EvaluateCompletion completion, const std::string& frameId) {
  // Holds only during the call below, so an implementation must ask scriptTrace() before its
  // evaluate method returns.
  nextScriptTrace_ = traceText;
  if (frameId.empty())
    evaluateJavaScript(script, std::move(completion));
  else
    evaluateJavaScriptInFrame(frameId, script, std::move(completion));
  // Clears a text that was not taken, which would otherwise label the next script.
  nextScriptTrace_.reset();
}

std::string WebView::scriptTrace(const std::string& script) {
  if (!nextScriptTrace_) return traceableScript(script);
  std::string text = std::move(*nextScriptTrace_);
  // Moving the string out leaves the optional engaged, so it is reset; a second script evaluated
  // within the same call is then traced by its own text.
  nextScriptTrace_.reset();
  return text;
}

std::string WebView::urlTrace(const std::string& url) const {
  // The empty check keeps an empty address from matching when no load was masked. The match is
  // exact; other addresses go through addressForLog().
  return !maskedUrl_.empty() && url == maskedUrl_ ? maskedUrlTrace_ : fnd::addressForLog(url);
}

}  // namespace qvb::web
