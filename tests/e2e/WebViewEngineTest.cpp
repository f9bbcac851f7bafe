// The web view interface on the real engine: loads, scripts, user agent,
// policies, failures, panels, windows, cookies.

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "e2e/EngineFixture.h"
#include "web/engine/EngineErrors.h"

namespace qvb::test {
namespace {

using web::NavigationActionPolicy;
using web::NavigationType;
using web::WebViewProperty;

TEST_F(EngineTest, LoadsAPageAndReportsItsState) {
  Site site;
  site.page("/", "<title>Hello</title><p id='x'>hi there</p>");
  auto view = makeWebView();
  std::vector<WebViewProperty> seen;
  view->addObserver([&](web::WebView&, WebViewProperty p) { seen.push_back(p); });
  ASSERT_TRUE(load(*view, site.url("/")));
  EXPECT_EQ(recorder_.started, 1);
  EXPECT_EQ(recorder_.committed, 1);
  // The title reaches the UI process on its own, not always before the finish.
  EXPECT_TRUE(waitFor([&] { return view->title() == "Hello"; }, 5));
  EXPECT_EQ(view->url(), site.url("/"));
  EXPECT_DOUBLE_EQ(view->estimatedProgress(), 1.0);
  EXPECT_FALSE(view->isLoading());
  for (auto p : {WebViewProperty::Url, WebViewProperty::Title, WebViewProperty::EstimatedProgress,
                 WebViewProperty::Loading})
    EXPECT_NE(std::find(seen.begin(), seen.end(), p), seen.end()) << static_cast<int>(p);
  EXPECT_EQ(evaluate(*view, "document.getElementById('x').textContent").value, "hi there");
}

TEST_F(EngineTest, ThePageTakesTheSizeOfTheView) {
  Site site;
  site.page("/", "<meta name='viewport' content='width=device-width'><p>x</p>");
  auto view = makeWebView();
  EXPECT_EQ(view->className(), "WKWebView");
  view->setFrame(ui::Rect{0, 0, 320, 480});
  view->layoutIfNeeded();
  ASSERT_TRUE(load(*view, site.url("/")));
  EXPECT_TRUE(waitFor([&] { return evaluate(*view, "window.innerWidth").value == 320; }, 5));
  EXPECT_EQ(evaluate(*view, "window.innerHeight").value, 480);
}

TEST_F(EngineTest, ScriptResultsArriveAsJson) {
  Site site;
  site.page("/", "<p>x</p>");
  auto view = makeWebView();
  ASSERT_TRUE(load(*view, site.url("/")));
  struct Case {
    const char* script;
    fnd::Value expected;
  } cases[] = {
      {"1 + 1", 2},
      {"0.5", 0.5},
      {"'a' + 'b'", "ab"},
      {"'it\\'s \"x\" \\\\ \\n \\u2028'", "it's \"x\" \\ \n \u2028"},
      {"true", true},
      {"null", nullptr},
      {"undefined", nullptr},
      {"({a: [1, 'two', null, {b: false}]})", fnd::Value::parse(R"({"a":[1,"two",null,{"b":false}]})")},
      {"[]", fnd::Value::array()},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.script);
    auto r = evaluate(*view, c.script);
    EXPECT_TRUE(r.ok()) << (r.error ? r.error->message : "");
    EXPECT_EQ(r.value, c.expected);
  }
  auto thrown = evaluate(*view, "throw new Error('boom')");
  ASSERT_FALSE(thrown.ok());
  EXPECT_EQ(thrown.error->domain, web::errors::kWebViewDomain);
  EXPECT_EQ(thrown.error->code, web::errors::kJavaScriptExceptionOccurred);
}

TEST_F(EngineTest, TheApplicationNameEndsTheUserAgentAndACustomOneReplacesIt) {
  Site site;
  std::string sentAgent;
  std::mutex mutex;
  site.server().Get("/", [&](const httplib::Request& req, httplib::Response& res) {
    std::lock_guard lock(mutex);
    sentAgent = req.get_header_value("User-Agent");
    res.set_content("<p>x</p>", "text/html");
  });
  web::Configuration config;
  config.applicationNameForUserAgent = "qvb/1.0";
  auto view = makeWebView(config);
  ASSERT_TRUE(load(*view, site.url("/")));
  std::string agent = evaluate(*view, "navigator.userAgent").value;
  EXPECT_TRUE(agent.size() > 8 && agent.ends_with(" qvb/1.0")) << agent;
  EXPECT_NE(agent.find("AppleWebKit"), std::string::npos) << agent;
  {
    std::lock_guard lock(mutex);
    EXPECT_EQ(sentAgent, agent);
  }
  EXPECT_EQ(view->customUserAgent(), "");

  view->setCustomUserAgent(agent + " MicroMessenger/5.0.1 qvb/1.0");
  ASSERT_TRUE(load(*view, site.url("/")));
  EXPECT_EQ(evaluate(*view, "navigator.userAgent").value, agent + " MicroMessenger/5.0.1 qvb/1.0");
  EXPECT_EQ(view->customUserAgent(), agent + " MicroMessenger/5.0.1 qvb/1.0");
}

int closedPort() {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = 0;
  ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  socklen_t len = sizeof addr;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  ::close(fd);  // nothing listens there now
  return ntohs(addr.sin_port);
}

TEST_F(EngineTest, ARefusedConnectionFailsProvisionallyWithCannotConnect) {
  auto view = makeWebView();
  std::string url = "http://127.0.0.1:" + std::to_string(closedPort()) + "/";
  EXPECT_FALSE(load(*view, url));
  ASSERT_EQ(recorder_.provisionalFailures.size(), 1u);
  const web::Error& e = recorder_.provisionalFailures[0];
  EXPECT_EQ(e.domain, web::errors::kUrlDomain);
  EXPECT_EQ(e.code, web::errors::kCannotConnectToHost);
  EXPECT_EQ(e.failingUrl, url);
  EXPECT_EQ(recorder_.finished, 0);
  EXPECT_TRUE(recorder_.failures.empty());
}

TEST_F(EngineTest, PoliciesSeeTheNavigationAndTheResponse) {
  Site site;
  site.page("/", "<a id='go' href='/next'>next</a><a id='no' href='/blocked'>no</a>");
  site.server().Get("/next", [](const httplib::Request&, httplib::Response& res) {
    res.set_header("Set-Cookie", "sid=abc123; Path=/");
    res.set_header("X-Extra", "1");
    res.set_content("<title>Next</title>", "text/html");
  });
  site.page("/blocked", "<title>Blocked</title>");
  auto view = makeWebView();
  recorder_.actionPolicy = [](const web::NavigationAction& a) {
    return a.request.url.ends_with("/blocked") ? NavigationActionPolicy::Cancel
                                               : NavigationActionPolicy::Allow;
  };
  ASSERT_TRUE(load(*view, site.url("/")));
  ASSERT_EQ(recorder_.actions.size(), 1u);
  EXPECT_EQ(recorder_.actions[0].request.url, site.url("/"));
  ASSERT_TRUE(recorder_.actions[0].targetFrame.has_value());

  // A cancelled link leaves the page where it is, without a failure.
  evaluate(*view, "document.getElementById('no').click()");
  ASSERT_TRUE(waitFor([&] { return recorder_.actions.size() == 2; }));
  loop_->run(0.2);
  EXPECT_EQ(view->url(), site.url("/"));
  EXPECT_TRUE(recorder_.provisionalFailures.empty());

  // The engine keeps Set-Cookie out of the response it hands over; the cookie
  // is already in the store when the response is decided.
  std::optional<std::vector<web::Cookie>> cookiesAtResponse;
  recorder_.onResponse = [&](web::WebView& w, const web::NavigationResponse&) {
    w.websiteDataStore().getAllCookies([&](std::vector<web::Cookie> c) { cookiesAtResponse = std::move(c); });
  };
  int finished = recorder_.finished;
  evaluate(*view, "document.getElementById('go').click()");
  ASSERT_TRUE(waitFor([&] { return recorder_.finished > finished; }));
  const web::NavigationAction& click = recorder_.actions.back();
  EXPECT_EQ(click.request.url, site.url("/next"));
  EXPECT_EQ(click.navigationType, NavigationType::LinkActivated);
  const web::NavigationResponse& r = recorder_.responses.back();
  EXPECT_EQ(r.response.url, site.url("/next"));
  EXPECT_EQ(r.response.statusCode, 200);
  EXPECT_EQ(r.response.mimeType, "text/html");
  EXPECT_EQ(r.response.headers.get("x-extra"), "1");
  ASSERT_TRUE(waitFor([&] { return cookiesAtResponse.has_value(); }));
  ASSERT_EQ(cookiesAtResponse->size(), 1u);
  EXPECT_EQ((*cookiesAtResponse)[0].value, "abc123");
  EXPECT_TRUE(r.isForMainFrame);
  EXPECT_TRUE(waitFor([&] { return view->title() == "Next"; }, 5));
  EXPECT_EQ(evaluate(*view, "document.cookie").value, "sid=abc123");

  std::optional<std::vector<web::Cookie>> cookies;
  view->websiteDataStore().getAllCookies([&](std::vector<web::Cookie> c) { cookies = std::move(c); });
  ASSERT_TRUE(waitFor([&] { return cookies.has_value(); }));
  ASSERT_EQ(cookies->size(), 1u);
  EXPECT_EQ((*cookies)[0].name, "sid");
  EXPECT_EQ((*cookies)[0].value, "abc123");
  EXPECT_EQ((*cookies)[0].domain, "127.0.0.1");
  recorder_.onResponse = nullptr;
}

TEST_F(EngineTest, ACancelledResponseFailsWithFrameLoadInterrupted) {
  Site site;
  site.page("/", "<p>x</p>");
  struct CancelResponses : Recorder {
    void decidePolicyForNavigationResponse(web::WebView&, const web::NavigationResponse&,
                                           web::ResponseDecisionHandler handler) override {
      handler(web::NavigationResponsePolicy::Cancel);
    }
  } recorder;
  auto view = makeWebView();
  view->setNavigationDelegate(&recorder);
  view->loadRequest({site.url("/")});
  ASSERT_TRUE(waitFor([&] { return !recorder.provisionalFailures.empty(); }));
  EXPECT_EQ(recorder.provisionalFailures[0].code, web::errors::kFrameLoadInterrupted);
  EXPECT_EQ(recorder.provisionalFailures[0].domain, web::errors::kWebKitDomain);
  view->setNavigationDelegate(nullptr);
}

TEST_F(EngineTest, CookiesCanBeSetReadAndRemoved) {
  auto view = makeWebView();
  auto& store = view->websiteDataStore();
  web::Cookie cookie{"token", "it's;ok", "127.0.0.1", "/", std::nullopt, false, false};
  cookie.value = "v1";
  bool done = false;
  store.setCookie(cookie, [&] { done = true; });
  ASSERT_TRUE(waitFor([&] { return done; }));
  std::optional<std::vector<web::Cookie>> cookies;
  store.getAllCookies([&](std::vector<web::Cookie> c) { cookies = std::move(c); });
  ASSERT_TRUE(waitFor([&] { return cookies.has_value(); }));
  ASSERT_EQ(cookies->size(), 1u);
  EXPECT_EQ((*cookies)[0].value, "v1");
  EXPECT_TRUE((*cookies)[0].isSessionOnly());

  Site site;
  site.page("/", "<p>x</p>");
  ASSERT_TRUE(load(*view, site.url("/")));
  EXPECT_EQ(evaluate(*view, "document.cookie").value, "token=v1");

  done = false;
  store.removeData(web::kCookies, 0, [&] { done = true; });
  ASSERT_TRUE(waitFor([&] { return done; }));
  cookies.reset();
  store.getAllCookies([&](std::vector<web::Cookie> c) { cookies = std::move(c); });
  ASSERT_TRUE(waitFor([&] { return cookies.has_value(); }));
  EXPECT_TRUE(cookies->empty());
}

struct Panels : web::UIDelegate {
  std::vector<std::string> alerts, confirms, prompts;
  std::vector<web::NavigationAction> windowRequests;
  std::function<std::shared_ptr<web::WebView>(const web::Configuration&)> makeWindow;
  void runJavaScriptAlertPanel(web::WebView&, const std::string& message, const web::FrameInfo&,
                               std::function<void()> done) override {
    alerts.push_back(message);
    done();
  }
  void runJavaScriptConfirmPanel(web::WebView&, const std::string& message, const web::FrameInfo&,
                                 std::function<void(bool)> done) override {
    confirms.push_back(message);
    done(true);
  }
  void runJavaScriptTextInputPanel(web::WebView&, const std::string& prompt, const std::string& defaultText,
                                   const web::FrameInfo&,
                                   std::function<void(std::optional<std::string>)> done) override {
    prompts.push_back(prompt + "|" + defaultText);
    done("typed");
  }
  std::shared_ptr<web::WebView> createWebView(web::WebView&, const web::Configuration& configuration,
                                              const web::NavigationAction& action,
                                              const web::WindowFeatures&) override {
    windowRequests.push_back(action);
    return makeWindow ? makeWindow(configuration) : nullptr;
  }
};

TEST_F(EngineTest, PanelsGoToTheUIDelegateAndItsAnswersReachThePage) {
  Site site;
  site.page("/", "<p>x</p>");
  auto view = makeWebView();
  Panels panels;
  view->setUIDelegate(&panels);
  ASSERT_TRUE(load(*view, site.url("/")));
  auto r = evaluate(*view, "alert('hello'); [confirm('sure?'), prompt('name?', 'def')]");
  EXPECT_EQ(r.value, fnd::Value::parse(R"([true, "typed"])"));
  EXPECT_EQ(panels.alerts, std::vector<std::string>{"hello"});
  EXPECT_EQ(panels.confirms, std::vector<std::string>{"sure?"});
  EXPECT_EQ(panels.prompts, std::vector<std::string>{"name?|def"});
  view->setUIDelegate(nullptr);
}

TEST_F(EngineTest, WindowOpenAsksTheUIDelegateForANewWebView) {
  Site site;
  site.page("/", "<p>x</p>");
  site.page("/popup", "<title>Popup</title>");
  auto view = makeWebView();
  Panels panels;
  view->setUIDelegate(&panels);
  ASSERT_TRUE(load(*view, site.url("/")));

  // No new web view: the page gets no window.
  EXPECT_EQ(evaluate(*view, "window.open('/popup') === null").value, true);
  ASSERT_EQ(panels.windowRequests.size(), 1u);
  EXPECT_FALSE(panels.windowRequests[0].targetFrame.has_value());
  EXPECT_EQ(panels.windowRequests[0].request.url, site.url("/popup"));

  // A web view made from the offered configuration becomes the window.
  std::shared_ptr<web::WebView> popup;
  Recorder popupRecorder;
  panels.makeWindow = [&](const web::Configuration& c) {
    popup = factory_->makeWebView(c);
    popup->setNavigationDelegate(&popupRecorder);
    return popup;
  };
  EXPECT_EQ(evaluate(*view, "window.open('/popup') !== null").value, true);
  ASSERT_TRUE(popup);
  ASSERT_TRUE(waitFor([&] { return popupRecorder.finished > 0; }));
  EXPECT_TRUE(waitFor([&] { return popup->title() == "Popup"; }, 5));
  EXPECT_EQ(evaluate(*popup, "window.opener !== null").value, true);
  popup->setNavigationDelegate(nullptr);
  view->setUIDelegate(nullptr);
}

// The one mapping of engine errors, read against the domains and codes the
// engine and GLib use (GIO and soup codes by number: tests include no GLib).
TEST(EngineErrors, MapToTheCodesTheSystemSpeaks) {
  struct Case {
    const char* domain;
    int code;
    long long expected;
  } cases[] = {
      {"WebKitNetworkError", 302, web::errors::kCancelled},
      {"WebKitNetworkError", 301, web::errors::kUnsupportedUrl},
      {"WebKitNetworkError", 399, web::errors::kUnknown},
      {"WebKitPolicyError", 102, web::errors::kFrameLoadInterrupted},
      {"WebKitPolicyError", 100, web::errors::kCannotShowMimeType},
      {"g-io-error-quark", 19, web::errors::kCancelled},                   // CANCELLED
      {"g-io-error-quark", 24, web::errors::kTimedOut},                    // TIMED_OUT
      {"g-io-error-quark", 39, web::errors::kCannotConnectToHost},         // CONNECTION_REFUSED
      {"g-io-error-quark", 38, web::errors::kNotConnectedToInternet},      // NETWORK_UNREACHABLE
      {"g-io-error-quark", 44, web::errors::kNetworkConnectionLost},       // CONNECTION_CLOSED
      {"g-io-error-quark", 28, web::errors::kCannotFindHost},              // HOST_NOT_FOUND
      {"g-resolver-error-quark", 0, web::errors::kCannotFindHost},         // NOT_FOUND
      {"g-tls-error-quark", 2, web::errors::kServerCertificateUntrusted},  // BAD_CERTIFICATE
      {"soup-session-error-quark", 2, web::errors::kTooManyRedirects},
      {"something-else", 7, web::errors::kUnknown},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(std::string(c.domain) + " " + std::to_string(c.code));
    web::Error e = web::engine::mapEngineError(c.domain, c.code, "message", "http://x/");
    EXPECT_EQ(e.code, c.expected);
    EXPECT_EQ(e.domain,
              c.expected == 102 || c.expected == 100 ? web::errors::kWebKitDomain : web::errors::kUrlDomain);
    EXPECT_EQ(e.failingUrl, "http://x/");
  }
}

}  // namespace
}  // namespace qvb::test
