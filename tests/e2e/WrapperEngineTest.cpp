// The wrapper on the real engine: which frames may drive the bridge (judged
// by the committed main-frame origin and by each frame's real origin), the
// page's scrolling reaching the host and the refresh header, and the page
// controller's home reload dropping the website data.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>

#include "e2e/WrapperEngineFixture.h"
#include "services/device/UUID.h"
#include "ui/Storyboard.h"
#include "views/MyDIYHeader.h"
#include "web/ViewController.h"

namespace qvb::test {
namespace {

// A frame of kind KIND that, when the top window posts it "post", posts a
// bridge command to its own handler (whatever the engine gave it), and when
// posted "report", tells the top window the answers it got.
std::string frameHtml(const std::string& kind) {
  return "<script>var got = []; function cb(v) { got.push(v); }"
         "addEventListener('message', function (e) {"
         "  var said;"
         "  if (e.data === 'post') {"
         "    try {"
         "      window.webkit.messageHandlers.local_tarvex_obj.postMessage("
         "          {methodName: 'getDeviceIdentifier', callbackMethod: 'cb'});"
         "      said = 'posted';"
         "    } catch (error) { said = 'cannot post'; }"
         "  } else if (e.data === 'report') said = 'got ' + JSON.stringify(got);"
         "  else return;"
         "  top.postMessage('" +
         kind +
         ": ' + said, '*');"
         "});</script><p>" +
         kind + "</p>";
}

// A JSON string literal that can stand inside an inline script.
std::string scriptLiteral(const std::string& text) {
  std::string json = fnd::toJson(text), out;
  for (std::size_t i = 0; i < json.size(); ++i) {
    out += json[i];
    if (json[i] == '<' && i + 1 < json.size() && json[i + 1] == '/') out += '\\';
  }
  return out;
}

// The top window: collects what the app answers it and what its frames say;
// `frames` (kind → window) is the page's own.
constexpr const char* kTop = R"(<script>
  var got = []; var said = []; var frames_ = {};
  function cb(v) { got.push(v); }
  addEventListener('message', function (e) { said.push(String(e.data)); });
  function tell(kind, what) { frames_[kind]().postMessage(what, '*'); }
  // What the frame last reported of its answers.
  function answers(kind) {
    for (var i = said.length - 1; i >= 0; --i)
      if (said[i].indexOf(kind + ': got ') === 0) return said[i].substring(kind.length + 6);
    return null;
  }
</script>)";

class WrapperFrameTest : public WrapperEngineTest {
 protected:
  // What the frame of `kind` reports it got, once it says `expected`.
  bool answersBecome(web::WebView& view, const std::string& kind, const fnd::Value& expected) {
    const std::string script = "tell('" + kind + "', 'report'); answers('" + kind + "')";
    return waitFor([&] { return evaluate(view, script).value == fnd::toJson(expected); });
  }
  void post(web::WebView& view, const std::string& kind) {
    evaluate(view, "tell('" + kind + "', 'post'); 0");
  }
};

TEST_F(WrapperFrameTest, EachKindOfFrameIsJudgedByItsRealOrigin) {
  startApp({{"JSControlDeviceID", "1"}});
  Site site;
  site.page("/sandboxed", frameHtml("sandboxed"));
  site.page("/nest", "<iframe src='/nested'></iframe>");
  site.page("/nested", frameHtml("nested"));
  site.page("/", std::string(kTop) + R"(
    <iframe id='sandboxed' sandbox='allow-scripts' src='/sandboxed'></iframe>
    <iframe id='data'></iframe>
    <iframe id='srcdoc'></iframe>
    <iframe id='blank'></iframe>
    <iframe id='nest' src='/nest'></iframe>
    <script>
      var html = )" + scriptLiteral(frameHtml("KIND")) +
                     R"(;
      function frameOf(kind) { return html.split('KIND').join(kind); }
      function byId(id) { return function () { return document.getElementById(id).contentWindow; }; }
      document.getElementById('data').src = 'data:text/html,' + encodeURIComponent(frameOf('data'));
      document.getElementById('srcdoc').srcdoc = frameOf('srcdoc');
      var blank = document.getElementById('blank').contentDocument;
      blank.open(); blank.write(frameOf('blank')); blank.close();
      frames_ = {sandboxed: byId('sandboxed'), data: byId('data'), srcdoc: byId('srcdoc'), blank: byId('blank'),
                 nested: function () { return byId('nest')().frames[0]; }};
    </script>)");
  auto wrapper = makeWrapper();
  auto& view = *wrapper->myWebView();
  view.loadRequest(web::Request(site.url("/")));
  const char* kinds[] = {"sandboxed", "data", "srcdoc", "blank", "nested"};
  for (const char* kind : kinds) ASSERT_TRUE(answersBecome(view, kind, fnd::Value::array())) << kind;

  for (const char* kind : kinds) post(view, kind);
  // Those of the customer's origin, however they came by it, are answered in
  // their own frame; the opaque ones are refused.
  const fnd::Value answer = fnd::Value::array({UUID::getUUID()});
  for (const char* kind : {"srcdoc", "blank", "nested"})
    EXPECT_TRUE(answersBecome(view, kind, answer)) << kind;
  EXPECT_TRUE(waitFor(
      [&] { return logLinesWith("ignored a \"local_tarvex_obj\" message from a frame of null") == 2; }));
  for (const char* kind : {"sandboxed", "data"})
    EXPECT_TRUE(answersBecome(view, kind, fnd::Value::array())) << kind;
  EXPECT_EQ(
      valueOf(view, "said.filter(function (s) { return s.indexOf('posted') < 0 && s.indexOf('got') < 0; })"),
      fnd::Value::array());
  EXPECT_EQ(valueOf(view, "got"), fnd::Value::array());
}

// The engine's own address moves to a requested page at once; the bridge
// must judge frames by the page still shown until the new one commits.
TEST_F(WrapperFrameTest, WhileThePageIsLeavingOnlyItsOwnOriginDrivesTheBridge) {
  startApp({{"JSControlDeviceID", "1"}});
  Site home, dest;
  struct Gate {
    std::mutex mutex;
    std::condition_variable cv;
    bool asked = false, open = false;
  } gate;
  dest.server().Get("/slow", [&gate](const httplib::Request&, httplib::Response& res) {
    std::unique_lock lock(gate.mutex);
    gate.asked = true;
    gate.cv.wait_for(lock, std::chrono::seconds(10), [&] { return gate.open; });
    res.set_content("<title>slow</title>", "text/html");
  });
  auto openGate = [&gate] {
    std::lock_guard lock(gate.mutex);
    gate.open = true;
    gate.cv.notify_all();
  };
  // Opened before the servers stop, whatever happens.
  std::shared_ptr<void> opener(nullptr, [&](void*) { openGate(); });
  dest.page("/frame", frameHtml("dest"));
  home.page("/frame", frameHtml("same"));
  home.page("/", std::string(kTop) + "<iframe id='same' src='/frame'></iframe><iframe id='dest' src='" +
                     dest.url("/frame") +
                     "'></iframe><script>frames_ = {same: function () { return frames[0]; },"
                     "dest: function () { return frames[1]; }};</script>");
  auto wrapper = makeWrapper();
  auto& view = *wrapper->myWebView();
  view.loadRequest(web::Request(home.url("/")));
  for (const char* kind : {"same", "dest"})
    ASSERT_TRUE(answersBecome(view, kind, fnd::Value::array())) << kind;

  view.loadRequest(web::Request(dest.url("/slow")));
  ASSERT_TRUE(waitFor([&] {
    std::lock_guard lock(gate.mutex);
    return gate.asked;
  }));
  EXPECT_EQ(view.url(), home.url("/"));
  post(view, "dest");
  post(view, "same");
  EXPECT_TRUE(answersBecome(view, "same", fnd::Value::array({UUID::getUUID()})));
  EXPECT_TRUE(waitFor([&] { return logLinesWith("from a frame of " + dest.origin()) == 1; }));
  EXPECT_TRUE(answersBecome(view, "dest", fnd::Value::array()));
  EXPECT_EQ(logLinesWith("ignored"), 1);

  openGate();
  EXPECT_TRUE(waitFor([&] { return view.url() == dest.url("/slow"); }));
}

// ---- Scrolling ----

struct ScrollHost : HVKWebViewDelegate {
  std::vector<std::string> calls;
  bool implements(Member m) const override {
    return m == Member::WillBeginDragging || m == Member::DidScroll || m == Member::DidEndDragging ||
           m == Member::DidEndDecelerating;
  }
  void webViewWillBeginDragging(HVKWebView&) override { calls.push_back("willBeginDragging"); }
  void webViewDidScroll(HVKWebView&) override { calls.push_back("didScroll"); }
  void webViewDidEndDragging(HVKWebView&, bool) override { calls.push_back("didEndDragging"); }
  void webViewDidEndDecelerating(HVKWebView&) override { calls.push_back("didEndDecelerating"); }
  bool saw(const std::string& call) const {
    return std::find(calls.begin(), calls.end(), call) != calls.end();
  }
};

// A long page that counts its loads; the page scrolls itself, then the user
// scrolls it, then pulls down at its top. The host hears all of it, and the
// pull follows "is_Refresh": held at 0, or starting the refresh header.
class WrapperScrollTest : public WrapperEngineTest {
 protected:
  void scrollAndPull(bool refresh) {
    startApp({{"is_Refresh", refresh}});
    Site site;
    std::atomic<int> loads{0};
    site.server().Get("/long", [&loads](const httplib::Request&, httplib::Response& res) {
      ++loads;
      res.set_content("<style>html,body{margin:0}</style><div style='height:3000px'></div>", "text/html");
    });
    auto wrapper = makeWrapper();
    auto host = std::make_shared<ScrollHost>();
    wrapper->setDelegate(host);
    auto& view = *wrapper->myWebView();
    auto& scroll = view.scrollView();
    view.loadRequest(web::Request(site.url("/long")));
    ASSERT_TRUE(waitFor([&] { return scroll.contentSize() == ui::Size{390, 3000}; }));

    // The page scrolls itself.
    evaluate(view, "scrollTo(0, 600); 0");
    ASSERT_TRUE(waitFor([&] { return scroll.contentOffset().y == 600; }));
    EXPECT_TRUE(host->saw("didScroll"));
    // The user scrolls: a drag from where the page was.
    host->calls.clear();
    web::engine::deliverScroll(view, 0, 1);
    EXPECT_EQ(host->calls.at(0), "willBeginDragging");
    EXPECT_EQ(wrapper->startY(), 600);
    EXPECT_TRUE(waitFor([&] { return scroll.contentOffset().y > 600; }));
    web::engine::deliverScroll(view, 0, 0, true);
    EXPECT_TRUE(host->saw("didEndDragging"));
    // The engine may animate a wheel's scroll over several frames, and the
    // first of them already passes 600; the page scrolls itself only once
    // the animation has ended (the offset held for three frames), or the
    // animation's later frames could undo the page's scroll.
    evaluate(view,
             "settled_ = false; (function () { var last = -1, same = 0; function frame() {"
             " if (scrollY === last) { if (++same === 3) { settled_ = true; return; } }"
             " else { last = scrollY; same = 0; } requestAnimationFrame(frame); }"
             " requestAnimationFrame(frame); })(); 0");
    ASSERT_TRUE(waitForValue(view, "settled_", true));

    // Back at the top, the user pulls down further.
    evaluate(view, "scrollTo(0, 0); 0");
    ASSERT_TRUE(waitFor([&] { return scroll.contentOffset().y == 0; }));
    web::engine::deliverScroll(view, 0, -1);
    web::engine::deliverScroll(view, 0, -1);
    auto header = wrapper->webArray()[0].header;
    EXPECT_EQ(scroll.contentOffset().y, refresh ? -80 : 0);
    EXPECT_EQ(header->isRefreshing(), refresh);
    web::engine::deliverScroll(view, 0, 0, true);
    EXPECT_EQ(scroll.contentOffset().y, 0);
    EXPECT_EQ(valueOf(view, "scrollY"), 0);
    if (refresh)
      EXPECT_TRUE(waitFor([&] { return loads == 2; })) << "the refresh reloads the page";
    else
      EXPECT_EQ(loads, 1);
  }
};

TEST_F(WrapperScrollTest, WithoutIsRefreshAPullAtTheTopIsHeldAtZero) { scrollAndPull(false); }

TEST_F(WrapperScrollTest, WithIsRefreshAPullAtTheTopStartsTheRefreshHeader) { scrollAndPull(true); }

// ---- Website data ----

TEST_F(WrapperEngineTest, ReloadingHomeDropsTheWebsiteDataForThePagesAfter) {
  startApp(fnd::Value::object(), /*dataInSandbox=*/true);
  if (HasFatalFailure()) return;
  Site site;
  site.page("/", "<p>home</p>");
  ViewController::registerScene();
  auto vc = std::dynamic_pointer_cast<ViewController>(
      ui::Storyboard::instantiate(ViewController::kStoryboard, ViewController::kSceneId));
  ASSERT_TRUE(vc);
  vc->setBeginUrl(site.url("/"));
  vc->view()->layoutIfNeeded();
  auto& view = *vc->myWebView()->myWebView();
  // Storage is the page's once the engine has finished the load.
  auto loaded = [&] { return view.url() == site.url("/") && !view.isLoading(); };
  ASSERT_TRUE(waitFor(loaded));
  EXPECT_EQ(
      valueOf(view, "localStorage.setItem('kept', 'yes'); window.before = 1; localStorage.getItem('kept')"),
      "yes");
  const auto library = ctx_->sandbox().library();
  EXPECT_TRUE(std::filesystem::exists(library / "WebKit"));

  vc->reloadHomePage();
  ASSERT_TRUE(
      waitFor([&] { return loaded() && evaluate(view, "typeof window.before").value == "undefined"; }));
  EXPECT_EQ(valueOf(view, "localStorage.getItem('kept')"), nullptr);
  // What the page keeps from now on is kept, for the next start too.
  EXPECT_EQ(valueOf(view,
                    "localStorage.setItem('later', 'yes'); document.cookie = 'later=yes; max-age=3600';"
                    "localStorage.getItem('later')"),
            "yes");
  // The engine stops, and starts again on the same folders.
  vc.reset();
  stopEngine(loop_, factory_);
  std::string error;
  factory_ = web::engine::EngineWebViewFactory::create(
      *loop_,
      testEngineOptions(
          web::engine::EngineWebViewFactory::Options::forApp(library, ctx_->bundle().bundleIdentifier())),
      &error);
  ASSERT_TRUE(factory_) << error;
  auto next = makeWebView();
  ASSERT_TRUE(load(*next, site.url("/")));
  EXPECT_EQ(valueOf(*next, "localStorage.getItem('later') + ' ' + document.cookie"), "yes later=yes");
}

}  // namespace
}  // namespace qvb::test
