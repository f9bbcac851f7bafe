// The page controller's local resources and failure page in the real
// engine, pages from a local server: a glob key serves a bundle image while
// everything else reaches the site with its cookie and body, a listed file
// that cannot be read fails the element's load, and a start page that cannot
// be reached shows the failure page, whose button loads it again.

#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "e2e/WrapperEngineFixture.h"
#include "support/LocalHttpServer.h"
#include "ui/Storyboard.h"
#include "web/BaseOnRedirectRequestURLProtocol.h"
#include "web/ViewController.h"

namespace qvb::test {
namespace {

namespace fs = std::filesystem;

// 37 x 23: the page reads the size of what it got.
const std::string kImage =
    "<svg xmlns='http://www.w3.org/2000/svg' width='37' height='23'><rect width='37' height='23'/></svg>";

class LocalPagesEngineTest : public WrapperEngineTest {
 protected:
  // The app with local resources on, the protocol registered as the launch
  // does, and a bundle whose replace list is `list`.
  void startWithList(const std::string& list) {
    startApp(fnd::Value{{"isReadResource", "1"}});
    if (HasFatalFailure()) return;
    const fs::path folder = ctx_->bundle().path() / "LocalResource";
    fs::create_directories(folder);
    std::ofstream(folder / "replace.txt") << list;
    std::ofstream(folder / "logo.svg") << kImage;
    BaseOnRedirectRequestURLProtocol::registerClass(*factory_);
  }

  // A page controller for `beginUrl`, set up as the storyboard's.
  std::shared_ptr<ViewController> page(const std::string& beginUrl) {
    ViewController::registerScene();
    auto vc = std::dynamic_pointer_cast<ViewController>(
        ui::Storyboard::instantiate(ViewController::kStoryboard, ViewController::kSceneId));
    EXPECT_TRUE(vc);
    if (!vc) return nullptr;
    vc->setBeginUrl(beginUrl);
    vc->view()->layoutIfNeeded();
    pages_.push_back(vc);
    return vc;
  }

  // The page's web view once `url` has loaded and its images settled.
  web::WebView& loaded(ViewController& vc, const std::string& url) {
    web::WebView& view = *vc.myWebView()->myWebView();
    EXPECT_TRUE(waitFor([&] { return view.url() == url && !view.isLoading(); }));
    EXPECT_TRUE(waitFor(
        [&] { return evaluate(view, "Array.from(document.images).every(i => i.complete)").value == true; }));
    return view;
  }

  void TearDown() override {
    pages_.clear();
    WrapperEngineTest::TearDown();
  }

  std::vector<std::shared_ptr<ViewController>> pages_;
};

TEST_F(LocalPagesEngineTest, AGlobKeyServesTheBundleImageAndTheRestReachTheSiteWithCookieAndBody) {
  startWithList(R"({"/static/img/*": "logo.svg"})");
  if (HasFatalFailure()) return;
  Site site;
  std::mutex mutex;
  std::vector<std::string> siteImages;
  std::string cookie, body;
  site.server().Get(R"(/static/img/.*)", [&](const httplib::Request& req, httplib::Response& res) {
    std::lock_guard lock(mutex);
    siteImages.push_back(req.path);
    res.set_content(kImage, "image/svg+xml");
  });
  site.server().Get("/echo-cookie", [&](const httplib::Request& req, httplib::Response& res) {
    std::lock_guard lock(mutex);
    cookie = req.get_header_value("Cookie");
    res.set_content(cookie, "text/plain");
  });
  site.server().Post("/static/img/form", [&](const httplib::Request& req, httplib::Response& res) {
    std::lock_guard lock(mutex);
    body = req.body;
    res.set_content("posted", "text/plain");
  });
  site.page("/", "<img id='listed' src='/static/img/a/b.png'><img id='other' src='//localhost:" +
                     std::to_string(site.port()) + "/static/img/c.png'>");
  auto vc = page(site.url("/"));
  ASSERT_TRUE(vc);
  ASSERT_TRUE(vc->myWebView()->isWKRegisterScheme());
  web::WebView& view = loaded(*vc, site.url("/"));
  EXPECT_EQ(valueOf(view, "document.getElementById('listed').naturalWidth"), 37);
  // Any host: the key is the path.
  EXPECT_EQ(valueOf(view, "document.getElementById('other').naturalWidth"), 37);
  {
    std::lock_guard lock(mutex);
    EXPECT_TRUE(siteImages.empty());
  }

  evaluate(view, "document.cookie = 'sid=abc123; path=/'; 0");
  EXPECT_EQ(
      valueOf(view,
              "var x = new XMLHttpRequest(); x.open('GET', '/echo-cookie', false); x.send(); x.responseText"),
      "sid=abc123");
  const std::string form = "a=1&b=%E4%B8%AD&c=\r\n\u2028";
  EXPECT_EQ(valueOf(view, "var x = new XMLHttpRequest(); x.open('POST', '/static/img/form', false); x.send(" +
                              fnd::toJson(form) + "); x.responseText"),
            "posted");
  std::lock_guard lock(mutex);
  EXPECT_EQ(body, form);
}

TEST_F(LocalPagesEngineTest, AReplacedHtmlLinkShowsTheBundlePageAndTheSiteNeverHearsOfIt) {
  startWithList(R"({"/next.html?id=7": "next.html", "/static/img/*": "logo.svg"})");
  if (HasFatalFailure()) return;
  std::ofstream(ctx_->bundle().path() / "LocalResource" / "next.html")
      << "<title>from the bundle</title><p>bundled</p>";
  Site site;
  std::mutex mutex;
  int asked = 0;
  site.server().Get("/next.html", [&](const httplib::Request&, httplib::Response& res) {
    std::lock_guard lock(mutex);
    ++asked;
    res.set_content("<title>from the site</title>", "text/html");
  });
  site.page("/", "<a id='next' href='/next.html?id=7'>next</a>");
  auto vc = page(site.url("/"));
  ASSERT_TRUE(vc);
  web::WebView& view = loaded(*vc, site.url("/"));
  evaluate(view, "document.getElementById('next').click(); 0");
  const std::string bundled = "file://" + (ctx_->bundle().path() / "LocalResource" / "next.html").string();
  EXPECT_TRUE(waitFor([&] { return view.url() == bundled && view.title() == "from the bundle"; }))
      << view.url() << " " << view.title();
  std::lock_guard lock(mutex);
  EXPECT_EQ(asked, 0);
}

TEST_F(LocalPagesEngineTest, AListedFileThatCannotBeReadFiresTheElementsErrorEvent) {
  startWithList(R"({"/static/img/*": "unreadable.svg"})");
  if (HasFatalFailure()) return;
  // A regular file that no one, root included, may read.
  const fs::path target = "/proc/sys/vm/drop_caches";
  if (!fs::is_regular_file(target)) GTEST_SKIP() << "no unreadable regular file on this system";
  fs::create_symlink(target, ctx_->bundle().path() / "LocalResource" / "unreadable.svg");
  Site site;
  site.page("/", "<img id='listed' src='/static/img/x.svg' onerror=\"document.title = 'error'\">");
  auto vc = page(site.url("/"));
  ASSERT_TRUE(vc);
  web::WebView& view = loaded(*vc, site.url("/"));
  EXPECT_TRUE(waitFor([&] { return view.title() == "error"; }));
  EXPECT_EQ(valueOf(view, "document.getElementById('listed').naturalWidth"), 0);
}

TEST_F(LocalPagesEngineTest, AnUnreachableStartPageShowsTheFailurePageWhoseButtonLoadsItAgain) {
  startApp(fnd::Value::object());
  if (HasFatalFailure()) return;
  Site site;
  site.page("/", "<title>home</title>");
  // A port that was just let go: nothing listens there (the engine refuses
  // well-known ports such as 1 before trying them).
  std::string closedUrl;
  {
    LocalHttpServer gone;
    gone.start();
    closedUrl = gone.url("/");
  }
  auto vc = page(closedUrl);
  ASSERT_TRUE(vc);
  HVKWebView& wrapper = *vc->myWebView();
  web::WebView& failure = *vc->errorWebView();
  ASSERT_TRUE(waitFor([&] { return wrapper.isHidden(); }));
  // The texts arrive even when the load failed before the failure page had
  // loaded.
  const std::string codeScript = "var e = document.getElementById('errorCode'); e ? e.textContent : ''";
  ASSERT_TRUE(waitFor([&] {
    fnd::Value code = evaluate(failure, codeScript).value;
    return code.is_string() && code.get<std::string>().rfind("错误码：-", 0) == 0;
  }));
  std::string title =
      valueOf(failure, "document.getElementById('errorTitle').textContent").get<std::string>();
  EXPECT_FALSE(title.empty());
  // Shown as text: no element came from the error's text.
  EXPECT_EQ(valueOf(failure, "document.getElementById('errorTitle').children.length"), 0);

  // The start page can be reached now: the button loads it.
  vc->setBeginUrl(site.url("/"));
  evaluate(failure, "document.getElementById('reload').click(); 0");
  ASSERT_TRUE(waitFor([&] { return !wrapper.isHidden() && wrapper.myWebView()->title() == "home"; }));
}

}  // namespace
}  // namespace qvb::test
