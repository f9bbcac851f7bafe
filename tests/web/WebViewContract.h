#pragma once
// The web view contract (web/WebView.h), proved on both web views: the same
// cases run on the headless web view (tests/web) and on the engine
// (tests/e2e, label engine). Each case goes through a driver that makes the
// page's side happen: the headless driver plays it with the simulate*
// calls, the engine's loads real pages from a local server.
//
// A driver offers:
//   void setUp(); void tearDown();          may skip (no display)
//   fnd::RunLoop& loop();
//   std::shared_ptr<web::WebView> make(web::Configuration);   390 x 844
//   std::string url(path); std::string refusedUrl();  the site's pages
//   bool waitFor(done, seconds);                      runs the loop until done
//   void pageAnswers(view, script, value), pageThrows(view, script)
//                                                     the model's answers; the
//                                                     engine's page computes
//   void post(view, Sender, handler, body)            a frame posts a message
//   void removeChildFrame(view)                       the child frame goes
//   void moveWithinDocument(view, path)               history.pushState
//   void retitle(view, title)                         document.title = title
//   void runPanels(view, got)                         alert, confirm, prompt;
//                                                     got([confirm, prompt])
//   bool openWindow(view, path)                       window.open: a window?
//   void pageScrollsTo(view, y); double pageOffset(view)
//   void userScrolls(view, lines); void userStopsScrolling(view)
//                                                     a wheel or touchpad
//   web::WebViewFactory& factory()                    the views' factory
//   std::string fetch(view, pathOrUrl)                what the page gets for a
//                                                     subresource; "error"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "foundation/RunLoop.h"
#include "foundation/Value.h"
#include "ui/ScrollView.h"
#include "web/TestUrlProtocol.h"
#include "web/WebView.h"
#include "web/WebViewFactory.h"

namespace qvb::test {

// A page of the contract's site.
struct ContractPage {
  std::string title;
  std::string body;
  // Response fields besides the content type.
  std::vector<std::pair<std::string, std::string>> headers;
  // What the engine lays the page out to in a 390 x 844 view.
  ui::Size contentSize{390, 844};
};

inline const std::map<std::string, ContractPage>& contractSite() {
  static const std::map<std::string, ContractPage> site = {
      {"/a", {"A", "<p>a</p>", {}, {}}},
      {"/b", {"B", "<p>b</p>", {}, {}}},
      {"/popup", {"Popup", "<p>popup</p>", {}, {}}},
      {"/frames", {"Frames", "<iframe src='/child'></iframe>", {}, {}}},
      {"/child", {"Child", "<p>child</p>", {}, {}}},
      {"/res/a", {"Res", "<p>res</p>", {}, {}}},
      {"/cookie", {"Cookie", "<p>cookie</p>", {{"Set-Cookie", "sid=abc123; Path=/"}}, {}}},
      {"/long",
       {"Long", "<style>html,body{margin:0}</style><div style='height:3000px'></div>", {}, {390, 3000}}},
  };
  return site;
}

// Which frame of the page posts: the main frame or the child of "/frames".
enum class Sender { MainFrame, ChildFrame };

// Load events, policies and script messages of one web view, in order.
struct ContractRecorder : web::NavigationDelegate {
  std::vector<std::string> log;
  std::vector<web::Error> failures;
  std::vector<web::NavigationAction> actions;
  // Answers to the action policy; unset: allow at once.
  std::function<void(const web::NavigationAction&, web::DecisionHandler)> onAction;
  // Response handlers held until the test answers them.
  bool holdResponses = false;
  std::vector<web::ResponseDecisionHandler> heldResponses;
  std::function<void(web::WebView&)> onResponse;

  void decidePolicyForNavigationAction(web::WebView&, const web::NavigationAction& action,
                                       web::DecisionHandler handler) override {
    actions.push_back(action);
    if (onAction)
      onAction(action, std::move(handler));
    else
      handler(web::NavigationActionPolicy::Allow);
  }
  void decidePolicyForNavigationResponse(web::WebView& view, const web::NavigationResponse&,
                                         web::ResponseDecisionHandler handler) override {
    if (onResponse) onResponse(view);
    if (holdResponses)
      heldResponses.push_back(std::move(handler));
    else
      handler(web::NavigationResponsePolicy::Allow);
  }
  void didStartProvisionalNavigation(web::WebView&) override { log.push_back("start"); }
  void didCommitNavigation(web::WebView& view) override { log.push_back("commit " + view.url()); }
  void didFinishNavigation(web::WebView& view) override { log.push_back("finish " + view.url()); }
  void didFailProvisionalNavigation(web::WebView&, const web::Error& e) override {
    log.push_back("fail provisional " + std::to_string(e.code));
    failures.push_back(e);
  }
  void didFailNavigation(web::WebView&, const web::Error& e) override {
    log.push_back("fail " + std::to_string(e.code));
    failures.push_back(e);
  }
  int count(const std::string& prefix) const {
    int n = 0;
    for (const auto& l : log) n += l.rfind(prefix, 0) == 0;
    return n;
  }
};

struct ScrollRecorder : ui::ScrollViewDelegate {
  std::vector<std::string> calls;
  void scrollViewDidScroll(ui::ScrollView& s) override {
    calls.push_back("scroll " + std::to_string(static_cast<int>(s.contentOffset().y)));
  }
  void scrollViewWillBeginDragging(ui::ScrollView& s) override {
    calls.push_back("begin " + std::to_string(static_cast<int>(s.contentOffset().y)));
  }
  void scrollViewDidEndDragging(ui::ScrollView&, bool decelerate) override {
    calls.push_back(decelerate ? "end decelerating" : "end");
  }
  void scrollViewDidEndDecelerating(ui::ScrollView&) override { calls.push_back("decelerated"); }
};

struct ContractPanels : web::UIDelegate {
  enum class Answer { AtOnce, Later, Never } answer = Answer::AtOnce;
  fnd::RunLoop* loop = nullptr;
  std::vector<std::string> shown;
  std::vector<web::NavigationAction> windowRequests;
  std::function<std::shared_ptr<web::WebView>(const web::Configuration&)> makeWindow;

  void reply(std::function<void()> give) {
    if (answer == Answer::AtOnce)
      give();
    else if (answer == Answer::Later)
      loop->post(std::move(give));
    // Never: the handler is dropped unanswered.
  }
  void runJavaScriptAlertPanel(web::WebView&, const std::string& message, const web::FrameInfo&,
                               std::function<void()> done) override {
    shown.push_back("alert " + message);
    reply(done);
  }
  void runJavaScriptConfirmPanel(web::WebView&, const std::string& message, const web::FrameInfo&,
                                 std::function<void(bool)> done) override {
    shown.push_back("confirm " + message);
    reply([done] { done(true); });
  }
  void runJavaScriptTextInputPanel(web::WebView&, const std::string& prompt, const std::string& defaultText,
                                   const web::FrameInfo&,
                                   std::function<void(std::optional<std::string>)> done) override {
    shown.push_back("prompt " + prompt + " " + defaultText);
    reply([done] { done("typed"); });
  }
  std::shared_ptr<web::WebView> createWebView(web::WebView&, const web::Configuration& configuration,
                                              const web::NavigationAction& action,
                                              const web::WindowFeatures&) override {
    windowRequests.push_back(action);
    return makeWindow ? makeWindow(configuration) : nullptr;
  }
};

template <class Driver>
class WebViewContract : public ::testing::Test {
 protected:
  void SetUp() override { d.setUp(); }
  void TearDown() override {
    for (auto& v : views_) {
      v->setNavigationDelegate(nullptr);
      v->setUIDelegate(nullptr);
    }
    views_.clear();
    d.tearDown();
  }

  // A web view whose navigation delegate is `events`.
  std::shared_ptr<web::WebView> make(web::Configuration configuration = {}) {
    auto view = d.make(std::move(configuration));
    view->setNavigationDelegate(&events);
    views_.push_back(view);
    return view;
  }
  // A web view whose handler "bridge" keeps what pages post in `messages`.
  std::shared_ptr<web::WebView> makeWithBridge(std::vector<web::ScriptMessage>& messages) {
    web::Configuration config;
    config.userContentController->addScriptMessageHandler(
        [&messages](const web::ScriptMessage& m) { messages.push_back(m); }, "bridge");
    return make(config);
  }
  // Loads the site's page and waits until it finished or failed.
  bool load(web::WebView& view, const std::string& pathOrUrl) {
    std::size_t before = events.log.size();
    view.loadRequest(web::Request(pathOrUrl.rfind('/', 0) == 0 ? d.url(pathOrUrl) : pathOrUrl));
    auto ended = [&] {
      for (std::size_t i = before; i < events.log.size(); ++i)
        if (events.log[i].rfind("finish", 0) == 0 || events.log[i].rfind("fail", 0) == 0) return true;
      return false;
    };
    return d.waitFor(ended) && events.log.back().rfind("finish", 0) == 0;
  }
  // Evaluates in the main frame; the completion never runs inside the call.
  web::ScriptResult evaluate(web::WebView& view, const std::string& script) {
    std::optional<web::ScriptResult> result;
    view.evaluateJavaScript(script, [&](const web::ScriptResult& r) { result = r; });
    EXPECT_FALSE(result.has_value()) << "the completion ran inside the call: " << script;
    if (!d.waitFor([&] { return result.has_value(); }))
      return web::ScriptResult{nullptr, web::Error{"test", 0, "no answer in time", ""}};
    return *result;
  }
  web::ScriptResult evaluateInFrame(web::WebView& view, const std::string& frameId,
                                    const std::string& script) {
    std::optional<web::ScriptResult> result;
    view.evaluateJavaScriptInFrame(frameId, script, [&](const web::ScriptResult& r) { result = r; });
    EXPECT_FALSE(result.has_value()) << "the completion ran inside the call: " << script;
    if (!d.waitFor([&] { return result.has_value(); }))
      return web::ScriptResult{nullptr, web::Error{"test", 0, "no answer in time", ""}};
    return *result;
  }
  std::vector<web::Cookie> cookies(web::WebView& view) {
    std::optional<std::vector<web::Cookie>> got;
    view.websiteDataStore().getAllCookies([&](std::vector<web::Cookie> c) { got = std::move(c); });
    EXPECT_FALSE(got.has_value()) << "the completion ran inside the call";
    EXPECT_TRUE(d.waitFor([&] { return got.has_value(); }));
    return got.value_or(std::vector<web::Cookie>{});
  }
  // Runs `act(done)` and waits until it called done.
  void completes(const std::function<void(std::function<void()>)>& act) {
    bool done = false;
    act([&] { done = true; });
    EXPECT_FALSE(done) << "the completion ran inside the call";
    EXPECT_TRUE(d.waitFor([&] { return done; }));
  }

  Driver d;
  ContractRecorder events;

 private:
  std::vector<std::shared_ptr<web::WebView>> views_;
};

TYPED_TEST_SUITE_P(WebViewContract);

TYPED_TEST_P(WebViewContract, ALoadReportsItsEventsInOrderAndTheStateFollows) {
  auto view = this->make();
  std::vector<web::WebViewProperty> seen;
  view->addObserver([&](web::WebView&, web::WebViewProperty p) { seen.push_back(p); });
  EXPECT_EQ(view->url(), "");
  ASSERT_TRUE(this->load(*view, "/a"));
  const std::string a = this->d.url("/a");
  EXPECT_EQ(this->events.log, (std::vector<std::string>{"start", "commit " + a, "finish " + a}));
  EXPECT_EQ(view->url(), a);
  EXPECT_TRUE(this->d.waitFor([&] { return view->title() == "A"; }));
  EXPECT_DOUBLE_EQ(view->estimatedProgress(), 1.0);
  EXPECT_FALSE(view->isLoading());
  for (auto p : {web::WebViewProperty::Url, web::WebViewProperty::Title,
                 web::WebViewProperty::EstimatedProgress, web::WebViewProperty::Loading})
    EXPECT_NE(std::find(seen.begin(), seen.end(), p), seen.end()) << static_cast<int>(p);

  // The page retitles itself.
  seen.clear();
  this->d.retitle(*view, "A again");
  EXPECT_TRUE(this->d.waitFor([&] { return view->title() == "A again"; }));
  EXPECT_NE(std::find(seen.begin(), seen.end(), web::WebViewProperty::Title), seen.end());
}

TYPED_TEST_P(WebViewContract, AnAddressIsCommittedAtTheCommitAndAtMovesWithinTheDocument) {
  auto view = this->make();
  ASSERT_TRUE(this->load(*view, "/a"));
  const std::string a = this->d.url("/a"), b = this->d.url("/b");

  // A load held before its commit leaves the address where it was.
  this->events.holdResponses = true;
  view->loadRequest(web::Request(b));
  ASSERT_TRUE(this->d.waitFor([&] { return !this->events.heldResponses.empty(); }));
  EXPECT_EQ(this->events.count("start"), 2);
  EXPECT_EQ(view->url(), a);
  this->events.holdResponses = false;
  this->events.heldResponses[0](web::NavigationResponsePolicy::Allow);
  ASSERT_TRUE(this->d.waitFor([&] { return this->events.count("finish") == 2; }));
  EXPECT_EQ(view->url(), b);

  // A move within the document commits its address without a load.
  int urlChanges = 0;
  view->addObserver(
      [&](web::WebView&, web::WebViewProperty p) { urlChanges += p == web::WebViewProperty::Url; });
  this->d.moveWithinDocument(*view, "/b/moved");
  EXPECT_TRUE(this->d.waitFor([&] { return view->url() == this->d.url("/b/moved"); }));
  EXPECT_EQ(urlChanges, 1);
  EXPECT_EQ(this->events.count("start"), 2);

  // A refused connection fails provisionally and the address stays.
  std::string refused = this->d.refusedUrl();
  EXPECT_FALSE(this->load(*view, refused));
  ASSERT_EQ(this->events.failures.size(), 1u);
  EXPECT_EQ(this->events.failures[0].domain, web::errors::kUrlDomain);
  EXPECT_EQ(this->events.failures[0].code, web::errors::kCannotConnectToHost);
  EXPECT_EQ(this->events.failures[0].failingUrl, refused);
  EXPECT_EQ(this->events.log.back(), "fail provisional " + std::to_string(web::errors::kCannotConnectToHost));
  EXPECT_EQ(view->url(), this->d.url("/b/moved"));
}

TYPED_TEST_P(WebViewContract, ScriptsGiveJsonValuesOrAnError) {
  auto view = this->make();
  ASSERT_TRUE(this->load(*view, "/a"));
  struct Case {
    const char* script;
    fnd::Value expected;
  } cases[] = {
      {"1 + 1", 2},
      {"0.5", 0.5},
      {"'it\\'s \"x\" \\\\ \\n \\u2028'", "it's \"x\" \\ \n \u2028"},
      {"true", true},
      {"null", nullptr},
      {"undefined", nullptr},
      {"({a: [1, 'two', null, {b: false}]})", fnd::Value::parse(R"({"a":[1,"two",null,{"b":false}]})")},
      {"[]", fnd::Value::array()},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.script);
    this->d.pageAnswers(*view, c.script, c.expected);
    auto r = this->evaluate(*view, c.script);
    EXPECT_TRUE(r.ok()) << (r.error ? r.error->message : "");
    EXPECT_EQ(r.value, c.expected);
  }
  this->d.pageThrows(*view, "throw new Error('boom')");
  auto thrown = this->evaluate(*view, "throw new Error('boom')");
  ASSERT_FALSE(thrown.ok());
  EXPECT_EQ(thrown.error->domain, web::errors::kWebViewDomain);
  EXPECT_EQ(thrown.error->code, web::errors::kJavaScriptExceptionOccurred);
}

TYPED_TEST_P(WebViewContract, MessagesCarryTheFactsOfTheFrameThatPostedThem) {
  std::vector<web::ScriptMessage> messages;
  auto view = this->makeWithBridge(messages);
  ASSERT_TRUE(this->load(*view, "/frames"));
  const fnd::Value bodies[] = {fnd::Value{{"text", "it's \"quoted\" \\ </script> \u2028 😀"}, {"n", 1.5}},
                               "plain text", 42, nullptr};
  for (const auto& body : bodies) this->d.post(*view, Sender::MainFrame, "bridge", body);
  this->d.post(*view, Sender::ChildFrame, "bridge", fnd::Value{{"from", "child"}});
  ASSERT_TRUE(this->d.waitFor([&] { return messages.size() == 5; }));
  for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(messages[i].body, bodies[i]);

  const auto origin = web::SecurityOrigin::ofUrl(this->d.url("/frames"));
  const web::ScriptMessage& top = messages[0];
  EXPECT_EQ(top.name, "bridge");
  EXPECT_EQ(top.webView, view.get());
  EXPECT_TRUE(top.frameInfo.isMainFrame);
  EXPECT_EQ(top.frameInfo.securityOrigin, origin);
  EXPECT_EQ(top.frameInfo.url, this->d.url("/frames"));
  const web::ScriptMessage& child = messages[4];
  EXPECT_FALSE(child.frameInfo.isMainFrame);
  EXPECT_EQ(child.frameInfo.securityOrigin, origin);
  EXPECT_EQ(child.frameInfo.url, this->d.url("/child"));
  EXPECT_FALSE(child.frameInfo.frameId.empty());
  EXPECT_NE(child.frameInfo.frameId, top.frameInfo.frameId);
}

TYPED_TEST_P(WebViewContract, AScriptForAFrameRunsOnlyWhileItShowsThatDocument) {
  std::vector<web::ScriptMessage> messages;
  auto view = this->makeWithBridge(messages);
  ASSERT_TRUE(this->load(*view, "/frames"));
  this->d.post(*view, Sender::MainFrame, "bridge", "top");
  this->d.post(*view, Sender::ChildFrame, "bridge", "child");
  ASSERT_TRUE(this->d.waitFor([&] { return messages.size() == 2; }));
  const std::string top = messages[0].frameInfo.frameId, child = messages[1].frameInfo.frameId;

  this->d.pageAnswers(*view, "location.pathname", "/child");
  EXPECT_EQ(this->evaluateInFrame(*view, child, "location.pathname").value, "/child");
  EXPECT_EQ(this->evaluateInFrame(*view, top, "document.title").value, "Frames");

  auto gone = [](const web::ScriptResult& r) {
    return r.error && r.error->domain == web::errors::kWebViewDomain &&
           r.error->code == web::errors::kJavaScriptInvalidFrameTarget;
  };
  this->d.removeChildFrame(*view);
  EXPECT_TRUE(gone(this->evaluateInFrame(*view, child, "location.pathname")));
  EXPECT_TRUE(gone(this->evaluateInFrame(*view, "no-such-frame", "1")));
  ASSERT_TRUE(this->load(*view, "/a"));
  EXPECT_TRUE(gone(this->evaluateInFrame(*view, top, "document.title")));
}

TYPED_TEST_P(WebViewContract, TheAgentInEffectIsTheCustomOneElseTheEnginesWithTheApplicationName) {
  web::Configuration config;
  config.applicationNameForUserAgent = "qvb/1.0";
  auto view = this->make(config);
  ASSERT_TRUE(this->load(*view, "/a"));
  const std::string engineAgent = view->userAgent();
  EXPECT_EQ(view->customUserAgent(), "");
  EXPECT_TRUE(engineAgent.size() > 8 && engineAgent.ends_with(" qvb/1.0")) << engineAgent;
  EXPECT_EQ(this->evaluate(*view, "navigator.userAgent").value, engineAgent);

  view->setCustomUserAgent("Custom/1 qvb/1.0");
  EXPECT_EQ(view->userAgent(), "Custom/1 qvb/1.0");
  ASSERT_TRUE(this->load(*view, "/b"));
  EXPECT_EQ(this->evaluate(*view, "navigator.userAgent").value, "Custom/1 qvb/1.0");
  view->setCustomUserAgent("");
  EXPECT_EQ(view->userAgent(), engineAgent);

  // One given in the configuration is in effect from the start.
  config.customUserAgent = "Made/2";
  auto made = this->make(config);
  EXPECT_EQ(made->customUserAgent(), "Made/2");
  ASSERT_TRUE(this->load(*made, "/a"));
  EXPECT_EQ(this->evaluate(*made, "navigator.userAgent").value, "Made/2");
}

TYPED_TEST_P(WebViewContract, PoliciesAllowWithoutADelegateAndFollowTheDelegatesAnswer) {
  auto view = this->make();
  view->setNavigationDelegate(nullptr);
  view->loadRequest(web::Request(this->d.url("/a")));
  EXPECT_TRUE(this->d.waitFor([&] { return view->url() == this->d.url("/a") && !view->isLoading(); }));
  view->setNavigationDelegate(&this->events);

  // Refusals leave the page where it is, with no load event; a later load
  // shows that none was on its way. An answer may also come later.
  this->events.onAction = [&](const web::NavigationAction& action, web::DecisionHandler h) {
    const std::string& url = action.request.url;
    if (url.ends_with("?cancel"))
      h(web::NavigationActionPolicy::Cancel);
    else if (url.ends_with("?later"))
      this->d.loop().post([h] { h(web::NavigationActionPolicy::Allow); });
    else if (!url.ends_with("?drop"))  // dropped without an answer: cancelled
      h(web::NavigationActionPolicy::Allow);
  };
  view->loadRequest(web::Request(this->d.url("/b?cancel")));
  view->loadRequest(web::Request(this->d.url("/b?drop")));
  ASSERT_TRUE(this->load(*view, "/a"));
  EXPECT_EQ(this->events.log, (std::vector<std::string>{"start", "commit " + this->d.url("/a"),
                                                        "finish " + this->d.url("/a")}));
  EXPECT_EQ(view->url(), this->d.url("/a"));
  ASSERT_TRUE(this->load(*view, "/b?later"));
  EXPECT_EQ(view->url(), this->d.url("/b?later"));

  // A refused response ends the load provisionally with "interrupted".
  this->events.holdResponses = true;
  view->loadRequest(web::Request(this->d.url("/a")));
  ASSERT_TRUE(this->d.waitFor([&] { return !this->events.heldResponses.empty(); }));
  this->events.heldResponses[0](web::NavigationResponsePolicy::Cancel);
  ASSERT_TRUE(this->d.waitFor([&] { return !this->events.failures.empty(); }));
  EXPECT_EQ(this->events.failures[0].domain, web::errors::kWebKitDomain);
  EXPECT_EQ(this->events.failures[0].code, web::errors::kFrameLoadInterrupted);
  EXPECT_EQ(view->url(), this->d.url("/b?later"));
}

TYPED_TEST_P(WebViewContract, PanelsGoToTheUIDelegateOrTakeTheirDefaults) {
  auto view = this->make();
  ASSERT_TRUE(this->load(*view, "/a"));
  auto panels = [&] {
    std::optional<fnd::Value> got;
    this->d.runPanels(*view, [&](fnd::Value v) { got = std::move(v); });
    EXPECT_TRUE(this->d.waitFor([&] { return got.has_value(); }));
    return got.value_or(fnd::Value());
  };
  const fnd::Value defaults = fnd::Value::parse("[false, null]");
  EXPECT_EQ(panels(), defaults);

  ContractPanels ui;
  ui.loop = &this->d.loop();
  view->setUIDelegate(&ui);
  const fnd::Value answered = fnd::Value::parse(R"([true, "typed"])");
  struct Case {
    ContractPanels::Answer answer;
    fnd::Value expected;
  } cases[] = {{ContractPanels::Answer::AtOnce, answered},
               {ContractPanels::Answer::Later, answered},
               {ContractPanels::Answer::Never, defaults}};
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.answer));
    ui.answer = c.answer;
    ui.shown.clear();
    EXPECT_EQ(panels(), c.expected);
    EXPECT_EQ(ui.shown, (std::vector<std::string>{"alert hello", "confirm sure?", "prompt name? def"}));
  }
  view->setUIDelegate(nullptr);
}

TYPED_TEST_P(WebViewContract, ANewWindowIsTheUIDelegatesWebViewMadeFromTheOfferedConfiguration) {
  auto view = this->make();
  ASSERT_TRUE(this->load(*view, "/a"));
  EXPECT_FALSE(this->d.openWindow(*view, "/popup"));  // no UI delegate

  ContractPanels ui;
  view->setUIDelegate(&ui);
  EXPECT_FALSE(this->d.openWindow(*view, "/popup"));
  ASSERT_EQ(ui.windowRequests.size(), 1u);
  EXPECT_FALSE(ui.windowRequests[0].targetFrame.has_value());
  EXPECT_EQ(ui.windowRequests[0].request.url, this->d.url("/popup"));

  // A web view made from another configuration cannot be the window.
  ui.makeWindow = [&](const web::Configuration&) { return this->d.make({}); };
  EXPECT_FALSE(this->d.openWindow(*view, "/popup"));

  std::shared_ptr<web::WebView> popup;
  ui.makeWindow = [&](const web::Configuration& offered) { return popup = this->d.make(offered); };
  EXPECT_TRUE(this->d.openWindow(*view, "/popup"));
  ASSERT_TRUE(popup);
  EXPECT_EQ(popup->configuration().opener.lock(), view);
  EXPECT_TRUE(this->d.waitFor([&] { return popup->url() == this->d.url("/popup") && !popup->isLoading(); }));
  view->setUIDelegate(nullptr);
}

TYPED_TEST_P(WebViewContract, CookiesAreKeptPerPoolAndWebsiteDataRemovalTakesThem) {
  auto view = this->make();
  auto& store = view->websiteDataStore();
  const std::string host = web::SecurityOrigin::ofUrl(this->d.url("/a")).host;
  web::Cookie token{"token", "v1", host, "/", std::nullopt, false, false};
  this->completes([&](auto done) { store.setCookie(token, done); });
  auto got = this->cookies(*view);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].value, "v1");
  EXPECT_TRUE(got[0].isSessionOnly());
  token.value = "v2";  // same name, domain and path: replaced
  this->completes([&](auto done) { store.setCookie(token, done); });
  EXPECT_EQ(this->cookies(*view).at(0).value, "v2");
  this->completes([&](auto done) { store.deleteCookie(token, done); });
  EXPECT_TRUE(this->cookies(*view).empty());

  // A response's cookie is in the store by the time the response is decided.
  std::optional<std::vector<web::Cookie>> atResponse;
  this->events.onResponse = [&](web::WebView& w) {
    w.websiteDataStore().getAllCookies([&](std::vector<web::Cookie> c) { atResponse = std::move(c); });
  };
  ASSERT_TRUE(this->load(*view, "/cookie"));
  this->events.onResponse = nullptr;
  ASSERT_TRUE(this->d.waitFor([&] { return atResponse.has_value(); }));
  ASSERT_EQ(atResponse->size(), 1u);
  EXPECT_EQ((*atResponse)[0].name, "sid");
  EXPECT_EQ((*atResponse)[0].value, "abc123");

  // Another web view of the pool shares them; removal takes them all.
  auto other = this->make();
  EXPECT_EQ(this->cookies(*other).size(), 1u);
  this->completes([&](auto done) { store.removeData(web::kCookies, 0, done); });
  EXPECT_TRUE(this->cookies(*other).empty());
}

TYPED_TEST_P(WebViewContract, TheScrollViewFollowsThePageAndMovesIt) {
  auto view = this->make();
  auto scrolls = std::make_shared<ScrollRecorder>();
  view->scrollView().setDelegate(scrolls);
  ASSERT_TRUE(this->load(*view, "/long"));
  auto& scroll = view->scrollView();
  EXPECT_TRUE(this->d.waitFor([&] { return scroll.contentSize() == ui::Size{390, 3000}; }));

  this->d.pageScrollsTo(*view, 1200);
  EXPECT_TRUE(this->d.waitFor([&] { return scroll.contentOffset().y == 1200; }));
  EXPECT_EQ(scrolls->calls.back(), "scroll 1200");
  EXPECT_FALSE(scroll.isDragging());

  scroll.setContentOffset({0, 500});
  EXPECT_TRUE(this->d.waitFor([&] { return this->d.pageOffset(*view) == 500; }));
  EXPECT_EQ(scroll.contentOffset().y, 500);
  // Past the end, the page stops at its bottom and the scroll view follows.
  scroll.setContentOffset({0, 5000});
  EXPECT_TRUE(this->d.waitFor([&] { return scroll.contentOffset().y == 3000 - 844; }));
  EXPECT_EQ(this->d.pageOffset(*view), 3000 - 844);
}

TYPED_TEST_P(WebViewContract, TheUsersScrollingIsADragAndPullsBeyondTheTop) {
  auto view = this->make();
  auto scrolls = std::make_shared<ScrollRecorder>();
  view->scrollView().setDelegate(scrolls);
  ASSERT_TRUE(this->load(*view, "/long"));
  auto& scroll = view->scrollView();
  ASSERT_TRUE(this->d.waitFor([&] { return scroll.contentSize().height == 3000; }));
  scrolls->calls.clear();

  // Up at the top: the page stays, the scroll view is pulled beyond it.
  this->d.userScrolls(*view, -1);
  this->d.userScrolls(*view, -1);
  EXPECT_TRUE(this->d.waitFor([&] { return scroll.contentOffset().y == -80; }));
  EXPECT_TRUE(scroll.isDragging());
  EXPECT_EQ(this->d.pageOffset(*view), 0);
  // Down again takes the pull back first.
  this->d.userScrolls(*view, 0.5);
  EXPECT_TRUE(this->d.waitFor([&] { return scroll.contentOffset().y == -60; }));
  this->d.userStopsScrolling(*view);
  EXPECT_TRUE(this->d.waitFor([&] { return !scroll.isDragging(); }));
  EXPECT_EQ(scroll.contentOffset().y, 0);
  EXPECT_EQ(scrolls->calls, (std::vector<std::string>{"begin 0", "scroll -40", "scroll -80", "scroll -60",
                                                      "end decelerating", "scroll 0", "decelerated"}));

  // Down from the top scrolls the page.
  scrolls->calls.clear();
  this->d.userScrolls(*view, 3);
  EXPECT_TRUE(this->d.waitFor([&] { return scroll.contentOffset().y > 0; }));
  EXPECT_TRUE(this->d.waitFor([&] { return this->d.pageOffset(*view) == scroll.contentOffset().y; }));
  this->d.userStopsScrolling(*view);
  EXPECT_TRUE(this->d.waitFor([&] { return !scroll.isDragging(); }));
  EXPECT_EQ(scrolls->calls.front(), "begin 0");
  EXPECT_EQ(std::count(scrolls->calls.begin(), scrolls->calls.end(), "end"), 1);
}

TYPED_TEST_P(WebViewContract, TheBackForwardListHoldsTheHistoryAndGoesToAnItem) {
  auto view = this->make();
  EXPECT_FALSE(view->backForwardList().currentItem.has_value());
  for (const char* path : {"/a", "/b", "/child"}) ASSERT_TRUE(this->load(*view, path));
  auto urls = [](const std::vector<web::BackForwardListItem>& items) {
    std::vector<std::string> out;
    for (const auto& i : items) out.push_back(i.url);
    return out;
  };
  auto list = view->backForwardList();
  EXPECT_EQ(urls(list.backList), (std::vector<std::string>{this->d.url("/a"), this->d.url("/b")}));
  EXPECT_EQ(list.backList[1].title, "B");
  ASSERT_TRUE(list.currentItem);
  EXPECT_EQ(list.currentItem->url, this->d.url("/child"));
  EXPECT_TRUE(list.forwardList.empty());

  // Two steps back at once; the entries passed over are forward, nearest first.
  view->goToBackForwardListItem(list.backList[0]);
  ASSERT_TRUE(this->d.waitFor([&] { return view->url() == this->d.url("/a") && !view->isLoading(); }));
  auto after = view->backForwardList();
  EXPECT_TRUE(after.backList.empty());
  EXPECT_EQ(urls(after.forwardList), (std::vector<std::string>{this->d.url("/b"), this->d.url("/child")}));
  EXPECT_TRUE(after.currentItem->sameItem(list.backList[0]));

  // An item named by hand, or the current one, goes nowhere.
  view->goToBackForwardListItem(web::BackForwardListItem{this->d.url("/b"), "B", nullptr});
  view->goToBackForwardListItem(*after.currentItem);
  this->d.loop().run(0.1);
  EXPECT_EQ(view->url(), this->d.url("/a"));
  view->goToBackForwardListItem(after.forwardList[1]);
  EXPECT_TRUE(this->d.waitFor([&] { return view->url() == this->d.url("/child") && !view->isLoading(); }));
}

TYPED_TEST_P(WebViewContract, ARegisteredProtocolServesTheSubresourcesItTakesUntilItsSchemeGoes) {
  auto state = std::make_shared<TestProtocolState>();
  state->routes = {{"http", "/res/*"}};
  state->canonicalQuery = "canonical";
  auto& factory = this->d.factory();
  factory.urlProtocols().registerClass(TestProtocol::makeClass("TestProtocol", state, this->d.loop()));
  auto view = this->make();
  ASSERT_TRUE(this->load(*view, "/a"));
  const std::string site = "<title>Res</title><p>res</p>";
  EXPECT_EQ(this->d.fetch(*view, "/res/a"), site);  // no scheme registered yet

  factory.registerSchemeForCustomProtocol("HTTP");
  factory.registerSchemeForCustomProtocol("myapp");
  this->d.loop().run(0.05);
  EXPECT_EQ(this->d.fetch(*view, "/res/a"), "from the protocol");
  EXPECT_EQ(state->asked, std::vector<std::string>{this->d.url("/res/a")});
  EXPECT_EQ(state->started, std::vector<std::string>{this->d.url("/res/a") + "?canonical"});
  EXPECT_EQ(this->d.fetch(*view, "/a"), "<title>A</title><p>a</p>");  // outside its routes

  state->failure = web::Error::withCode(web::errors::kFileDoesNotExist, "unreadable");
  EXPECT_EQ(this->d.fetch(*view, "/res/a"), "error");

  factory.unregisterSchemeForCustomProtocol("http");
  this->d.loop().run(0.05);
  EXPECT_EQ(this->d.fetch(*view, "/res/a"), site);
  EXPECT_EQ(state->asked.size(), 2u);
  factory.unregisterSchemeForCustomProtocol("myapp");
  factory.urlProtocols().unregisterClass("TestProtocol");
}

TYPED_TEST_P(WebViewContract, AMainFrameNavigationIsNeverTakenByAProtocol) {
  auto state = std::make_shared<TestProtocolState>();
  state->routes = {{"http", "*"}};
  auto& factory = this->d.factory();
  factory.urlProtocols().registerClass(TestProtocol::makeClass("TestProtocol", state, this->d.loop()));
  factory.registerSchemeForCustomProtocol("http");
  this->d.loop().run(0.05);
  auto view = this->make();
  ASSERT_TRUE(this->load(*view, "/a"));
  // The site's page: its title, which the engine may tell after the finish.
  EXPECT_TRUE(this->d.waitFor([&] { return view->title() == "A"; })) << view->title();
  EXPECT_TRUE(state->asked.empty());
  factory.unregisterSchemeForCustomProtocol("http");
  factory.urlProtocols().unregisterClass("TestProtocol");
}

// (An address of a host that does not resolve: UrlProtocolEngineTest; a
// page's script reads only its own site's addresses.)
TYPED_TEST_P(WebViewContract, TheUrlCacheAnswersItsAddresses) {
  const std::string logo = this->d.url("/res/cached");
  auto& cache = this->d.factory().urlCache();
  cache.storeCachedResponse(logo + "#top", {"text/plain", 11, "", "cached body"});
  this->d.loop().run(0.05);
  auto view = this->make();
  ASSERT_TRUE(this->load(*view, "/a"));
  EXPECT_EQ(this->d.fetch(*view, logo), "cached body");
  cache.removeCachedResponseForUrl(logo);
  this->d.loop().run(0.05);
  EXPECT_EQ(this->d.fetch(*view, logo), "error");
}

REGISTER_TYPED_TEST_SUITE_P(
    WebViewContract, ALoadReportsItsEventsInOrderAndTheStateFollows,
    AnAddressIsCommittedAtTheCommitAndAtMovesWithinTheDocument, ScriptsGiveJsonValuesOrAnError,
    MessagesCarryTheFactsOfTheFrameThatPostedThem, AScriptForAFrameRunsOnlyWhileItShowsThatDocument,
    TheAgentInEffectIsTheCustomOneElseTheEnginesWithTheApplicationName,
    PoliciesAllowWithoutADelegateAndFollowTheDelegatesAnswer, PanelsGoToTheUIDelegateOrTakeTheirDefaults,
    ANewWindowIsTheUIDelegatesWebViewMadeFromTheOfferedConfiguration,
    CookiesAreKeptPerPoolAndWebsiteDataRemovalTakesThem, TheScrollViewFollowsThePageAndMovesIt,
    TheUsersScrollingIsADragAndPullsBeyondTheTop, TheBackForwardListHoldsTheHistoryAndGoesToAnItem,
    ARegisteredProtocolServesTheSubresourcesItTakesUntilItsSchemeGoes,
    AMainFrameNavigationIsNeverTakenByAProtocol, TheUrlCacheAnswersItsAddresses);

}  // namespace qvb::test
