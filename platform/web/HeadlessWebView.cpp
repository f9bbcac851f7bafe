/*
 * Imitates a browser engine behind WebView: it records what the host asks for and plays loads,
 * history, dialogs, messages and scrolling through simulate calls. Load requests go to autoLoad,
 * which posts simulateLoad to the run loop. That asks the action policy; continueAfterAction then
 * announces the start and redirects, stores cookies and asks the response policy, and
 * continueAfterResponse commits and finishes. The shared loading_, committed_ and loadId_ let
 * later steps notice that a delegate stopped or replaced the load. Posted work holds a weak
 * reference to alive_, so it does nothing once the view is gone.
 */
#include "web/HeadlessWebView.h"

#include <algorithm>
#include <chrono>
#include <ctime>

#include "foundation/AddressRules.h"
#include "foundation/Log.h"
#include "foundation/Text.h"
#include "foundation/Url.h"
#include "web/OnceHandler.h"

namespace qvb::web {

namespace {

double wallNow() {
  return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// Lowercased so that hosts compare equal whatever their spelling; an address that does not parse
// gives an empty host.
std::string hostOf(const std::string& url) {
  auto parsed = fnd::Url::parse(url);
  return parsed ? fnd::asciiLowercase(parsed->host()) : std::string();
}

// "Wed, 21 Oct 2026 07:28:00 GMT" → seconds since 1970.
std::optional<double> parseHttpDate(const std::string& text) {
  std::tm tm{};
  char month[4] = {};
  int day, year, h, m, s;
  // Parts may be separated by spaces or hyphens. The starred conversions are not counted, so a
  // full match gives exactly 6. The text after the seconds, such as GMT, is not read.
  if (std::sscanf(text.c_str(), "%*[^,], %d%*[ -]%3s%*[ -]%d %d:%d:%d", &day, month, &year, &h, &m, &s) != 6)
    return std::nullopt;
  static const char* months[] = {"jan", "feb", "mar", "apr", "may", "jun",
                                 "jul", "aug", "sep", "oct", "nov", "dec"};
  int mon = -1;
  for (int i = 0; i < 12; ++i)
    if (fnd::asciiLowercase(month) == months[i]) mon = i;
  if (mon < 0) return std::nullopt;
  // Two-digit years below 70 fall in the 2000s and the others in the 1900s: 26 becomes 2026 and 94
  // becomes 1994.
  if (year < 100) year += year < 70 ? 2000 : 1900;
  tm.tm_year = year - 1900;
  tm.tm_mon = mon;
  tm.tm_mday = day;
  tm.tm_hour = h;
  tm.tm_min = m;
  tm.tm_sec = s;
  // timegm reads the fields as UTC; mktime would shift the result by the machine's time zone.
  return static_cast<double>(timegm(&tm));
}

}  // namespace

// ---------------------------------------------------------------- cookies

std::optional<Cookie> parseSetCookie(const std::string& field, const std::string& requestUrl, double now) {
  auto semi = field.find(';');
  std::string pair = field.substr(0, semi);
  // The first equals sign splits name from value, so a value may contain more of them: a=b=c gives
  // the name a and the value b=c.
  auto eq = pair.find('=');
  if (eq == std::string::npos) return std::nullopt;
  Cookie cookie;
  cookie.name = fnd::trimAsciiSpace(std::string_view(pair).substr(0, eq));
  cookie.value = fnd::trimAsciiSpace(std::string_view(pair).substr(eq + 1));
  if (cookie.name.empty()) return std::nullopt;
  // The default when no Domain attribute follows: the bare host, without a leading dot.
  cookie.domain = hostOf(requestUrl);
  std::optional<double> maxAge;
  // Each round handles one attribute, from semi up to the next semicolon. The last one has no
  // semicolon after it, which leaves semi at npos and ends the loop.
  while (semi != std::string::npos) {
    auto next = field.find(';', semi + 1);
    std::string attr =
        field.substr(semi + 1, next == std::string::npos ? std::string::npos : next - semi - 1);
    semi = next;
    auto aeq = attr.find('=');
    std::string key = fnd::asciiLowercase(fnd::trimAsciiSpace(std::string_view(attr).substr(0, aeq)));
    std::string val(aeq == std::string::npos ? ""
                                             : fnd::trimAsciiSpace(std::string_view(attr).substr(aeq + 1)));
    if (key == "domain" && !val.empty()) {
      // A leading dot is added where missing, so a cookie with a Domain attribute stays
      // distinguishable from one bound to the bare host: Domain=A.b is stored as .a.b.
      cookie.domain = fnd::asciiLowercase(val[0] == '.' ? val : "." + val);
    } else if (key == "path" && !val.empty() && val[0] == '/') {
      cookie.path = val;
    } else if (key == "expires") {
      if (auto t = parseHttpDate(val)) cookie.expiresDate = *t;
    } else if (key == "max-age") {
      // stod throws on text that is no number or is out of range; the attribute is then ignored
      // and the cookie kept. With now at 1000, a Max-Age of 60 gives 1060.
      try {
        maxAge = now + std::stod(val);
      } catch (...) {
      }
    } else if (key == "secure") {
      cookie.secure = true;
    } else if (key == "httponly") {
      cookie.httpOnly = true;
    }
  }
  // Applied after the loop so that Max-Age wins over Expires whichever comes first in the field.
  if (maxAge) cookie.expiresDate = maxAge;
  return cookie;
}

// Removes the cookie in the same slot before adding, so storing replaces and leaves no duplicates.
// The removal comes before the expiry test because an expired cookie must still take the old one
// away; a Max-Age of 0 works this way.
void HeadlessWebsiteDataStore::store(const Cookie& cookie) {
  cookies_.erase(
      std::remove_if(cookies_.begin(), cookies_.end(), [&](const Cookie& c) { return c.sameSlot(cookie); }),
      cookies_.end());
  // An expired cookie is how a site deletes one.
  if (cookie.expiresDate && *cookie.expiresDate <= wallNow()) return;
  cookies_.push_back(cookie);
}

void HeadlessWebsiteDataStore::getAllCookies(std::function<void(std::vector<Cookie>)> completion) {
  if (!completion) return;
  // The cookies are copied now, so the completion sees the store as it was at the call, even if it
  // changes before the run loop gets there.
  loop_.post([completion = std::move(completion), cookies = cookies_] { completion(cookies); });
}

void HeadlessWebsiteDataStore::setCookie(const Cookie& cookie, std::function<void()> completion) {
  // The change takes effect at once; only the completion waits for the run loop, so it does not
  // run inside the caller.
  store(cookie);
  if (completion) loop_.post(std::move(completion));
}

void HeadlessWebsiteDataStore::deleteCookie(const Cookie& cookie, std::function<void()> completion) {
  cookies_.erase(
      std::remove_if(cookies_.begin(), cookies_.end(), [&](const Cookie& c) { return c.sameSlot(cookie); }),
      cookies_.end());
  if (completion) loop_.post(std::move(completion));
}

void HeadlessWebsiteDataStore::removeData(WebsiteDataTypes types, double since,
                                          std::function<void()> completion) {
  // Each request is recorded with its types and start time, including types for which nothing is
  // removed here.
  removals_.push_back({types, since});
  // Cookies carry no modification time here; asking for them removes all.
  if (types & kCookies) cookies_.clear();
  if (completion) loop_.post(std::move(completion));
}

// ---------------------------------------------------------------- web view

HeadlessWebView::HeadlessWebView(Configuration configuration, fnd::RunLoop& loop,
                                 std::shared_ptr<HeadlessProcessPool> pool,
                                 std::shared_ptr<UrlLoading> urlLoading)
    : WebView(std::move(configuration), loop),
      loop_(loop),
      pool_(std::move(pool)),
      urlLoading_(std::move(urlLoading)) {}

// Work that still holds the flag sees false, and work that looks later finds the weak reference
// expired.
HeadlessWebView::~HeadlessWebView() { *alive_ = false; }

const std::vector<UserScript>& HeadlessWebView::userScripts() const {
  return configuration().userContentController->userScripts();
}

std::vector<std::string> HeadlessWebView::scriptMessageHandlerNames() const {
  return configuration().userContentController->scriptMessageHandlerNames();
}

// Posting keeps policy questions and delegate calls out of the host's own load call. With
// autoLoad_ off nothing follows, and the load stays a record until a simulate call drives it.
void HeadlessWebView::autoLoad(const std::string& url, NavigationType type) {
  if (!autoLoad_) return;
  std::weak_ptr<bool> alive = alive_;
  loop_.post([this, alive, url, type] {
    if (alive.expired() || !*alive.lock()) return;
    // Without a page source each address loads with default options; a source that returns no
    // options refuses the address.
    std::optional<LoadOptions> options = pageSource_ ? pageSource_(url) : LoadOptions{};
    if (!options) {
      // The host refuses: the engine's provisional failure, after the policy.
      NavigationAction action;
      action.request.url = url;
      action.navigationType = type;
      action.targetFrame = mainFrameInfo();
      action.sourceFrame = mainFrameInfo();
      simulateNavigationAction(action, [this, alive, url](NavigationActionPolicy p) {
        // A refused address fails only when the policy allows it. On a cancel no load has started,
        // so there is nothing to report.
        if (alive.expired() || p != NavigationActionPolicy::Allow) return;
        simulateStart(url);
        simulateFailure(errors::kCannotConnectToHost, true, "Could not connect");
      });
      return;
    }
    options->navigationType = type;
    simulateLoad(url, *options);
  });
}

void HeadlessWebView::loadRequest(const Request& request) {
  // Comes before the request is recorded or any work is posted; loadHTMLString keeps the same
  // order.
  willLoad();
  loadedRequests_.push_back(request);
  fnd::trace("web load " + urlTrace(request.url));
  autoLoad(request.url, NavigationType::Other);
}

void HeadlessWebView::loadHTMLString(const std::string& html, const std::string& baseUrl) {
  willLoad();
  loadedHtml_.push_back({html, baseUrl});
  fnd::trace("web load html " + (baseUrl.empty() ? std::string("about:blank") : fnd::addressForLog(baseUrl)));
  autoLoad(baseUrl.empty() ? "about:blank" : baseUrl, NavigationType::Other);
}

void HeadlessWebView::reload() {
  ++reloadCount_;
  // Before any page has an address there is nothing to load again, but the call is still counted.
  if (!url_.empty()) autoLoad(url_, NavigationType::Reload);
}

void HeadlessWebView::stopLoading() {
  ++stopCount_;
  if (!loading_) return;
  // Built before setLoading, whose observers could start another load and change provisionalUrl_.
  // The committed flag below is read early for the same reason.
  Error error = Error::withCode(errors::kCancelled, "cancelled", provisionalUrl_);
  bool provisional = !committed_;
  setLoading(false);
  if (auto* d = navigationDelegate()) {
    if (provisional)
      d->didFailProvisionalNavigation(*this, error);
    else
      d->didFailNavigation(*this, error);
  }
}

void HeadlessWebView::goBack() {
  ++goBackCount_;
  // The lists do not change here. commit moves the entries, so a load that is cancelled or fails
  // leaves the history as it was.
  if (!backList_.empty()) autoLoad(backList_.back().url, NavigationType::BackForward);
}

void HeadlessWebView::goForward() {
  ++goForwardCount_;
  if (!forwardList_.empty()) autoLoad(forwardList_.back().url, NavigationType::BackForward);
}

// Both internal lists keep the entry nearest to the current page at the back. The forward list is
// therefore read in reverse, which puts its nearest entry first, while the back list comes out
// oldest first.
BackForwardList HeadlessWebView::backForwardList() const {
  BackForwardList list;
  for (const auto& e : backList_) list.backList.push_back(item(e));
  if (currentIdentity_) list.currentItem = BackForwardListItem{url_, title_, currentIdentity_};
  for (auto it = forwardList_.rbegin(); it != forwardList_.rend(); ++it)
    list.forwardList.push_back(item(*it));
  return list;
}

void HeadlessWebView::goToBackForwardListItem(const BackForwardListItem& wanted) {
  auto in = [&](const std::vector<HistoryEntry>& list) {
    return std::find_if(list.begin(), list.end(),
                        [&](const HistoryEntry& e) { return item(e).sameItem(wanted); }) != list.end();
  };
  // An item found in neither list is ignored, and nothing is loaded or recorded.
  if (!in(backList_) && !in(forwardList_)) return;
  // The address alone is not enough when it occurs several times in the history, so the identity
  // is kept until the posted load reaches commit.
  jumpTarget_ = wanted.identity;
  autoLoad(wanted.url, NavigationType::BackForward);
}

void HeadlessWebView::evaluateJavaScript(const std::string& script, EvaluateCompletion completion) {
  evaluatedScripts_.push_back(script);
  evaluations_.push_back({script, ""});
  fnd::trace("web evaluate " + scriptTrace(script));
  // Worked out at the call, so rules added before the completion runs do not change this answer.
  ScriptResult result = resultFor(script);
  if (!completion) return;
  loop_.post([completion = std::move(completion), result = std::move(result)] { completion(result); });
}

void HeadlessWebView::evaluateJavaScriptInFrame(const std::string& frameId, const std::string& script,
                                                EvaluateCompletion completion) {
  fnd::trace("web evaluate " + scriptTrace(script) + " (frame " + frameId + ")");
  ScriptResult result;
  // Frame ids include the document number, so an id taken before the last commit no longer
  // matches. With the main frame now main:4, a script sent to main:3 gets the invalid frame error
  // and is not recorded as evaluated.
  bool live = frameId == mainFrameInfo().frameId ||
              std::find(liveFrames_.begin(), liveFrames_.end(), frameId) != liveFrames_.end();
  if (live) {
    evaluatedScripts_.push_back(script);
    evaluations_.push_back({script, frameId});
    result = resultFor(script);
  } else {
    result.error = Error{std::string(errors::kWebViewDomain), errors::kJavaScriptInvalidFrameTarget,
                         "the frame is gone or shows another document", ""};
  }
  if (!completion) return;
  loop_.post([completion = std::move(completion), result = std::move(result)] { completion(result); });
}

// Rules are tried newest first, so a later setScriptResult overrides an earlier one that matches
// the same script. The two built-in answers apply only when no rule matches, and other scripts get
// an empty result without an error.
ScriptResult HeadlessWebView::resultFor(const std::string& script) const {
  ScriptResult result;
  bool matched = false;
  for (auto it = scriptRules_.rbegin(); it != scriptRules_.rend(); ++it) {
    if (it->matcher(script)) {
      result = it->result;
      matched = true;
      break;
    }
  }
  if (!matched) {
    if (script == "navigator.userAgent")
      result.value = userAgent();
    else if (script == "document.title")
      result.value = title_;
  }
  return result;
}

void HeadlessWebView::setScriptResult(ScriptMatcher matcher, ScriptResult result) {
  scriptRules_.push_back({std::move(matcher), std::move(result)});
}

void HeadlessWebView::setScriptResult(const std::string& fragment, fnd::Value value) {
  // Matches anywhere in the script and copies the fragment, since the rule outlives this call.
  setScriptResult([fragment](const std::string& s) { return s.find(fragment) != std::string::npos; },
                  ScriptResult{std::move(value), std::nullopt});
}

void HeadlessWebView::setScriptError(const std::string& fragment, Error error) {
  setScriptResult([fragment](const std::string& s) { return s.find(fragment) != std::string::npos; },
                  ScriptResult{nullptr, std::move(error)});
}

// ---------------------------------------------------------------- policies

std::optional<NavigationActionPolicy> HeadlessWebView::simulateNavigationAction(
    const NavigationAction& action, std::function<void(NavigationActionPolicy)> then) {
  // Shared with the callback, because a delegate may decide after this method has returned. The
  // return value is then empty, and the decision reaches the caller through then alone.
  auto decided = std::make_shared<std::optional<NavigationActionPolicy>>();
  decideNavigationAction(action, [decided, then = std::move(then)](NavigationActionPolicy p) {
    *decided = p;
    if (then) then(p);
  });
  return *decided;
}

std::optional<NavigationResponsePolicy> HeadlessWebView::simulateNavigationResponse(
    const NavigationResponse& response, std::function<void(NavigationResponsePolicy)> then) {
  // Works like simulateNavigationAction: empty means not decided yet.
  auto decided = std::make_shared<std::optional<NavigationResponsePolicy>>();
  decideNavigationResponse(response, [decided, then = std::move(then)](NavigationResponsePolicy p) {
    *decided = p;
    if (then) then(p);
  });
  return *decided;
}

// ---------------------------------------------------------------- loads

FrameInfo HeadlessWebView::frameFor(const std::string& url, bool main) const {
  // The main frame's id carries mainDocument_, which commit raises; other frames start with an
  // empty id, which simulateFrame fills in.
  return FrameInfo{main, SecurityOrigin::ofUrl(url), url,
                   main ? "main:" + std::to_string(mainDocument_) : ""};
}

FrameInfo HeadlessWebView::simulateFrame(const std::string& url) {
  FrameInfo frame = frameFor(url, false);
  // The running number keeps frames of one document apart and the document number ties them to it:
  // the first frame, made in document 3, is frame1:3.
  frame.frameId = "frame" + std::to_string(++frameCount_) + ":" + std::to_string(mainDocument_);
  liveFrames_.push_back(frame.frameId);
  return frame;
}

void HeadlessWebView::simulateFrameGone(const std::string& frameId) {
  liveFrames_.erase(std::remove(liveFrames_.begin(), liveFrames_.end(), frameId), liveFrames_.end());
}

FrameInfo HeadlessWebView::mainFrameInfo() const { return frameFor(url_, true); }

void HeadlessWebView::setProgress(double p) {
  // Observers are told of changes only, so setting the same value again is silent.
  if (p == progress_) return;
  progress_ = p;
  notify(WebViewProperty::EstimatedProgress);
}

void HeadlessWebView::setLoading(bool loading) {
  if (loading == loading_) return;
  loading_ = loading;
  notify(WebViewProperty::Loading);
}

HeadlessWebView::LoadOutcome HeadlessWebView::simulateLoad(const std::string& url,
                                                           const LoadOptions& options) {
  NavigationAction action;
  action.request.url = url;
  action.request.method = options.method;
  action.request.headers = options.requestHeaders;
  action.navigationType = options.navigationType;
  // Both frames describe the page shown before the load, because url_ changes only at commit.
  action.targetFrame = frameFor(url_, true);
  action.sourceFrame = frameFor(url_, true);
  // Shared because a late policy answer continues the load after this method has returned Pending.
  // Later changes to the outcome then no longer reach the caller.
  auto outcome = std::make_shared<LoadOutcome>(LoadOutcome::Pending);
  std::weak_ptr<bool> alive = alive_;
  simulateNavigationAction(action, [this, alive, url, options, outcome](NavigationActionPolicy p) {
    if (alive.expired()) return;
    if (p == NavigationActionPolicy::Cancel)
      *outcome = LoadOutcome::CancelledByAction;
    else
      continueAfterAction(url, options, outcome);
  });
  return *outcome;
}

// A new loadId_ makes steps waiting on an earlier load give up. The state is set before the
// delegate is called, so the delegate sees a loading view with its provisional address.
void HeadlessWebView::simulateStart(const std::string& url) {
  ++loadId_;
  provisionalUrl_ = url;
  committed_ = false;
  setLoading(true);
  setProgress(0.1);
  if (auto* d = navigationDelegate()) d->didStartProvisionalNavigation(*this);
}

void HeadlessWebView::continueAfterAction(const std::string& url, const LoadOptions& options,
                                          const std::shared_ptr<LoadOutcome>& outcome) {
  // With redirects A and B and the final address C, the load starts at A, and the loop then
  // reports a redirect to B and one to C.
  simulateStart(options.redirects.empty() ? url : options.redirects.front());
  const std::uint64_t id = loadId_;
  // Tells whether the load was stopped or a newer one took over, and if so also records Stopped.
  // It is asked again after each point where a delegate may have acted.
  auto superseded = [this, id, outcome] {
    if (loading_ && loadId_ == id) return false;
    *outcome = LoadOutcome::Stopped;
    return true;
  };
  for (size_t i = 0; i < options.redirects.size(); ++i) {
    if (superseded()) return;
    provisionalUrl_ = i + 1 < options.redirects.size() ? options.redirects[i + 1] : url;
    if (auto* d = navigationDelegate()) d->didReceiveServerRedirectForProvisionalNavigation(*this);
  }
  if (superseded()) return;
  // Cookies are stored before the response policy is asked, so they remain even if the response is
  // then cancelled.
  for (auto& [name, value] : options.responseHeaders.fields())
    if (fnd::equalsIgnoringAsciiCase(name, "set-cookie"))
      if (auto cookie = parseSetCookie(value, url, wallNow())) websiteDataStore().store(*cookie);
  NavigationResponse response;
  response.response.url = url;
  response.response.statusCode = options.statusCode;
  response.response.mimeType = options.mimeType;
  response.response.headers = options.responseHeaders;
  std::weak_ptr<bool> alive = alive_;
  simulateNavigationResponse(response,
                             [this, alive, url, options, outcome, superseded](NavigationResponsePolicy p) {
                               if (alive.expired() || superseded()) return;
                               continueAfterResponse(url, options, p, outcome);
                             });
}

void HeadlessWebView::continueAfterResponse(const std::string& url, const LoadOptions& options,
                                            NavigationResponsePolicy policy,
                                            const std::shared_ptr<LoadOutcome>& outcome) {
  if (policy != NavigationResponsePolicy::Allow) {
    *outcome = LoadOutcome::CancelledByResponse;
    // A cancelled response ends the provisional load as the engine does.
    Error error = Error::withCode(errors::kFrameLoadInterrupted, "Frame load interrupted", url);
    // Cleared before the delegate is told, so a load it starts from the failure call is not
    // switched off afterwards.
    setLoading(false);
    if (auto* d = navigationDelegate()) d->didFailProvisionalNavigation(*this, error);
    return;
  }
  // Taken before commit, whose notifications can already lead to another load.
  const std::uint64_t id = loadId_;
  commit(url, options);
  if (auto* d = navigationDelegate()) d->didCommitNavigation(*this);
  if (!loading_ || loadId_ != id) {  // the delegate stopped it or moved on
    *outcome = LoadOutcome::Stopped;
    return;
  }
  setProgress(0.7);
  setProgress(1.0);
  // Loading ends and the outcome is set before didFinishNavigation, so a new load begun there
  // starts from a settled state.
  setLoading(false);
  fnd::trace("web loaded " + urlTrace(url));
  *outcome = LoadOutcome::Finished;
  if (auto* d = navigationDelegate()) d->didFinishNavigation(*this);
}

void HeadlessWebView::commit(const std::string& url, const LoadOptions& options) {
  // Remembered so that the two notifications at the end go out only on a real change.
  bool couldGoBack = canGoBack(), couldGoForward = canGoForward();
  // A back-forward load lands on the entry asked for (goToBackForwardListItem)
  // or, without one, on the nearest entry of that address.
  auto target = [&](const std::vector<HistoryEntry>& list) -> std::ptrdiff_t {
    if (list.empty()) return -1;
    // A requested entry is matched by identity anywhere in the list. Without one, just the nearest
    // entry is compared by address.
    if (jumpTarget_) {
      for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].identity == jumpTarget_) return static_cast<std::ptrdiff_t>(i);
      return -1;
    }
    return list.back().url == url ? static_cast<std::ptrdiff_t>(list.size() - 1) : -1;
  };
  // The entries passed over move to the other list, the current one first.
  auto move = [&](std::vector<HistoryEntry>& from, std::vector<HistoryEntry>& to, std::ptrdiff_t index) {
    // Example: with A and B behind and C current, going to A pushes C and then B onto the forward
    // list. A becomes current and leaves the back list, and B, now last in the forward list, is
    // the next step forward.
    if (currentIdentity_) to.push_back({url_, title_, currentIdentity_});
    while (static_cast<std::ptrdiff_t>(from.size()) > index + 1) {
      to.push_back(std::move(from.back()));
      from.pop_back();
    }
    currentIdentity_ = from.back().identity;
    from.pop_back();
  };
  // The back list is searched first and the forward list only if that finds nothing, so an address
  // next to the current page on both sides counts as going back.
  std::ptrdiff_t back = options.navigationType == NavigationType::BackForward ? target(backList_) : -1;
  std::ptrdiff_t forward =
      options.navigationType == NavigationType::BackForward && back < 0 ? target(forwardList_) : -1;
  // Cleared only after both searches have read it, so that it cannot steer a later load.
  jumpTarget_.reset();
  if (back >= 0) {
    move(backList_, forwardList_, back);
  } else if (forward >= 0) {
    move(forwardList_, backList_, forward);
  } else if (options.navigationType != NavigationType::Reload && currentIdentity_ && url_ != url) {
    // An ordinary navigation to another address pushes the page being left, with its present
    // title, and drops the forward entries. Reloads and loads of the same address keep the current
    // entry.
    backList_.push_back({url_, title_, currentIdentity_});
    forwardList_.clear();
    // The new allocation is the identity and its value has no meaning: entries are compared by
    // pointer, which tells two visits to one address apart.
    currentIdentity_ = std::make_shared<const int>(0);
  } else if (!currentIdentity_) {
    // The first page has nothing before it, so it gets an identity without adding to the back
    // list.
    currentIdentity_ = std::make_shared<const int>(0);
  }
  // From here on stopLoading reports a failed navigation, not a failed provisional one.
  committed_ = true;
  // A new document: the old one's frames are gone.
  ++mainDocument_;
  liveFrames_.clear();
  provisionalUrl_ = url;
  // Address and title are both stored before either notification, so an observer of one never
  // reads the other's old value.
  bool urlChanged = url_ != url;
  url_ = url;
  bool titleChanged = title_ != options.title;
  title_ = options.title;
  if (urlChanged) notify(WebViewProperty::Url);
  if (titleChanged) notify(WebViewProperty::Title);
  // A new document starts at the top with its own content size.
  simulatePageScroll({0, 0}, options.contentSize);
  setProgress(0.5);
  if (couldGoBack != canGoBack()) notify(WebViewProperty::CanGoBack);
  if (couldGoForward != canGoForward()) notify(WebViewProperty::CanGoForward);
}

// The error names the provisional address when there is one, else the page's own. The caller
// chooses which failure call the delegate gets; committed_ is not consulted.
void HeadlessWebView::simulateFailure(long long code, bool provisional, const std::string& message) {
  Error error = Error::withCode(code, message.empty() ? "load failed" : message,
                                provisionalUrl_.empty() ? url_ : provisionalUrl_);
  setLoading(false);
  fnd::trace("web failed " + std::to_string(code) + " " + urlTrace(error.failingUrl));
  if (auto* d = navigationDelegate()) {
    if (provisional)
      d->didFailProvisionalNavigation(*this, error);
    else
      d->didFailNavigation(*this, error);
  }
}

void HeadlessWebView::simulateProgress(double progress) { setProgress(std::clamp(progress, 0.0, 1.0)); }

void HeadlessWebView::simulateTitle(const std::string& title) {
  if (title == title_) return;
  title_ = title;
  notify(WebViewProperty::Title);
}

// Adds a history entry as a move within one page does, without policy questions or load callbacks.
// The document number and live frames stay, so frame ids handed out earlier remain valid.
void HeadlessWebView::simulateSameDocumentNavigation(const std::string& url) {
  if (url == url_) return;
  bool couldGoBack = canGoBack();
  if (currentIdentity_) backList_.push_back({url_, title_, currentIdentity_});
  forwardList_.clear();
  currentIdentity_ = std::make_shared<const int>(0);
  url_ = url;
  notify(WebViewProperty::Url);
  if (couldGoBack != canGoBack()) notify(WebViewProperty::CanGoBack);
}

void HeadlessWebView::setBackForwardList(std::vector<std::string> back, std::vector<std::string> forward) {
  bool b = canGoBack(), f = canGoForward();
  backList_.clear();
  forwardList_.clear();
  for (auto& url : back) backList_.push_back({std::move(url), {}});
  // Takes the nearest forward address first and stores it last, where goForward looks: X, Y is
  // kept as Y, X, and X is loaded next.
  for (auto it = forward.rbegin(); it != forward.rend(); ++it) forwardList_.push_back({std::move(*it), {}});
  if (b != canGoBack()) notify(WebViewProperty::CanGoBack);
  if (f != canGoForward()) notify(WebViewProperty::CanGoForward);
}

// ---------------------------------------------------------------- subresources

namespace {

// Collects a protocol's calls into the page's record; lets the view drop it
// once the load has ended.
class RecordingClient final : public UrlProtocolClient {
 public:
  explicit RecordingClient(std::shared_ptr<SimulatedResourceLoad> record) : record_(std::move(record)) {}
  // A load still under way when the page goes is stopped.
  ~RecordingClient() override {
    // The client owns the running protocol, so dropping the client is what stops it. A load that
    // has ended is not stopped again.
    if (protocol_ && !done_) protocol_->stopLoading();
  }
  RecordingClient(const RecordingClient&) = delete;
  RecordingClient& operator=(const RecordingClient&) = delete;
  void whenEnded(std::function<void()> ended) { ended_ = std::move(ended); }

  void didReceiveResponse(UrlProtocol&, const Response& response, UrlCacheStoragePolicy) override {
    if (done_) return;
    record_->response = response;
    record_->calls.emplace_back("response");
  }
  void didLoadData(UrlProtocol&, const std::string& data) override {
    if (done_) return;
    // Data may come in several pieces, which are joined in order of arrival; calls gets one entry
    // per piece.
    record_->data += data;
    record_->calls.emplace_back("data");
  }
  void didFinishLoading(UrlProtocol&) override {
    if (done_) return;
    record_->finished = true;
    record_->calls.emplace_back("finish");
    end();
  }
  void didFailWithError(UrlProtocol&, const Error& error) override {
    if (done_) return;
    record_->error = error;
    record_->calls.emplace_back("fail");
    end();
  }
  void keep(std::shared_ptr<UrlProtocol> protocol) { protocol_ = std::move(protocol); }

 private:
  void end() {
    // Set before the callback, so calls made after the end are ignored and the record stays as it
    // ended.
    done_ = true;
    if (ended_) ended_();
  }

  std::shared_ptr<SimulatedResourceLoad> record_;
  std::function<void()> ended_;
  std::shared_ptr<UrlProtocol> protocol_;
  bool done_ = false;
};

}  // namespace

std::shared_ptr<const SimulatedResourceLoad> HeadlessWebView::simulateResourceRequest(
    const std::string& url, const std::string& method, const std::string& body) {
  // The caller gets this same object, so a protocol that answers later fills in the record already
  // returned. If nothing takes the request, it holds just the request.
  auto record = std::make_shared<SimulatedResourceLoad>();
  Request request(url);
  request.method = method;
  request.body = body;
  record->request = request;
  if (!urlLoading_ || !urlLoading_->takes(request)) {
    fnd::trace("web resource " + fnd::addressForLog(url) + " from the network");
    return record;
  }
  std::weak_ptr<bool> alive = alive_;
  auto client = std::make_shared<RecordingClient>(record);
  // A plain pointer, used only to find the client again. Capturing the shared pointer in the
  // client's own callback would make it keep itself alive.
  UrlProtocolClient* raw = client.get();
  // The client goes once the load has ended, after the call that ended it.
  client->whenEnded([this, alive, raw] {
    // Erasing at once would destroy the client while its own method is still running.
    loop_.post([this, alive, raw] {
      if (!alive.expired()) std::erase_if(resourceLoads_, [raw](const auto& c) { return c.get() == raw; });
    });
  });
  // Added before the start, because a protocol may answer, or even finish, inside startLoad.
  resourceLoads_.push_back(client);
  ResourceLoad load = urlLoading_->startLoad(request, client);
  record->source = load.source;
  // Replaces the request stored earlier with the one the loader reports.
  record->request = load.request;
  switch (load.source) {
    case ResourceLoad::Source::Protocol:
      record->protocolClass = load.protocolClass;
      // A load that already ended inside startLoad needs no keeping; its client is removed by the
      // posted task. This case returns early so that a running client stays in the list.
      if (!record->finished && !record->error) client->keep(std::move(load.protocol));
      fnd::trace("web resource " + fnd::addressForLog(url) + " from " + load.protocolClass);
      return record;
    // The cached copy is written into the record as if the three calls had come, with status 200,
    // so callers read it like a finished protocol load.
    case ResourceLoad::Source::Cache: {
      Response response;
      response.url = url;
      response.statusCode = 200;
      response.mimeType = load.cached->mimeType;
      record->response = std::move(response);
      record->data = load.cached->data;
      record->finished = true;
      record->calls = {"response", "data", "finish"};
      fnd::trace("web resource " + fnd::addressForLog(url) + " from the URL cache");
      break;
    }
    case ResourceLoad::Source::Network:
      fnd::trace("web resource " + fnd::addressForLog(url) + " from the network");
      break;
  }
  // Cache and network loads leave nothing for the client to wait for.
  std::erase_if(resourceLoads_, [raw](const auto& c) { return c.get() == raw; });
  return record;
}

// ---------------------------------------------------------------- page side

bool HeadlessWebView::postMessage(const std::string& handlerName, fnd::Value body) {
  return postMessage(handlerName, std::move(body), mainFrameInfo());
}

bool HeadlessWebView::postMessage(const std::string& handlerName, fnd::Value body, FrameInfo frame) {
  fnd::trace("web message " + handlerName + " from " + frame.securityOrigin.toString());
  ScriptMessage message{handlerName, std::move(body), std::move(frame), this};
  // Keep the controller alive even if the handler rebuilds the configuration.
  auto controller = configuration().userContentController;
  // The result is what the controller's deliver returns for this message.
  return controller->deliver(message);
}

std::optional<bool> HeadlessWebView::simulateAlert(const std::string& message, std::function<void()> then) {
  // Stays empty while the panel is open; an answer given after this method returns arrives only
  // through then.
  auto answered = std::make_shared<std::optional<bool>>();
  runAlertPanel(message, mainFrameInfo(), [answered, then = std::move(then)] {
    *answered = true;
    if (then) then();
  });
  return *answered;
}

std::optional<bool> HeadlessWebView::simulateConfirm(const std::string& message,
                                                     std::function<void(bool)> then) {
  auto answered = std::make_shared<std::optional<bool>>();
  runConfirmPanel(message, mainFrameInfo(), [answered, then = std::move(then)](bool ok) {
    *answered = ok;
    if (then) then(ok);
  });
  return *answered;
}

std::optional<std::optional<std::string>> HeadlessWebView::simulatePrompt(
    const std::string& prompt, const std::string& defaultText,
    std::function<void(std::optional<std::string>)> then) {
  // Two levels: an empty outer value means not answered yet, while a set outer value with an empty
  // inner one means the panel was answered without text.
  auto answered = std::make_shared<std::optional<std::optional<std::string>>>();
  runTextInputPanel(prompt, defaultText, mainFrameInfo(),
                    [answered, then = std::move(then)](std::optional<std::string> text) {
                      *answered = text;
                      if (then) then(std::move(text));
                    });
  return *answered;
}

std::shared_ptr<WebView> HeadlessWebView::simulateNewWindow(const NavigationAction& action,
                                                            WindowFeatures features) {
  auto window = requestNewWindow(action, features);
  // The request is loaded here, in the new window. When no window was made the result is null and
  // nothing is loaded.
  if (window) window->loadRequest(action.request);
  return window;
}

void HeadlessWebView::simulateWindowClose() {
  if (auto* d = uiDelegate()) d->webViewDidClose(*this);
}

void HeadlessWebView::simulateProcessTermination() {
  // Loading ends without a failure call; the delegate hears of the termination alone.
  setLoading(false);
  if (auto* d = navigationDelegate()) d->webContentProcessDidTerminate(*this);
}

// ---------------------------------------------------------------- scrolling

void HeadlessWebView::scrollPageTo(ui::Point offset) {
  // Offsets are limited once the content size is known: content 1200 high in a view 800 high
  // allows at most 400, and content shorter than the view allows 0. There is no lower limit, and a
  // zero size leaves the offset as asked.
  ui::Size size = scrollView().contentSize();
  ui::Point to = offset;
  // The page's viewport is the web view.
  if (size.width > 0 && size.height > 0) {
    to.x = std::min(to.x, std::max(0.0, size.width - width()));
    to.y = std::min(to.y, std::max(0.0, size.height - height()));
  }
  pageOffset_ = to;
  // An offset that was not cut short needs no correction from the page.
  if (to == offset) return;
  // The page reports where it stopped, later, as the engine's does.
  std::weak_ptr<bool> alive = alive_;
  loop_.post([this, alive, to, size] {
    // If the page has scrolled elsewhere in the meantime, this report is out of date and is
    // dropped.
    if (!alive.expired() && pageOffset_ == to) pageScrollView().pageDidScroll(to, size);
  });
}

void HeadlessWebView::simulatePageScroll(ui::Point offset, ui::Size contentSize) {
  pageOffset_ = offset;
  pageScrollView().pageDidScroll(offset, contentSize);
}

void HeadlessWebView::simulateUserScroll(double dy) {
  // The scroll view gets the movement first; when it reports having handled it, the page stays
  // where it is.
  if (pageScrollView().userDidScroll(dy)) return;
  ui::Size size = scrollView().contentSize();
  double bottom = std::max(0.0, size.height - height());
  // With content 2000 high in a view 800 high the bottom is 1200, so moving 300 from 1100 stops at
  // 1200. A page already beyond the bottom, say at 1300, is not pulled back: its own offset
  // becomes the limit.
  ui::Point to{pageOffset_.x, std::clamp(pageOffset_.y + dy, 0.0, std::max(bottom, pageOffset_.y))};
  simulatePageScroll(to, size);
}

void HeadlessWebView::simulateUserScrollEnd() { pageScrollView().userDidEndScrolling(); }

// ---------------------------------------------------------------- factory

HeadlessWebViewFactory::HeadlessWebViewFactory(fnd::RunLoop& loop)
    : loop_(loop), defaultPool_(std::make_shared<HeadlessProcessPool>(loop)) {}

std::shared_ptr<ProcessPool> HeadlessWebViewFactory::makeProcessPool() {
  return std::make_shared<HeadlessProcessPool>(loop_);
}

std::shared_ptr<WebView> HeadlessWebViewFactory::makeWebView(const Configuration& configuration) {
  // A null or foreign pool falls back to the default one, so views made without a pool share it.
  // Only the foreign one is logged.
  auto pool = std::dynamic_pointer_cast<HeadlessProcessPool>(configuration.processPool);
  if (configuration.processPool && !pool)
    fnd::log("web: a process pool of another kind; using the default one");
  if (!pool) pool = defaultPool_;
  auto view = std::make_shared<HeadlessWebView>(configuration, loop_, pool, sharedUrlLoading());
  view->setLoadHook(sharedLoadHook());
  // The factory holds its views weakly and does not keep them alive; entries of views that have
  // gone are cleared each time another is made.
  made_.erase(std::remove_if(made_.begin(), made_.end(), [](auto& w) { return w.expired(); }), made_.end());
  made_.push_back(view);
  return view;
}

std::vector<std::shared_ptr<HeadlessWebView>> HeadlessWebViewFactory::webViews() const {
  std::vector<std::shared_ptr<HeadlessWebView>> out;
  for (auto& w : made_)
    if (auto v = w.lock()) out.push_back(v);
  return out;
}

// Searches from the newest back and skips views already gone, so the answer is the latest one
// still alive, or null.
std::shared_ptr<HeadlessWebView> HeadlessWebViewFactory::lastWebView() const {
  for (auto it = made_.rbegin(); it != made_.rend(); ++it)
    if (auto v = it->lock()) return v;
  return nullptr;
}

}  // namespace qvb::web
