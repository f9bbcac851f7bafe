// Page panels, the app, browser and window commands, and the swipe from
// anywhere, on the real engine with pages from 127.0.0.1.

#include <atomic>

#include "e2e/WrapperEngineFixture.h"
#include "shell/SliderViewController.h"
#include "support/BundleFiles.h"
#include "ui/AlertController.h"
#include "ui/Application.h"
#include "ui/TextField.h"
#include "ui/ViewController.h"
#include "ui/Window.h"
#include "web/FullscreenPopGesture.h"

namespace qvb::test {
namespace {

using fnd::Value;

// Puts the app's web wrapper in a shown window and drives its page by script, by tapped panels and
// by a simulated pan. A test first defines its pages on the site, then calls show(), which starts
// the app and waits for the load; page() and alert() dereference the wrapper and root that show()
// creates. After that, scripts go in through valueOf() and the native side is checked by polling.
// A fatal failure in a helper leaves only that helper, so each test checks for one after show().
class AppWindowEngineTest : public WrapperEngineTest {
 protected:
  // The wrapper on a shown window, its page at `path` of the site.
  void show(Value config, const std::string& path) {
    startApp(std::move(config));
    if (HasFatalFailure()) return;
    window = std::make_shared<ui::Window>(ui::Rect(0, 0, 390, 844));
    root = std::make_shared<ui::ViewController>();
    window->setRootViewController(root);
    window->makeKeyAndVisible();
    wrapper = makeWrapper();
    root->view()->addSubview(wrapper);
    wrapper->myWebView()->loadRequest(web::Request(site.url(path)));
    // The address check keeps a view that is idle on some other page from passing as loaded.
    ASSERT_TRUE(waitFor([&] { return !page().isLoading() && page().url() == site.url(path); }));
  }
  web::WebView& page() { return *wrapper->myWebView(); }
  // Null when nothing is presented and also when the presented controller is not an alert.
  std::shared_ptr<ui::AlertController> alert() {
    return std::dynamic_pointer_cast<ui::AlertController>(root->presentedViewController());
  }
  // Waits for a panel, lets its presentation end, taps `button`.
  void answer(const std::string& button, const std::function<void(ui::AlertController&)>& before = {}) {
    ASSERT_TRUE(waitFor([&] { return alert() != nullptr; }));
    // Holding the panel keeps it alive through the tap. The result of the next wait is ignored, so
    // the tap's own assertion decides.
    auto shown = alert();
    waitFor([&] { return !shown->isBeingPresented(); }, 2);
    if (before) before(*shown);
    ASSERT_TRUE(shown->tapAction(button));
    // Without this wait a following answer() could pick up the panel that is still closing.
    ASSERT_TRUE(waitFor([&] { return root->presentedViewController() == nullptr; }));
  }

  Site site;
  std::shared_ptr<ui::Window> window;
  std::shared_ptr<ui::ViewController> root;
  std::shared_ptr<HVKWebView> wrapper;
};

TEST_F(AppWindowEngineTest, ScriptDialogsAreNativePanelsAnsweredByTaps) {
  site.page("/", "<script>var out = [];</script><p>panels</p>");
  show(Value::object(), "/");
  if (HasFatalFailure()) return;
  // Both kinds of quote, a newline and U+2028; toJson turns them into a script literal, and the
  // panel's title must equal the original text.
  const std::string text = "it's \"quoted\"\nline two\u2028after";
  // The timeout lets this evaluation return before confirm() blocks the page's script; otherwise
  // answer() would not get its turn to tap.
  valueOf(page(), "setTimeout(function () { out.push(confirm(" + fnd::toJson(text) + ")); }, 0); 0");
  answer("确定", [&](ui::AlertController& a) { EXPECT_EQ(a.title(), text); });
  valueOf(page(), "setTimeout(function () { out.push(confirm('again')); }, 0); 0");
  answer("取消");
  valueOf(page(), "setTimeout(function () { out.push(prompt('name?', 'hint')); }, 0); 0");
  answer("确定", [](ui::AlertController& a) { a.textFields()[0]->setText("typed 'x'"); });
  valueOf(page(), "setTimeout(function () { out.push(prompt('name?', 'hint')); }, 0); 0");
  // Nothing is typed here, so the prompt yields an empty string: the hint is only a placeholder,
  // not a default answer.
  answer("确定", [](ui::AlertController& a) { EXPECT_EQ(a.textFields()[0]->placeholder(), "hint"); });
  // The push follows alert() in the same script, so "alerted" is recorded only once the panel has
  // been answered.
  valueOf(page(), "setTimeout(function () { alert('done'); out.push('alerted'); }, 0); 0");
  answer("确定");
  EXPECT_TRUE(waitForValue(page(), "JSON.stringify(out)",
                           fnd::toJson(Value::array({true, false, "typed 'x'", "", "alerted"}))));
}

TEST_F(AppWindowEngineTest, AppCommandsRefuseFilesScriptsAndTheAppsOwnSchemeAndWindowsCloseWithAReload) {
  writeInfoPlist(
      dir_ / "bundle",
      Value{{"CFBundleIdentifier", "com.qvb.engine"},
            {"LSApplicationQueriesSchemes", Value::array({"weixin"})},
            {"CFBundleURLTypes", Value::array({Value{{"CFBundleURLName", "BundleUrlScheme"},
                                                     {"CFBundleURLSchemes", Value::array({"qvbdemo"})}}})}});
  // Atomic because the server's handler runs on its own thread while the test reads the count.
  std::atomic<int> homeLoads{0};
  site.server().Get("/home", [&](const httplib::Request&, httplib::Response& res) {
    ++homeLoads;
    res.set_content(
        "<script>var got = [];function cb(v) { got.push(v); }"
        "function send(m, b) { b.methodName = m; b.callbackMethod = 'cb'; QVBJSBridge(b); }</script>",
        "text/html");
  });
  site.page("/second", "<script>function send(m) { QVBJSBridge({methodName: m}); }</script><p>second</p>");
  show(Value{{"isCheckAppInstalled", "1"}, {"isOpenOtherApp", "1"}, {"apiNewWind", "1"}}, "/home");
  if (HasFatalFailure()) return;
  auto& app = ctx_->ui().application();
  // Both schemes count as installed, so the refusal of qvbdemo below cannot be put down to a
  // missing app.
  app.setSchemeInstalled("weixin", true);
  app.setSchemeInstalled("qvbdemo", true);
  for (const char* scheme :
       {"file:///etc/passwd", "javascript:alert(1)", "qvbdemo://pay?ok=1", "weixin://dl"})
    valueOf(page(), std::string("send('openApp', {urlScheme: ") + fnd::toJson(std::string(scheme)) + "}); 0");
  EXPECT_TRUE(waitForValue(page(), "got.length", 4));
  EXPECT_EQ(valueOf(page(), "JSON.stringify(got)"),
            fnd::toJson(Value::array({"{code:0,app:file:///etc/passwd}", "{code:0,app:javascript:alert(1)}",
                                      "{code:0,app:qvbdemo://pay?ok=1}", "{code:1,app:weixin://dl}"})));
  EXPECT_EQ(app.openedURLs(), std::vector<std::string>{"weixin://dl"});

  // Taken before the second window opens, so the check compares with this count and does not rely
  // on an exact number of loads.
  int before = homeLoads;
  valueOf(page(), "send('OpenWindow', {url: " + fnd::toJson(site.url("/second")) + "}); 0");
  // page() asks the wrapper again on each poll, so the test follows it from the first view to the
  // new window's.
  ASSERT_TRUE(waitFor([&] {
    return wrapper->webArray().size() == 2 && page().url() == site.url("/second") && !page().isLoading();
  }));
  valueOf(page(), "send('CloseTopWindowRefresh'); 0");
  // Closing alone would bring the array back to one; the higher count, say from 1 to 2, shows that
  // /home was fetched again.
  ASSERT_TRUE(waitFor([&] { return wrapper->webArray().size() == 1 && homeLoads > before; }));
}

TEST_F(AppWindowEngineTest, AfterALinkARightwardPanMidPageGoesBack) {
  site.page("/", "<a id=next href='/next'>next</a>");
  site.page("/next", "<p>next</p>");
  show(Value::object(), "/");
  if (HasFatalFailure()) return;
  SliderViewController::sharedSliderController().swipeFun = 1;
  // Following the link gives the view a history entry, without which there would be no page to go
  // back to.
  valueOf(page(), "document.getElementById('next').click(); 0");
  ASSERT_TRUE(waitFor([&] { return page().url() == site.url("/next") && !page().isLoading(); }));
  auto* pop = FullscreenPopGesture::qw_fullscreenPopGestureRecognizer(page());
  ASSERT_TRUE(pop);
  // x 195 is the middle of the 390 wide window, far from the left edge, and 30 across against 3
  // down makes the pan clearly sideways.
  ASSERT_TRUE(pop->testBegin({195, 400}, {30, 3}));
  ASSERT_TRUE(pop->testEnd({180, 6}));
  EXPECT_TRUE(waitFor([&] { return page().url() == site.url("/") && !page().isLoading(); }));
}

}  // namespace
}  // namespace qvb::test
