// The engine beyond the contract both web views share (that one is
// WebViewContractEngineTest.cpp): the page's size, what requests carry,
// what the policies see, cookies reaching pages, media gestures, the error
// mapping.

#include <mutex>

#include "e2e/EngineFixture.h"
#include "support/TestContext.h"
#include "web/engine/EngineErrors.h"

namespace qvb::test {
namespace {

using web::NavigationActionPolicy;
using web::NavigationType;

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

// The agent in effect (proved on both web views by the contract) is also
// what requests carry.
TEST_F(EngineTest, RequestsCarryTheAgentInEffect) {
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
  EXPECT_NE(view->userAgent().find("AppleWebKit"), std::string::npos) << view->userAgent();
  {
    std::lock_guard lock(mutex);
    EXPECT_EQ(sentAgent, view->userAgent());
  }
  view->setCustomUserAgent(view->userAgent() + " MicroMessenger/5.0.1");
  ASSERT_TRUE(load(*view, site.url("/")));
  std::lock_guard lock(mutex);
  EXPECT_EQ(sentAgent, view->customUserAgent());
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

TEST_F(EngineTest, ACookieInTheStoreReachesThePage) {
  auto view = makeWebView();
  bool done = false;
  view->websiteDataStore().setCookie({"token", "v1", "127.0.0.1", "/", std::nullopt, false, false},
                                     [&] { done = true; });
  ASSERT_TRUE(waitFor([&] { return done; }));
  Site site;
  site.page("/", "<p>x</p>");
  ASSERT_TRUE(load(*view, site.url("/")));
  EXPECT_EQ(evaluate(*view, "document.cookie").value, "token=v1");
}

// Which media need a gesture: as it loads, the page tries to play an audio
// element and a muted video without one.
// A wheel has no end event: the user's drag ends after a pause.
TEST_F(EngineTest, AWheelDragEndsAfterAPause) {
  stopEngine(loop_, factory_);
  startEngine(loop_, factory_, web::engine::EngineWebViewFactory::Options{});
  Site site;
  site.page("/long", "<body style='margin:0'><div style='height:3000px'></div></body>");
  auto view = makeWebView();
  ASSERT_TRUE(load(*view, site.url("/long")));
  ASSERT_TRUE(waitFor([&] { return view->scrollView().contentSize().height == 3000; }));
  web::engine::deliverScroll(*view, 0, 1);
  EXPECT_TRUE(view->scrollView().isDragging());
  EXPECT_TRUE(waitFor([&] { return !view->scrollView().isDragging(); }, 10));
}

TEST_F(EngineTest, MediaNeedAGestureAsTheConfigurationSays) {
  Site site;
  site.page("/", R"(<script>
    var audio = new Audio('/a.wav');
    audio.play().catch(function () {});
    var video = document.createElement('video');
    video.muted = true;
    video.src = '/v.mp4';
    video.play().catch(function () {});
    var plays = [!audio.paused, !video.paused];
  </script>)");
  using web::MediaTypesRequiringUserAction;
  struct Case {
    MediaTypesRequiringUserAction types;
    fnd::Value plays;  // [audio, muted video]
  } cases[] = {
      {MediaTypesRequiringUserAction::None, fnd::Value::array({true, true})},
      {MediaTypesRequiringUserAction::Audio, fnd::Value::array({false, true})},
      {MediaTypesRequiringUserAction::All, fnd::Value::array({false, false})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.types));
    web::Configuration config;
    config.mediaTypesRequiringUserActionForPlayback = c.types;
    auto view = makeWebView(config);
    ASSERT_TRUE(load(*view, site.url("/")));
    EXPECT_EQ(evaluate(*view, "plays").value, c.plays);
  }
}

// An app keeps its cookies in Library/Cookies: clearing the website data
// folder (the engine then clears what it holds of it) keeps the login.
TEST(EngineAppFolders, CookiesInLibraryCookiesOutliveTheWebsiteDataFolder) {
  TempDir library;
  std::unique_ptr<fnd::RunLoop> loop;
  std::unique_ptr<web::engine::EngineWebViewFactory> factory;
  startEngine(loop, factory,
              testEngineOptions(
                  web::engine::EngineWebViewFactory::Options::forApp(library.path(), "com.example.app")));
  if (!factory) return;
  Site site;
  site.page("/", "<p>home</p>");
  auto valueOf = [&](web::WebView& view, const std::string& script) {
    std::optional<web::ScriptResult> result;
    view.evaluateJavaScript(script, [&](const web::ScriptResult& r) { result = r; });
    runUntil(*loop, [&] { return result.has_value(); });
    return result ? result->value : fnd::Value();
  };
  auto show = [&] {
    auto view = factory->makeWebView({});
    view->loadRequest(web::Request(site.url("/")));
    EXPECT_TRUE(runUntil(*loop, [&] { return view->url() == site.url("/") && !view->isLoading(); }));
    return view;
  };
  auto view = show();
  valueOf(*view, "document.cookie = 'sid=abc; max-age=3600'; 0");
  EXPECT_TRUE(std::filesystem::exists(library / "Cookies" / "Cookies.sqlite"));

  std::filesystem::remove_all(library / "WebKit");
  std::filesystem::remove_all(library / "Caches");
  auto next = show();
  // The next load cleared what the engine held of the removed folders first.
  EXPECT_EQ(valueOf(*next, "document.cookie"), "sid=abc");
  view.reset();
  next.reset();
  stopEngine(loop, factory);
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

// With no network, a host out of reach is -1009 whatever the engine said; a
// cancellation, a policy error or an unsupported address stays what it is.
TEST(EngineErrors, WithoutANetworkAHostOutOfReachIsNotConnected) {
  struct Case {
    const char* domain;
    int code;
    long long expected;
  } cases[] = {
      {"g-io-error-quark", 39, web::errors::kNotConnectedToInternet},  // CONNECTION_REFUSED
      {"g-resolver-error-quark", 0, web::errors::kNotConnectedToInternet},
      {"g-io-error-quark", 24, web::errors::kNotConnectedToInternet},  // TIMED_OUT
      {"WebKitNetworkError", 399, web::errors::kNotConnectedToInternet},
      {"g-io-error-quark", 19, web::errors::kCancelled},
      {"WebKitNetworkError", 301, web::errors::kUnsupportedUrl},
      {"WebKitPolicyError", 102, web::errors::kFrameLoadInterrupted},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(std::string(c.domain) + " " + std::to_string(c.code));
    EXPECT_EQ(web::engine::mapEngineError(c.domain, c.code, "message", "http://x/", false).code, c.expected);
  }
}

}  // namespace
}  // namespace qvb::test
