// The whole app in the real engine: the launch shows the customer's page,
// the page calls the bridge and the app answers the window that asked, a
// switched-off feature shows its alert, and a frame of another origin cannot
// drive the bridge.

#include "e2e/AppEngineFixture.h"
#include "services/device/UUID.h"
#include "ui/AlertController.h"

namespace qvb::test {
namespace {

// Collects what the app answers; `frameSays` collects what frames tell it.
constexpr const char* kCollector =
    "<script>var got = []; var frameSays = []; function cb(v) { got.push(v); }"
    "window.addEventListener('message', function (e) { frameSays.push(String(e.data)); });</script>";

// A frame that calls the bridge when its parent posts it "ask" (the bridge's
// page function) or "post" (straight to the handler), and tells the parent
// what became of the call.
constexpr const char* kAskingFrame =
    "<script>var got = []; function cb(v) { got.push(v); }"
    "window.addEventListener('message', function (e) {"
    "  var body = {methodName: 'getDeviceIdentifier', callbackMethod: 'cb'};"
    "  try {"
    "    if (e.data === 'ask') QVBJSBridge(body);"
    "    if (e.data === 'post') window.webkit.messageHandlers.local_tarvex_obj.postMessage(body);"
    "    parent.postMessage(e.data + ' sent', '*');"
    "  } catch (error) { parent.postMessage(e.data + ' threw ' + error.name, '*'); }"
    "});</script><p>frame</p>";

const std::string kFrame = "document.querySelector('iframe').contentWindow";

TEST_F(AppEngineTest, TheDemoSiteShowsTheDeviceIdentifierInTheTopWindowAndItsFrame) {
  PageServer site;
  site.server().set_mount_point("/", (sourceDir() / "examples" / "demo" / "site").string());
  site.start();
  launch(site.url("/index.html"));
  if (HasFatalFailure()) return;
  const std::string id = UUID::getUUID();
  ASSERT_EQ(id.size(), 36u);

  // Both windows ask as they load; each shows the answer it got.
  EXPECT_TRUE(waitForJs("document.getElementById('out').textContent", "device identifier: " + id + "\n"))
      << js("document.getElementById('out').textContent") << "\n"
      << trace_.text();
  EXPECT_TRUE(waitForJs(kFrame + ".document.getElementById('out').textContent", "frame got: " + id))
      << js(kFrame + ".document.getElementById('out').textContent");
  EXPECT_EQ(js("document.title"), "QVB Demo");
  EXPECT_EQ(trace_.with({"web message local_tarvex_obj from " + site.origin()}).size(), 2u) << trace_.text();
}

TEST_F(AppEngineTest, EachCallIsAnsweredInTheWindowThatMadeIt) {
  PageServer site;
  site.page("/top.html", std::string(kCollector) + "<iframe src='/frame.html'></iframe>");
  site.page("/frame.html", kAskingFrame);
  site.start();
  launch(site.url("/top.html"));
  if (HasFatalFailure()) return;
  const std::string id = UUID::getUUID();

  // Top, then frame, then top again, each after the previous answer.
  js("QVBJSBridge({methodName: 'getDeviceIdentifier', callbackMethod: 'cb'}); true");
  ASSERT_TRUE(waitForJs("got.length", 1)) << trace_.text();
  EXPECT_EQ(js("got"), fnd::Value::array({id}));
  EXPECT_EQ(js(kFrame + ".got"), fnd::Value::array());

  js(kFrame + ".postMessage('ask', '*'); true");
  ASSERT_TRUE(waitForJs(kFrame + ".got.length", 1)) << js("got") << "\n" << trace_.text();
  EXPECT_EQ(js(kFrame + ".got"), fnd::Value::array({id}));
  EXPECT_EQ(js("got"), fnd::Value::array({id})) << "the frame's answer reached the top window";
  EXPECT_EQ(js("frameSays"), fnd::Value::array({"ask sent"}));

  js("QVBJSBridge({methodName: 'getDeviceIdentifier', callbackMethod: 'cb'}); true");
  ASSERT_TRUE(waitForJs("got.length", 2)) << js(kFrame + ".got") << "\n" << trace_.text();
  EXPECT_EQ(js("got"), fnd::Value::array({id, id}));
  EXPECT_EQ(js(kFrame + ".got"), fnd::Value::array({id}));
  EXPECT_TRUE(log_.with({"bridge: ignored"}).empty()) << log_.text();
}

TEST_F(AppEngineTest, ASwitchedOffCommandShowsItsAlertAndAnswersNothing) {
  PageServer site;
  site.page("/top.html",
            std::string(kCollector) +
                "<script>QVBJSBridge({methodName: 'getDeviceIdentifier', callbackMethod: 'cb'})</script>");
  site.start();
  launch(site.url("/top.html"), {{"JSControlDeviceID", false}});
  if (HasFatalFailure()) return;

  ASSERT_TRUE(waitFor([&] { return presented() != nullptr; })) << trace_.text() << log_.text();
  auto alert = std::dynamic_pointer_cast<ui::AlertController>(presented());
  ASSERT_TRUE(alert) << presented()->className();
  EXPECT_EQ(alert->title(), "提示");
  EXPECT_EQ(alert->message(), "没有开启获取设备标识符功能");
  EXPECT_EQ(alert->actionTitles(), std::vector<std::string>{"确定"});
  EXPECT_EQ(alert->preferredStyle(), ui::AlertController::Style::Alert);

  // Any reply would have been evaluated before this script, queued after it.
  EXPECT_EQ(js("got"), fnd::Value::array());
  EXPECT_TRUE(trace_.with({"web evaluate ", "cb("}).empty()) << trace_.text();
  EXPECT_TRUE(log_.with({"bridge: ignored"}).empty()) << log_.text();

  // The button only closes it.
  EXPECT_TRUE(alert->tapAction("确定"));
  EXPECT_TRUE(waitFor([&] { return presented() == nullptr; }));
  EXPECT_EQ(js("got"), fnd::Value::array());
}

TEST_F(AppEngineTest, AFrameOfAnotherOriginCannotDriveTheBridge) {
  PageServer site, other;
  other.page("/frame.html", kAskingFrame);
  other.start();
  site.page("/top.html",
            std::string(kCollector) + "<iframe src='" + other.url("/frame.html") + "'></iframe>");
  site.start();
  launch(site.url("/top.html"));
  if (HasFatalFailure()) return;
  ASSERT_NE(site.origin(), other.origin());
  const std::string ignored =
      "bridge: ignored a \"local_tarvex_obj\" message from a frame of " + other.origin();

  // The page function sets a property on its parent, which the engine
  // refuses across origins: the call never leaves the frame.
  js(kFrame + ".postMessage('ask', '*'); true");
  ASSERT_TRUE(waitForJs("frameSays.length", 1));
  EXPECT_EQ(js("frameSays[0]"), "ask threw SecurityError");

  // Posting straight to the handler reaches the app, which drops it with
  // one line.
  js(kFrame + ".postMessage('post', '*'); true");
  ASSERT_TRUE(waitFor([&] { return !log_.with({ignored}).empty(); })) << log_.text() << trace_.text();
  EXPECT_EQ(js("frameSays"), fnd::Value::array({"ask threw SecurityError", "post sent"}));
  // Any reply would have been evaluated before this script, queued after it.
  EXPECT_EQ(js("got"), fnd::Value::array()) << "the top page ran the frame's callback";
  EXPECT_EQ(log_.with({"bridge: ignored"}).size(), 1u) << log_.text();
  EXPECT_TRUE(trace_.with({"web evaluate ", "cb("}).empty()) << trace_.text();
  EXPECT_EQ(presented(), nullptr);

  // The top page still drives the bridge.
  js("QVBJSBridge({methodName: 'getDeviceIdentifier', callbackMethod: 'cb'}); true");
  EXPECT_TRUE(waitForJs("got", fnd::Value::array({UUID::getUUID()})));
}

TEST_F(AppEngineTest, ThePageSeesTheAppsUserAgent) {
  PageServer site;
  site.page("/top.html", "<p>agent</p>");
  site.start();
  launch(site.url("/top.html"));
  if (HasFatalFailure()) return;
  const std::string suffix = " qvb/1.0";
  std::string agent;
  EXPECT_TRUE(waitFor([&] {
    if (auto v = js("navigator.userAgent"); v.is_string()) agent = v.get<std::string>();
    return agent.size() > suffix.size() &&
           agent.compare(agent.size() - suffix.size(), suffix.size(), suffix) == 0;
  })) << agent;
  // Added once, after the engine's own agent.
  EXPECT_EQ(agent.find("qvb/1.0"), agent.size() - 7) << agent;
  EXPECT_NE(agent.find("AppleWebKit/"), std::string::npos) << agent;
}

}  // namespace
}  // namespace qvb::test
