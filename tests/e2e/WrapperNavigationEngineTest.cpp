// The wrapper's navigation policy and load events on the real engine, pages
// on 127.0.0.1: what a page may open, outside apps, and the platform's style
// sheet and script fetched over https and applied.

#include <string>

#include "e2e/WrapperEngineFixture.h"
#include "foundation/Crypto.h"
#include "ui/Application.h"
#include "web/GetCSSManager.h"

namespace qvb::test {
namespace {

// A page controller that lets every navigation go on, so the whole policy runs.
struct AllowingHost : HVKWebViewDelegate {
  // Has to stay in step with the override below: a callback added to this host needs its member
  // named here too.
  bool implements(Member m) const override { return m == Member::ShouldStartLoadWithRequest; }
  bool webView(HVKWebView&, const web::Request&) override { return true; }
};

class WrapperNavigationTest : public WrapperEngineTest {
 protected:
  std::shared_ptr<HVKWebView> wrapperWithHost() {
    auto wrapper = makeWrapper();
    // The same host serves each wrapper made here; makeWrapper also keeps the wrapper until
    // TearDown, so references into it stay valid for the test.
    wrapper->setDelegate(host_);
    return wrapper;
  }
  // Held by the fixture, so the host outlives the wrappers, which TearDown clears before members
  // are destroyed.
  std::shared_ptr<AllowingHost> host_ = std::make_shared<AllowingHost>();
};

TEST_F(WrapperNavigationTest, ScriptWindowsOfJavascriptOrFileAddressesChangeNothing) {
  startApp(fnd::Value::object());
  Site site;
  site.page("/", "<p id='t'>start</p>");
  auto wrapper = wrapperWithHost();
  auto& view = *wrapper->myWebView();
  view.loadRequest(web::Request(site.url("/")));
  ASSERT_TRUE(waitForValue(view, "document.getElementById('t') ? 1 : 0", 1));

  // A script run for the app counts as the user's gesture.
  evaluate(view, "window.open(\"javascript:document.getElementById('t').textContent='hit'\"); 0");
  evaluate(view, "window.open('file:///etc/hostname'); 0");
  // Both log lines are awaited first, because the checks that nothing changed would also pass if
  // they ran before the engine had handled the windows.
  ASSERT_TRUE(
      waitFor([&] { return logLinesWith("a new window for javascript addresses is not opened") == 1; }));
  ASSERT_TRUE(waitFor([&] { return logLinesWith("a new window for file addresses is not opened") == 1; }));
  // Had the javascript address run in this page, the text would be "hit".
  EXPECT_EQ(valueOf(view, "document.getElementById('t').textContent"), "start");
  EXPECT_EQ(view.url(), site.url("/"));
  EXPECT_EQ(wrapper->webArray().size(), 1u);
}

// A button filling a 300 x 200 box that opens both windows when clicked.
constexpr const char* kOpener =
    "<style>body{margin:0}button{width:300px;height:200px}</style>"
    "<button onclick=\"window.open('javascript:top.document.title=1'); window.open('file:///etc/hostname');"
    " document.title = 'clicked';\">open</button>";

// Here the gesture is a real click inside a frame whose server has its own port, so the frame's
// origin differs from the page's.
TEST_F(WrapperNavigationTest, ClickedWindowsOfJavascriptOrFileFromAFrameOfAnotherPortChangeNothing) {
  startApp(fnd::Value::object());
  Site site, other;
  other.page("/opener", kOpener);
  // With margins and border at zero, the frame covers 0 to 300 by 0 to 200 from the view's top
  // left corner, and its button fills it, so a click at (100, 100) lands on the button.
  site.page("/", "<style>body{margin:0}iframe{border:0;width:300px;height:200px}</style><iframe src='" +
                     other.url("/opener") + "'></iframe><p id='t'>start</p>");
  auto wrapper = wrapperWithHost();
  auto& view = *wrapper->myWebView();
  view.loadRequest(web::Request(site.url("/")));
  // A frame without the style would be 150 high by default, so 200 shows that the layout the click
  // relies on is in place.
  ASSERT_TRUE(waitForValue(view, "document.querySelector('iframe').getBoundingClientRect().height", 200));
  // The frame's box has its size before its document arrives; full progress is awaited so that the
  // button is there to be clicked.
  ASSERT_TRUE(waitFor([&] { return view.estimatedProgress() == 1; }));
  ASSERT_TRUE(web::engine::deliverClick(view, 100, 100));
  ASSERT_TRUE(
      waitFor([&] { return logLinesWith("a new window for javascript addresses is not opened") == 1; }));
  ASSERT_TRUE(waitFor([&] { return logLinesWith("a new window for file addresses is not opened") == 1; }));
  // The page sets no title, so the joined text is just "start"; the javascript address run against
  // the top window would make it "1start". The button's "clicked" goes to the frame's own title.
  EXPECT_EQ(valueOf(view, "document.title + document.getElementById('t').textContent"), "start");
  EXPECT_EQ(view.url(), site.url("/"));
  EXPECT_EQ(wrapper->webArray().size(), 1u);
}

TEST_F(WrapperNavigationTest, AboutAndDataFramesLoadInPlace) {
  startApp(fnd::Value::object());
  Site site;
  // The listener comes before the frames in the markup, so the data frame's message cannot arrive
  // unheard.
  site.page(
      "/",
      R"(<script>var said = []; addEventListener('message', function (e) { said.push(e.data); });</script>
    <iframe id='blank' src='about:blank'></iframe>
    <iframe id='data' src="data:text/html,<script>parent.postMessage('data loaded', '*')</script>"></iframe>)");
  auto wrapper = wrapperWithHost();
  auto& view = *wrapper->myWebView();
  view.loadRequest(web::Request(site.url("/")));
  EXPECT_TRUE(waitForValue(view, "said.join()", "data loaded"));
  EXPECT_EQ(valueOf(view, "document.getElementById('blank').contentWindow.location.href"), "about:blank");
  EXPECT_EQ(view.url(), site.url("/"));
  // Neither frame's address was handed to the system to open.
  EXPECT_TRUE(ctx_->ui().application().openedURLs().empty());
}

TEST_F(WrapperNavigationTest, ATelLinkOpensTheDiallerPromptAndThePageStays) {
  startApp({{"target_prefix_url_jump_to_Schemes", fnd::Value{"tel:"}}});
  // Set before the click, since the address expected below uses the telprompt scheme rather than
  // the link's tel.
  ctx_->ui().application().setSchemeInstalled("telprompt", true);
  Site site;
  site.page("/", "<a id='call' href='tel:10086'>call</a>");
  auto wrapper = wrapperWithHost();
  auto& view = *wrapper->myWebView();
  view.loadRequest(web::Request(site.url("/")));
  ASSERT_TRUE(waitForValue(view, "document.getElementById('call') ? 1 : 0", 1));
  evaluate(view, "document.getElementById('call').click(); 0");
  // Bound by reference because the wait below polls it for an address added after this line.
  const auto& opened = ctx_->ui().application().openedURLs();
  ASSERT_TRUE(waitFor([&] { return !opened.empty(); }));
  EXPECT_EQ(opened, std::vector<std::string>{"telprompt://10086"});
  EXPECT_EQ(view.url(), site.url("/"));
}

// Rules with spaces that matter, and texts that would end a string literal.
constexpr const char* kStyle =
    "div p { color: rgb(255, 0, 0); }\n/* ');window.hacked=1;// \\ \r\n \u2028 */\n";

TEST_F(WrapperNavigationTest, TheStyleSheetAndScriptFromHttpsApplyAsWritten) {
  startApp(fnd::Value::object());
  LocalHttpServer platform(LocalHttpServer::Tls::Trusted);
  // Both handlers answer POST and send their text as base64, so quotes, line ends and the U+2028
  // separator travel as plain ASCII.
  platform.server().Post("/style.css", [](const httplib::Request&, httplib::Response& res) {
    res.set_content(fnd::base64Encode(kStyle), "text/plain");
  });
  platform.server().Post("/script.js", [](const httplib::Request&, httplib::Response& res) {
    // Sets window.ran to true only if both the named function and the function expression survive
    // unchanged.
    res.set_content(fnd::base64Encode("function functionName() { return 42; }\n"
                                      "var f = function () {};\n"
                                      "window.ran = typeof f === 'function' && functionName() === 42;"),
                    "text/plain");
  });
  platform.start();
  // Stored before getCSS and getJS are called, as they take no arguments and the test gives the
  // addresses nowhere else.
  ctx_->userDefaults().setObject("cssDic", fnd::Value{{"cssno", "1"},
                                                      {"cssurl", platform.url("/style.css")},
                                                      {"cssopen", "1"},
                                                      {"jsno", "1"},
                                                      {"jsurl", platform.url("/script.js")},
                                                      {"jsopen", "1"}});
  auto& manager = GetCSSManager::shareManager();
  manager.getCSS();
  manager.getJS();
  // One line for each download; the page is loaded only after both, so it cannot finish ahead of
  // them.
  ASSERT_TRUE(waitFor([&] { return logLinesWith("下载成功") == 2; }));

  Site site;
  site.page("/", "<div><p id='p'>styled</p></div><p id='q'>plain</p>");
  auto wrapper = wrapperWithHost();
  auto& view = *wrapper->myWebView();
  view.loadRequest(web::Request(site.url("/")));
  EXPECT_TRUE(waitForValue(view, "window.ran === true", true));
  EXPECT_TRUE(waitForValue(view, "getComputedStyle(document.getElementById('p')).color", "rgb(255, 0, 0)"));
  // The second paragraph is outside the div, so "div p" must not match it; a lost space would
  // instead leave the first one unstyled.
  EXPECT_NE(valueOf(view, "getComputedStyle(document.getElementById('q')).color"), "rgb(255, 0, 0)");
  // Compares the last style element with the whole source, so a changed line end, backslash or
  // separator fails even where the colours come out right.
  EXPECT_EQ(valueOf(view, "[].slice.call(document.querySelectorAll('style')).pop().textContent"), kStyle);
  // The style's comment holds a quote and bracket that would close a single-quoted script string
  // and run the assignment after it, turning this into "number".
  EXPECT_EQ(valueOf(view, "typeof window.hacked"), "undefined");
}

}  // namespace
}  // namespace qvb::test
