// The headless web view: what it records, and a test playing the page.

#include <gtest/gtest.h>

#include "foundation/RunLoop.h"
#include "support/LogCapture.h"
#include "web/HeadlessWebView.h"
#include "web/OnceHandler.h"

namespace qvb::web {
namespace {

// Writes each delegate call to `log` as a short line, so a test can compare the whole order of a
// load at once. Policies are allowed unless a test sets `onAction` or `onResponse`, which then
// owns the decision and may answer later or not at all. Errors are also kept whole, because the
// log line holds only the code.
struct Events : NavigationDelegate {
  std::vector<std::string> log;
  std::function<void(const NavigationAction&, DecisionHandler)> onAction;
  std::function<void(const NavigationResponse&, ResponseDecisionHandler)> onResponse;
  std::vector<Error> errors;

  void decidePolicyForNavigationAction(WebView&, const NavigationAction& a, DecisionHandler h) override {
    // Logged before the decision is given, since an answer may run the rest of the load inside the
    // call and its lines must come after this one.
    log.push_back("action " + a.request.url);
    if (onAction)
      onAction(a, h);
    else
      h(NavigationActionPolicy::Allow);
  }
  void decidePolicyForNavigationResponse(WebView&, const NavigationResponse& r,
                                         ResponseDecisionHandler h) override {
    log.push_back("response " + std::to_string(r.response.statusCode));
    if (onResponse)
      onResponse(r, h);
    else
      h(NavigationResponsePolicy::Allow);
  }
  void didStartProvisionalNavigation(WebView& w) override { log.push_back("start"); }
  void didReceiveServerRedirectForProvisionalNavigation(WebView&) override { log.push_back("redirect"); }
  void didCommitNavigation(WebView& w) override { log.push_back("commit " + w.url()); }
  void didFinishNavigation(WebView& w) override { log.push_back("finish"); }
  void didFailProvisionalNavigation(WebView&, const Error& e) override {
    log.push_back("fail provisional " + std::to_string(e.code));
    errors.push_back(e);
  }
  void didFailNavigation(WebView&, const Error& e) override {
    log.push_back("fail " + std::to_string(e.code));
    errors.push_back(e);
  }
};

// The loop is declared before the factory, which is built on it. Each view reports to the shared
// `events`, passed as a plain pointer.
class HeadlessWebViewTest : public ::testing::Test {
 protected:
  HeadlessWebViewTest() : factory(loop) {}
  std::shared_ptr<HeadlessWebView> make(Configuration config = {}) {
    auto made = factory.makeWebView(config);
    // The factory hands out the general interface; the tests need the headless type for its
    // simulate calls, so the same object is fetched again through lastWebView().
    auto view = factory.lastWebView();
    EXPECT_EQ(made, view);
    view->setNavigationDelegate(&events);
    return view;
  }
  fnd::VirtualRunLoop loop;
  HeadlessWebViewFactory factory;
  Events events;
};

TEST_F(HeadlessWebViewTest, ALoadRunsThePoliciesAndEventsInTheEngineOrder) {
  auto view = make();
  std::vector<WebViewProperty> seen;
  view->addObserver([&](WebView&, WebViewProperty p) { seen.push_back(p); });
  SimulatedLoadOptions options;
  options.title = "Shop";
  options.redirects = {"http://a.example/old"};
  EXPECT_EQ(view->simulateLoad("http://a.example/new", options), HeadlessWebView::LoadOutcome::Finished);
  // The policy question names the final address, not the one redirected from, and comes before
  // "start". The commit line already shows the new address, because url() has changed by the time
  // the delegate is told.
  EXPECT_EQ(events.log, (std::vector<std::string>{"action http://a.example/new", "start", "redirect",
                                                  "response 200", "commit http://a.example/new", "finish"}));
  EXPECT_EQ(view->url(), "http://a.example/new");
  EXPECT_EQ(view->title(), "Shop");
  EXPECT_DOUBLE_EQ(view->estimatedProgress(), 1.0);
  EXPECT_FALSE(view->isLoading());
  // Only the presence of each property is checked. How often and in which order they are reported
  // is left open.
  for (auto p : {WebViewProperty::Loading, WebViewProperty::Url, WebViewProperty::Title,
                 WebViewProperty::EstimatedProgress})
    EXPECT_NE(std::find(seen.begin(), seen.end(), p), seen.end());
}

TEST_F(HeadlessWebViewTest, CancelledPoliciesStopTheLoadAsTheEngineDoes) {
  auto view = make();
  events.onAction = [](const NavigationAction&, DecisionHandler h) { h(NavigationActionPolicy::Cancel); };
  // Refused before the load started, so there is neither a "start" nor a failure.
  EXPECT_EQ(view->simulateLoad("http://a.example/"), HeadlessWebView::LoadOutcome::CancelledByAction);
  EXPECT_EQ(events.log, std::vector<std::string>{"action http://a.example/"});

  events.log.clear();
  events.onAction = nullptr;
  events.onResponse = [](const NavigationResponse&, ResponseDecisionHandler h) {
    h(NavigationResponsePolicy::Cancel);
  };
  // By the time the response is judged the load has started, so refusing it must end in a
  // provisional failure, here 102 in WebKit's domain. Nothing was committed, so the address stays
  // empty.
  EXPECT_EQ(view->simulateLoad("http://a.example/file.zip"),
            HeadlessWebView::LoadOutcome::CancelledByResponse);
  EXPECT_EQ(events.log.back(), "fail provisional 102");
  EXPECT_EQ(events.errors.back().domain, errors::kWebKitDomain);
  EXPECT_EQ(view->url(), "");
}

TEST_F(HeadlessWebViewTest, ALoadStoppedOrReplacedOnTheWayGoesNoFurther) {
  struct Stopper : Events {
    std::function<void(WebView&)> atStart;
    void didStartProvisionalNavigation(WebView& w) override {
      // Calls the base first, so that "start" is logged before the load is stopped or replaced.
      Events::didStartProvisionalNavigation(w);
      if (atStart) atStart(w);
    }
  } stopper;
  auto view = make();
  view->setNavigationDelegate(&stopper);
  stopper.atStart = [](WebView& w) { w.stopLoading(); };
  // The stop comes from inside the delegate call, so simulateLoad has to notice on return that its
  // load is over, and go no further than the failure.
  EXPECT_EQ(view->simulateLoad("http://a.example/"), HeadlessWebView::LoadOutcome::Stopped);
  EXPECT_EQ(stopper.log,
            (std::vector<std::string>{"action http://a.example/", "start", "fail provisional -999"}));

  // A new load started from inside the old one's start wins.
  stopper.log.clear();
  stopper.atStart = [&](WebView&) {
    stopper.atStart = nullptr;
    view->simulateLoad("http://a.example/other");
  };
  // The inner load runs to its end before the outer call returns. The outer one must then report
  // Stopped and must not commit over the newer address, which is why "finish" appears only once.
  EXPECT_EQ(view->simulateLoad("http://a.example/first"), HeadlessWebView::LoadOutcome::Stopped);
  EXPECT_EQ(view->url(), "http://a.example/other");
  EXPECT_EQ(std::count(stopper.log.begin(), stopper.log.end(), "finish"), 1);
  // `stopper` is a local object and the view was given its plain address, so the view is made to
  // forget it before the object goes away.
  view->setNavigationDelegate(nullptr);
}

TEST_F(HeadlessWebViewTest, ADecisionMayComeLaterAndADroppedOneCancels) {
  auto view = make();
  DecisionHandler kept;
  // Copying the handler keeps the decision open after the delegate has returned; the load waits as
  // Pending with only the policy question logged.
  events.onAction = [&](const NavigationAction&, DecisionHandler h) { kept = h; };
  EXPECT_EQ(view->simulateLoad("http://a.example/"), HeadlessWebView::LoadOutcome::Pending);
  EXPECT_EQ(events.log.size(), 1u);
  // The rest of the load runs inside this call, so "finish" is there without running the loop.
  kept(NavigationActionPolicy::Allow);
  kept(NavigationActionPolicy::Cancel);  // a second answer counts for nothing
  EXPECT_EQ(events.log.back(), "finish");

  std::optional<NavigationActionPolicy> decided;
  // The handler is destroyed unanswered when the delegate returns. The view must not wait for
  // ever, so this counts as Cancel, but the answer comes through the loop: before it runs,
  // `decided` is still empty.
  events.onAction = [](const NavigationAction&, DecisionHandler) {};  // never answers
  NavigationAction action;
  action.request = Request("http://b.example/");
  EXPECT_FALSE(view->simulateNavigationAction(action, [&](NavigationActionPolicy p) { decided = p; }));
  EXPECT_FALSE(decided);
  loop.runUntilIdle();
  EXPECT_EQ(decided, NavigationActionPolicy::Cancel);
}

TEST_F(HeadlessWebViewTest, FailuresCarryTheDomainOfTheirCode) {
  auto view = make();
  struct Case {
    long long code;
    bool provisional;
    const char* domain;
    const char* logged;
  } cases[] = {
      {-1009, true, "NSURLErrorDomain", "fail provisional -1009"},
      {-1001, true, "NSURLErrorDomain", "fail provisional -1001"},
      {102, true, "WebKitErrorDomain", "fail provisional 102"},
      {-1005, false, "NSURLErrorDomain", "fail -1005"},
  };
  for (auto& c : cases) {
    // Each failure needs a load in progress, which also supplies the failing address. The
    // `provisional` flag picks the delegate method, the code picks the domain, and either way
    // loading ends.
    view->simulateStart("http://a.example/");
    view->simulateFailure(c.code, c.provisional);
    EXPECT_EQ(events.log.back(), c.logged);
    EXPECT_EQ(events.errors.back().domain, c.domain);
    EXPECT_EQ(events.errors.back().failingUrl, "http://a.example/");
    EXPECT_FALSE(view->isLoading());
  }
}

TEST_F(HeadlessWebViewTest, ScriptsAreRecordedAndAnsweredLater) {
  Configuration config;
  config.applicationNameForUserAgent = "qvb/1.0";
  auto view = make(config);
  // A rule matches a script that contains its text: "getTitle" answers "getTitle()".
  view->setScriptResult("getTitle", "first");
  view->setScriptResult("getTitle", "second");  // the later rule wins
  view->setScriptError(
      "boom", Error{std::string(errors::kWebViewDomain), errors::kJavaScriptExceptionOccurred, "boom", ""});
  std::vector<ScriptResult> results;
  auto keep = [&](const ScriptResult& r) { results.push_back(r); };
  view->evaluateJavaScript("getTitle()", keep);
  view->evaluateJavaScript("boom()", keep);
  view->evaluateJavaScript("navigator.userAgent", keep);
  view->evaluateJavaScript("somethingElse()", keep);
  view->evaluateJavaScript("noCompletion()");
  EXPECT_TRUE(results.empty());  // never inside the call
  // Results arrive in the order of the calls. There are four for five scripts, because the last
  // was given no completion.
  loop.runUntilIdle();
  ASSERT_EQ(results.size(), 4u);
  EXPECT_EQ(results[0].value, "second");
  EXPECT_EQ(results[1].error->code, errors::kJavaScriptExceptionOccurred);
  // The application name is added after the engine's own user agent, with a space between them.
  EXPECT_EQ(results[2].value, std::string(HeadlessWebView::kEngineUserAgent) + " qvb/1.0");
  // A script that no rule matches succeeds with null instead of failing.
  EXPECT_TRUE(results[3].ok());
  EXPECT_TRUE(results[3].value.is_null());
  EXPECT_EQ(view->evaluatedScripts(), (std::vector<std::string>{"getTitle()", "boom()", "navigator.userAgent",
                                                                "somethingElse()", "noCompletion()"}));

  // A custom user agent replaces the whole string; the application name from the configuration is
  // not added a second time.
  view->setCustomUserAgent("Custom/1 qvb/1.0");
  view->evaluateJavaScript("navigator.userAgent", keep);
  loop.runUntilIdle();
  EXPECT_EQ(results.back().value, "Custom/1 qvb/1.0");
}

// A script aimed at a frame runs only in the document that frame showed when
// it was named; every frame of a page goes with the page's next commit.
TEST_F(HeadlessWebViewTest, TheTraceShowsALongScriptByItsStartOnOneLine) {
  test::LogCapture trace(test::LogCapture::Trace);
  auto view = make();
  view->evaluateJavaScript("reply('ok')");
  // The first line is 11 bytes with its newline, so the script has 11 + 990 = 1001. The trace
  // keeps the first 200 and turns the newline into a space: 11 characters, then 189 of x, then the
  // full length.
  const std::string library = "/*! lib */\n" + std::string(990, 'x');
  view->evaluateJavaScript(library);
  auto lines = trace.lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "web evaluate reply('ok')");
  EXPECT_EQ(lines[1], "web evaluate /*! lib */ " + std::string(189, 'x') + "... (1001 bytes)");
}

TEST_F(HeadlessWebViewTest, ScriptsAimedAtAFrameRunOnlyInItsDocument) {
  auto view = make();
  view->simulateLoad("https://shop.example/index.html");
  view->setScriptResult("answer", "42");
  FrameInfo top = view->mainFrameInfo();
  FrameInfo frame = view->simulateFrame("https://shop.example/frame.html");
  FrameInfo removed = view->simulateFrame("https://shop.example/other.html");
  EXPECT_FALSE(frame.isMainFrame);
  EXPECT_EQ(frame.securityOrigin.toString(), "https://shop.example");
  EXPECT_NE(frame.frameId, top.frameId);
  EXPECT_NE(frame.frameId, removed.frameId);
  // The id was valid when it was handed out; from here on, a script aimed at it must be refused.
  view->simulateFrameGone(removed.frameId);

  std::vector<ScriptResult> results;
  auto keep = [&](const ScriptResult& r) { results.push_back(r); };
  view->evaluateJavaScriptInFrame(top.frameId, "answer()", keep);
  view->evaluateJavaScriptInFrame(frame.frameId, "answer()", keep);
  view->evaluateJavaScriptInFrame(removed.frameId, "lost()", keep);
  // An empty id is refused like an unknown one. It does not fall back to the main frame.
  view->evaluateJavaScriptInFrame("", "lost()", keep);
  EXPECT_TRUE(results.empty());  // never inside the call
  loop.runUntilIdle();
  // Refused scripts are answered too, in call order with the others, so a caller always learns the
  // outcome.
  ASSERT_EQ(results.size(), 4u);
  EXPECT_EQ(results[0].value, "42");
  EXPECT_EQ(results[1].value, "42");
  for (int i : {2, 3}) {
    ASSERT_TRUE(results[i].error);
    EXPECT_EQ(results[i].error->code, errors::kJavaScriptInvalidFrameTarget);
  }
  // Only what ran is recorded, with where it ran.
  EXPECT_EQ(view->evaluatedScripts(), (std::vector<std::string>{"answer()", "answer()"}));
  ASSERT_EQ(view->evaluations().size(), 2u);
  EXPECT_EQ(view->evaluations()[0].frameId, top.frameId);
  EXPECT_EQ(view->evaluations()[1].frameId, frame.frameId);

  // A new document of the page: neither the old top document nor its frame
  // takes scripts any more; a message posted now names the new document.
  view->simulateLoad("https://shop.example/next.html");
  // The main frame's id belongs to a document, not to the view, so it changes with each page. That
  // is how a late reply to the old page is kept out of the new one.
  EXPECT_NE(view->mainFrameInfo().frameId, top.frameId);
  results.clear();
  view->evaluateJavaScriptInFrame(top.frameId, "lost()", keep);
  view->evaluateJavaScriptInFrame(frame.frameId, "lost()", keep);
  view->evaluateJavaScript("anywhere()", keep);
  loop.runUntilIdle();
  ASSERT_EQ(results.size(), 3u);
  EXPECT_FALSE(results[0].ok());
  EXPECT_FALSE(results[1].ok());
  EXPECT_TRUE(results[2].ok());
  EXPECT_EQ(view->evaluations().back().script, "anywhere()");
  // A script sent without a frame runs in whatever page is showing, and is recorded with an empty
  // frame id.
  EXPECT_EQ(view->evaluations().back().frameId, "");
}

TEST_F(HeadlessWebViewTest, RecordsWhatTheSystemAsksOfIt) {
  Configuration config;
  // Added before the view is made; the view is expected to report it through userScripts().
  config.userContentController->addUserScript({"a()", UserScriptInjectionTime::AtDocumentStart, false});
  auto view = make(config);
  Request request{"http://a.example/"};
  request.headers.set("X-Token", "t");
  view->loadRequest(request);
  view->loadHTMLString("<p>x</p>", "http://a.example/base/");
  view->reload();
  view->goBack();
  view->stopLoading();
  ASSERT_EQ(view->loadedRequests().size(), 1u);
  // Header names are looked up without regard to case.
  EXPECT_EQ(view->loadedRequests()[0].headers.get("x-token"), "t");
  EXPECT_EQ(view->loadedHtmlStrings()[0].baseUrl, "http://a.example/base/");
  EXPECT_EQ(view->reloadCount(), 1);
  EXPECT_EQ(view->goBackCount(), 1);
  EXPECT_EQ(view->stopLoadingCount(), 1);
  EXPECT_EQ(view->userScripts().size(), 1u);
  EXPECT_EQ(view->className(), "WKWebView");
  // Nothing loads by itself unless asked to.
  loop.runUntilIdle();
  EXPECT_TRUE(events.log.empty());
  // From here on a requested load is also played, but on the loop: the address changes only once
  // the loop has run.
  view->setAutoLoad(true);
  view->loadRequest({"http://a.example/auto"});
  loop.runUntilIdle();
  EXPECT_EQ(view->url(), "http://a.example/auto");
  EXPECT_EQ(events.log.back(), "finish");
}

TEST_F(HeadlessWebViewTest, PostedMessagesReachTheirHandlerWithTheFrame) {
  Configuration config;
  std::vector<ScriptMessage> got;
  config.userContentController->addScriptMessageHandler([&](const ScriptMessage& m) { got.push_back(m); },
                                                        "local_tarvex_obj");
  // A name can have one handler. The second registration is refused and the first keeps receiving,
  // as the two messages in `got` show.
  EXPECT_FALSE(
      config.userContentController->addScriptMessageHandler([](const ScriptMessage&) {}, "local_tarvex_obj"));
  auto view = make(config);
  view->simulateLoad("https://shop.example/index.html");
  // Posted without a frame, a message comes from the main frame of the page on show. It is
  // delivered inside the call, so the loop is never run here.
  EXPECT_TRUE(view->postMessage("local_tarvex_obj", {{"methodName", "getBuild"}}));
  EXPECT_TRUE(view->postMessage(
      "local_tarvex_obj", "text",
      FrameInfo{false, SecurityOrigin::ofUrl("https://ads.example/"), "https://ads.example/f", "ad:1"}));
  // The result tells whether a handler took the message.
  EXPECT_FALSE(view->postMessage("unknown", nullptr));
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].body["methodName"], "getBuild");
  EXPECT_TRUE(got[0].frameInfo.isMainFrame);
  EXPECT_EQ(got[0].frameInfo.securityOrigin.toString(), "https://shop.example");
  EXPECT_EQ(got[0].webView, view.get());
  EXPECT_EQ(got[0].frameInfo.frameId, view->mainFrameInfo().frameId);
  EXPECT_FALSE(got[1].frameInfo.isMainFrame);
  EXPECT_EQ(got[1].frameInfo.frameId, "ad:1");
  EXPECT_EQ(got[1].frameInfo.url, "https://ads.example/f");
}

TEST_F(HeadlessWebViewTest, AHandlerMayRemoveItselfWhileCalled) {
  Configuration config;
  auto controller = config.userContentController;
  int calls = 0;
  std::string captured = "still here";
  // `captured` is a copy held inside the handler itself, and it is read after the handler has been
  // removed. The controller must therefore keep the handler alive until the call returns, and not
  // run it from the very entry that removal erases.
  controller->addScriptMessageHandler(
      [&, captured](const ScriptMessage&) {
        ++calls;
        controller->removeScriptMessageHandler("once");
        EXPECT_EQ(captured, "still here");
      },
      "once");
  auto view = make(config);
  EXPECT_TRUE(view->postMessage("once", nullptr));
  // The removal holds at once, so nobody takes the second message.
  EXPECT_FALSE(view->postMessage("once", nullptr));
  EXPECT_EQ(calls, 1);
}

TEST_F(HeadlessWebViewTest, HistoryFollowsCommits) {
  auto view = make();
  view->simulateLoad("http://a.example/1");
  EXPECT_FALSE(view->canGoBack());
  view->simulateLoad("http://a.example/2");
  EXPECT_TRUE(view->canGoBack());
  SimulatedLoadOptions back;
  // A back-forward commit moves within the history instead of adding to it: page 2 stays ahead,
  // and nothing is left behind page 1.
  back.navigationType = NavigationType::BackForward;
  view->simulateLoad("http://a.example/1", back);
  EXPECT_FALSE(view->canGoBack());
  EXPECT_TRUE(view->canGoForward());
  // A normal load from the middle of the history drops what was ahead. The history is now 1 and 3,
  // so going back leads to 1 and not to 2.
  view->simulateLoad("http://a.example/3");
  EXPECT_FALSE(view->canGoForward());
  view->setAutoLoad(true);
  view->goBack();
  loop.runUntilIdle();
  EXPECT_EQ(view->url(), "http://a.example/1");
}

TEST_F(HeadlessWebViewTest, ResponseCookiesReachThePoolsStore) {
  Configuration config;
  // `view` and `other` share this pool and therefore one cookie store; `elsewhere` is made without
  // it and must see none of their cookies.
  config.processPool = factory.makeProcessPool();
  auto view = make(config);
  auto other = make(config);
  auto elsewhere = make();
  SimulatedLoadOptions options;
  // No Domain, so the cookie belongs to the exact host, and no expiry, so it lasts for the session
  // only.
  options.responseHeaders.add("Set-Cookie", "sid=abc; Path=/; HttpOnly");
  // With a Domain attribute the stored domain gets a leading dot, and Max-Age makes the cookie
  // outlast the session.
  options.responseHeaders.add("Set-Cookie", "pref=1; Max-Age=3600; Domain=example.com; Secure");
  view->simulateLoad("https://shop.example.com/", options);

  std::vector<Cookie> cookies;
  other->websiteDataStore().getAllCookies([&](std::vector<Cookie> c) { cookies = std::move(c); });
  EXPECT_TRUE(cookies.empty());  // answered later
  loop.runUntilIdle();
  ASSERT_EQ(cookies.size(), 2u);
  EXPECT_EQ(cookies[0].domain, "shop.example.com");
  EXPECT_TRUE(cookies[0].httpOnly);
  EXPECT_TRUE(cookies[0].isSessionOnly());
  EXPECT_EQ(cookies[1].domain, ".example.com");
  EXPECT_TRUE(cookies[1].secure);
  EXPECT_FALSE(cookies[1].isSessionOnly());
  EXPECT_TRUE(elsewhere->websiteDataStore().cookies().empty());

  // A site deletes a cookie by sending it expired.
  options.responseHeaders = {};
  options.responseHeaders.add("Set-Cookie", "sid=; Path=/; Expires=Thu, 01 Jan 1970 00:00:00 GMT");
  view->simulateLoad("https://shop.example.com/logout", options);
  // Only "sid" is gone; "pref" was not named in the response and stays.
  EXPECT_EQ(view->websiteDataStore().cookies().size(), 1u);

  bool removed = false;
  // The store empties and the completion runs through the loop. The call is also recorded with its
  // types, so a test can see what was asked for.
  view->websiteDataStore().removeData(kCookies | kDiskCache, 0, [&] { removed = true; });
  loop.runUntilIdle();
  EXPECT_TRUE(removed);
  EXPECT_TRUE(view->websiteDataStore().cookies().empty());
  EXPECT_EQ(view->websiteDataStore().removals()[0].types, kCookies | kDiskCache);
}

TEST_F(HeadlessWebViewTest, PanelsAndWindowsGoToTheUIDelegate) {
  auto view = make();
  EXPECT_EQ(view->simulateConfirm("sure?"), false);  // no delegate: the engine's defaults
  // The outer optional says whether the prompt was answered, the inner one holds the text. Here it
  // is answered at once, with no text.
  auto prompt = view->simulatePrompt("name?", "x");
  ASSERT_TRUE(prompt);  // answered, with nothing
  EXPECT_FALSE(*prompt);

  struct Ui : UIDelegate {
    std::function<void(bool)> pending;
    std::function<std::shared_ptr<WebView>(const Configuration&)> makeWindow;
    std::shared_ptr<WebView> window;
    void runJavaScriptConfirmPanel(WebView&, const std::string&, const FrameInfo&,
                                   std::function<void(bool)> done) override {
      // Keeps the callback instead of calling it, so the confirm panel stays open and
      // simulateConfirm can only return nullopt.
      pending = done;
    }
    void runJavaScriptTextInputPanel(WebView&, const std::string&, const std::string& def, const FrameInfo&,
                                     std::function<void(std::optional<std::string>)> done) override {
      done(def + "!");
    }
    std::shared_ptr<WebView> createWebView(WebView&, const Configuration& offered, const NavigationAction&,
                                           const WindowFeatures&) override {
      // Without a maker it returns null, which refuses the window.
      window = makeWindow ? makeWindow(offered) : nullptr;
      return window;
    }
  } ui;
  view->setUIDelegate(&ui);
  EXPECT_EQ(view->simulateConfirm("sure?"), std::nullopt);  // the user has not answered yet
  ui.pending(true);
  // The default text "x" reaches the delegate, which sends it back with its mark added.
  EXPECT_EQ(view->simulatePrompt("name?", "x"), std::optional<std::string>("x!"));
  EXPECT_EQ(view->simulateAlert("hi"), true);  // the default dismisses
  NavigationAction open;
  open.request = Request("http://a.example/pop");
  EXPECT_EQ(view->simulateNewWindow(open), nullptr);
  // A window must be made from the configuration offered, as the engine asks.
  ui.makeWindow = [&](const Configuration&) { return factory.makeWebView({}); };
  EXPECT_EQ(view->simulateNewWindow(open), nullptr);
  ui.makeWindow = [&](const Configuration& offered) { return factory.makeWebView(offered); };
  auto window = view->simulateNewWindow(open);
  ASSERT_TRUE(window);
  EXPECT_EQ(window, ui.window);
  // The link to the opening view is weak, so a popup does not keep its opener alive.
  EXPECT_EQ(window->configuration().opener.lock(), view);
  // It loads what the page asked for.
  EXPECT_EQ(factory.lastWebView()->loadedRequests().at(0).url, "http://a.example/pop");
}

TEST(OnceHandler, ActsOnceAndCancelsWhenDropped) {
  fnd::VirtualRunLoop loop;
  std::vector<int> got;
  {
    auto h = makeOnceHandler<int>(
        loop, [&](int v) { got.push_back(v); }, -1);
    h(1);
    // Ignored, as the first answer settled it. For the same reason the fallback -1 is not sent
    // when the handler goes out of scope.
    h(2);
  }
  {
    auto h = makeOnceHandler<int>(
        loop, [&](int v) { got.push_back(v); }, -1);
  }
  // The second handler is already destroyed, yet its -1 has not arrived: it is queued on the loop.
  EXPECT_EQ(got, std::vector<int>{1});
  loop.runUntilIdle();  // the dropped one answers on the loop, never in a destructor
  EXPECT_EQ(got, (std::vector<int>{1, -1}));
}

TEST(SetCookie, ReadsTheAttributesAStoreKeeps) {
  // The last argument is the current time, so a Max-Age of 10 expires at 1010. The name ends at
  // the first equals sign and the rest, "b=c", is the value. Attribute names are read in any case,
  // and the host is put in lower case.
  auto c = parseSetCookie("a=b=c; path=/x; MAX-AGE=10; secure", "https://Host.Example/p", 1000);
  ASSERT_TRUE(c);
  EXPECT_EQ(c->name, "a");
  EXPECT_EQ(c->value, "b=c");
  EXPECT_EQ(c->domain, "host.example");
  EXPECT_EQ(c->path, "/x");
  EXPECT_EQ(c->expiresDate, 1010);
  EXPECT_TRUE(c->secure);
  auto e = parseSetCookie("k=v; Expires=Wed, 21 Oct 2026 07:28:00 GMT", "http://h/", 0);
  // The date in seconds since the start of 1970, GMT.
  EXPECT_EQ(e->expiresDate, 1792567680);
  // A cookie without an equals sign, or with an empty name, is refused as a whole.
  EXPECT_FALSE(parseSetCookie("novalue", "http://h/", 0));
  EXPECT_FALSE(parseSetCookie("=v", "http://h/", 0));
}

}  // namespace
}  // namespace qvb::web
