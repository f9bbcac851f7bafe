// The app's URL protocols and URL cache in the real engine: what they serve
// reaches the page, and what they do not take reaches the site untouched.

#include <atomic>
#include <mutex>

#include "e2e/EngineFixture.h"
#include "web/TestUrlProtocol.h"

namespace qvb::test {
namespace {

// 37 x 23: the page reads the size of what it got.
const std::string kImage =
    "<svg xmlns='http://www.w3.org/2000/svg' width='37' height='23'><rect width='37' height='23'/></svg>";

class UrlProtocolEngineTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    if (!factory_) return;
    state_ = std::make_shared<TestProtocolState>();
    state_->routes = {{"http", "/img/*"}};
    state_->mimeType = "image/svg+xml";
    state_->body = kImage;
    site_.server().Get("/echo-cookie", [this](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard lock(mutex_);
      cookieSeen_ = req.get_header_value("Cookie");
      res.set_content(cookieSeen_, "text/plain");
    });
    site_.server().Post(R"(/img/.*)", [this](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard lock(mutex_);
      postBody_ = req.body;
      res.set_content("posted", "text/plain");
    });
    site_.server().Get(R"(/img/.*)", [this](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard lock(mutex_);
      siteImages_.push_back(req.path);
      cookieSeen_ = req.get_header_value("Cookie");
      res.set_content(kImage, "image/svg+xml");
    });
  }

  void serveFromTheProtocol() {
    factory_->urlProtocols().registerClass(TestProtocol::makeClass("TestProtocol", state_, *loop_));
    factory_->registerSchemeForCustomProtocol("http");
  }

  // Loads a page of `html` and waits for its images to settle.
  std::shared_ptr<web::WebView> show(const std::string& path, const std::string& html) {
    site_.page(path, html);
    auto view = makeWebView();
    EXPECT_TRUE(load(*view, site_.url(path)));
    EXPECT_TRUE(waitFor(
        [&] { return evaluate(*view, "Array.from(document.images).every(i => i.complete)").value == true; }));
    return view;
  }

  fnd::Value width(web::WebView& view, const std::string& id) {
    return evaluate(view, "document.getElementById('" + id + "').naturalWidth").value;
  }

  Site site_;
  std::shared_ptr<TestProtocolState> state_;
  std::mutex mutex_;
  std::string cookieSeen_, postBody_;
  std::vector<std::string> siteImages_;
};

TEST_F(UrlProtocolEngineTest, AProtocolServesTheImagesItTakesAndTheRestReachTheSiteUntouched) {
  serveFromTheProtocol();
  auto view = show("/page", "<img id='listed' src='/img/logo.svg'><img id='plain' src='/plain.svg'>");
  EXPECT_EQ(width(*view, "listed"), 37);
  EXPECT_EQ(state_->started, std::vector<std::string>{site_.url("/img/logo.svg")});
  {
    std::lock_guard lock(mutex_);
    EXPECT_TRUE(siteImages_.empty());
  }
  // The main frame's own address matches no route here; a page whose
  // address does is still loaded from the site.
  EXPECT_EQ(state_->asked.size(), 1u);

  // An unlisted request keeps the page's cookie; a POST to a listed address
  // goes to the site with its body.
  evaluate(*view, "document.cookie = 'sid=abc123; path=/'; 0");
  auto echoed = evaluate(*view,
                         "var x = new XMLHttpRequest(); x.open('GET', '/echo-cookie', false); x.send(); "
                         "x.responseText");
  EXPECT_EQ(echoed.value, "sid=abc123");
  const std::string body = "a=1&b=%E4%B8%AD&c=\r\n\u2028";
  auto posted = evaluate(*view, "var x = new XMLHttpRequest(); x.open('POST', '/img/form', false); x.send(" +
                                    fnd::toJson(body) + "); x.responseText");
  EXPECT_EQ(posted.value, "posted");
  std::lock_guard lock(mutex_);
  EXPECT_EQ(postBody_, body);
  EXPECT_EQ(state_->started.size(), 1u);
}

TEST_F(UrlProtocolEngineTest, AMainFrameNavigationIsNeverTaken) {
  state_->routes = {{"http", "*"}};
  serveFromTheProtocol();
  site_.page("/page.html", "<title>from the site</title>");
  auto view = makeWebView();
  ASSERT_TRUE(load(*view, site_.url("/page.html")));
  EXPECT_TRUE(waitFor([&] { return view->title() == "from the site"; })) << view->title();
  EXPECT_TRUE(state_->started.empty());
}

TEST_F(UrlProtocolEngineTest, AFailingProtocolFiresThePagesErrorEvent) {
  state_->failure = web::Error::withCode(web::errors::kFileDoesNotExist, "unreadable");
  serveFromTheProtocol();
  auto view = show("/page", "<img id='listed' src='/img/gone.svg' onerror=\"document.title = 'error'\">");
  EXPECT_TRUE(waitFor([&] { return view->title() == "error"; }));
  EXPECT_EQ(width(*view, "listed"), 0);
}

TEST_F(UrlProtocolEngineTest, ACachedAddressIsAnsweredFromTheCacheEvenForAHostThatDoesNotResolve) {
  const std::string logo = "https://logo.invalid/static/index/plus/plus_logo.svg";
  factory_->urlCache().storeCachedResponse(
      logo, {"image/svg+xml", static_cast<long long>(kImage.size()), "", kImage});
  auto view = show("/page", "<img id='logo' src='" + logo + "'>");
  EXPECT_EQ(width(*view, "logo"), 37);

  // Removed: the engine goes to the network again, and finds no host.
  factory_->urlCache().removeCachedResponseForUrl(logo);
  loop_->run(0.05);
  auto again = show("/again", "<img id='logo' src='" + logo + "'>");
  EXPECT_EQ(width(*again, "logo"), 0);
}

TEST_F(UrlProtocolEngineTest, UnregisteringTheSchemeGivesTheRequestsBackToTheSite) {
  serveFromTheProtocol();
  factory_->unregisterSchemeForCustomProtocol("http");
  loop_->run(0.05);
  auto view = show("/page", "<img id='listed' src='/img/logo.svg'>");
  EXPECT_EQ(width(*view, "listed"), 37);
  EXPECT_TRUE(state_->asked.empty());
  std::lock_guard lock(mutex_);
  EXPECT_EQ(siteImages_, std::vector<std::string>{"/img/logo.svg"});
}

TEST_F(UrlProtocolEngineTest, ARequestTheProtocolDeclinesGoesToTheSiteWithItsCookie) {
  state_->declines = [](const web::Request&) { return true; };
  serveFromTheProtocol();
  bool set = false;
  makeWebView()->websiteDataStore().setCookie({"sid", "abc123", "127.0.0.1", "/", std::nullopt, false, false},
                                              [&] { set = true; });
  ASSERT_TRUE(waitFor([&] { return set; }));
  auto view = show("/page", "<img id='listed' src='/img/logo.svg'>");
  EXPECT_EQ(width(*view, "listed"), 37);
  EXPECT_EQ(state_->asked.size(), 1u);
  EXPECT_TRUE(state_->started.empty());
  std::lock_guard lock(mutex_);
  EXPECT_EQ(siteImages_, std::vector<std::string>{"/img/logo.svg"});
  EXPECT_EQ(cookieSeen_, "sid=abc123");  // fetched by the app, with the page's cookie
}

// Moved to the private scheme, a read is cross-origin: the page's own site
// still reads what its address answered, another site cannot.
TEST_F(UrlProtocolEngineTest, OnlyThePagesOwnSiteReadsWhatTheProtocolServed) {
  serveFromTheProtocol();
  const std::string read = "var x = new XMLHttpRequest(); try { x.open('GET', '" +
                           site_.url("/img/logo.svg") +
                           "', false); x.send(); x.responseText } catch (e) { 'refused' }";
  auto own = show("/page", "<p>own</p>");
  EXPECT_EQ(evaluate(*own, read).value, kImage);
  Site other;
  other.page("/page", "<p>other</p>");
  auto foreign = makeWebView();
  ASSERT_TRUE(load(*foreign, other.url("/page")));
  EXPECT_EQ(evaluate(*foreign, read).value, "refused");
}

// Only a user's gesture opens a script window; a script alone opens none.
TEST_F(UrlProtocolEngineTest, WindowOpenWithoutAGestureOpensNothing) {
  struct Windows : web::UIDelegate {
    int asked = 0;
    std::shared_ptr<web::WebView> createWebView(web::WebView&, const web::Configuration&,
                                                const web::NavigationAction&,
                                                const web::WindowFeatures&) override {
      ++asked;
      return nullptr;
    }
  } windows;
  // The app's own scripts count as the user's; the page's timer does not.
  site_.page("/page",
             "<script>setTimeout(function() { var w = window.open('/other');"
             " document.title = w === null ? 'refused' : 'opened'; }, 0);</script>");
  auto view = makeWebView();
  view->setUIDelegate(&windows);
  ASSERT_TRUE(load(*view, site_.url("/page")));
  EXPECT_TRUE(waitFor([&] { return !view->title().empty(); }));
  EXPECT_EQ(view->title(), "refused");
  EXPECT_EQ(windows.asked, 0);
  view->setUIDelegate(nullptr);
}

}  // namespace
}  // namespace qvb::test
