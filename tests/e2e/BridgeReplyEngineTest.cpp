// The reply path in the real engine: whatever the parameter holds, the page's
// callback receives exactly that text, and nothing in it runs as script.
// Pages get the bridge scripts as the wrapper gives them.

#include <memory>

#include "bridge/JSSDKManager.h"
#include "core/AppContext.h"
#include "e2e/BridgeEngineFixture.h"
#include "launch/AppDelegate.h"
#include "support/TestContext.h"

namespace qvb::test {
namespace {

class BridgeReplyEngineTest : public BridgeEngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    // The reply path reaches the main queue through the app context.
    installAppContext({{"interceptVideo", true}});
  }
  // A web view with the bridge scripts whose messages to the wrapper's
  // handlers call `onMessage`.
  std::shared_ptr<web::WebView> bridgeView(std::function<void(const web::ScriptMessage&)> onMessage = {}) {
    web::Configuration config;
    for (const char* name : {"local_tarvex_obj", "local_uni_obj", "VideoIsPlaying"})
      config.userContentController->addScriptMessageHandler(
          [onMessage](const web::ScriptMessage& m) {
            if (onMessage) onMessage(m);
          },
          name);
    JSSDKManager::loadJSSDK(*config.userContentController);
    return makeWebView(config);
  }
};

constexpr const char* kCollector =
    "<script>var got = []; var fgot = []; window.pwned = false; function cb(v) { got.push(v); }</script>";

TEST_F(BridgeReplyEngineTest, HostileParametersArriveUnchangedAndNeverRun) {
  Site site;
  site.page("/", std::string(kCollector) + "<p>collector</p>");
  auto view = bridgeView();
  ASSERT_TRUE(load(*view, site.url("/")));

  const std::string texts[] = {
      "it's",
      "'); window.pwned = true; ('",
      "\\'); window.pwned = true; //",
      "back\\slash and a trailing backslash\\",
      "line\nfeed, carriage\rreturn\r\n",
      "\xE2\x80\xA8 separators \xE2\x80\xA9",
      "\x01\x08\t\x0B\x0C\x1B\x1F\x7F\xC2\x85",
      "\"double\" quotes </script><script>window.pwned = true</script> ${x} `tick`",
      "中文 ünïcödé 😀",
      "",
  };
  const std::string functionForm = R"(function(v){ fgot.push("" + v); })";
  for (const auto& text : texts) {
    JSSDKManager::callBackWebView(view, "cb", text);
    JSSDKManager::callBackWebView(view, functionForm, text);
  }
  JSSDKManager::callBackWebView(view, "cb", std::nullopt);
  JSSDKManager::callBackWebView(view, "cb", "bad \xFF byte");
  const std::size_t n = std::size(texts);
  ASSERT_TRUE(waitFor([&] { return valueOf(*view, "got.length + fgot.length") == 2 * n + 2; }));

  fnd::Value got = valueOf(*view, "got");
  fnd::Value fgot = valueOf(*view, "fgot");
  for (std::size_t i = 0; i < n; ++i) {
    SCOPED_TRACE(testing::PrintToString(texts[i]));
    EXPECT_EQ(got[i], texts[i]) << "name form";
    EXPECT_EQ(fgot[i], texts[i]) << "function form";
  }
  EXPECT_EQ(got[n], "(null)");
  EXPECT_EQ(got[n + 1], "bad \xEF\xBF\xBD byte");
  EXPECT_EQ(valueOf(*view, "window.pwned"), false);
}

TEST_F(BridgeReplyEngineTest, AReplyReachesTheWindowThatCalledTheBridge) {
  Site site;
  site.page("/", std::string(kCollector) + "<iframe src='/frame'></iframe>");
  site.page("/frame",
            std::string(kCollector) +
                "<script>QVBJSBridge({methodName: 'getDeviceIdentifier', callbackMethod: 'cb'})</script>");
  std::shared_ptr<web::WebView> view;
  std::vector<web::ScriptMessage> messages;
  view = bridgeView([&](const web::ScriptMessage& m) {
    messages.push_back(m);
    JSSDKManager::callBackWebView(view, m.body.value("callbackMethod", ""),
                                  m.frameInfo.isMainFrame ? "to the top" : "to the frame");
  });
  ASSERT_TRUE(load(*view, site.url("/")));
  const std::string frameGot = "document.querySelector('iframe').contentWindow.got";
  ASSERT_TRUE(waitFor([&] { return valueOf(*view, frameGot + ".length") == 1; }));
  EXPECT_EQ(valueOf(*view, frameGot), fnd::Value::array({"to the frame"}));
  EXPECT_EQ(valueOf(*view, "got"), fnd::Value::array());

  // A later call from the top window clears the frame it remembered.
  evaluate(*view, "QVBJSBridge({methodName: 'getDeviceIdentifier', callbackMethod: 'cb'})");
  ASSERT_TRUE(waitFor([&] { return valueOf(*view, "got.length") == 1; }));
  EXPECT_EQ(valueOf(*view, "got"), fnd::Value::array({"to the top"}));
  EXPECT_EQ(valueOf(*view, frameGot + ".length"), 1);
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[0].body, (fnd::Value{{"methodName", "getDeviceIdentifier"}, {"callbackMethod", "cb"}}));
}

// The bundle scripts' page helpers work in a real page.
TEST_F(BridgeReplyEngineTest, TheBundleScriptsGivePagesTheirHelpers) {
  Site site;
  site.page("/", std::string(kCollector) + "<p id='p'>styled</p>");
  std::shared_ptr<web::WebView> view;
  std::vector<web::ScriptMessage> messages;
  view = bridgeView([&](const web::ScriptMessage& m) {
    messages.push_back(m);
    if (m.name == "local_tarvex_obj")
      JSSDKManager::callBackWebView(view, m.body.value("callbackMethod", ""), "id-1");
  });
  ASSERT_TRUE(load(*view, site.url("/")));

  // add_js_css: the server's style sheet reaches the page.
  evaluate(*view, "addNewStyle('#p { color: rgb(1, 2, 3); }')");
  EXPECT_EQ(valueOf(*view, "getComputedStyle(document.getElementById('p')).color"), "rgb(1, 2, 3)");

  // obq: a promise that the reply resolves, its callback gone after.
  evaluate(*view, "qvb.call('getDeviceIdentifier').then(function (v) { got.push(v); })");
  ASSERT_TRUE(waitFor([&] { return valueOf(*view, "got.length") == 1; }));
  EXPECT_EQ(valueOf(*view, "got[0]"), "id-1");
  EXPECT_EQ(
      valueOf(*view,
              "Object.keys(window).filter(function (k) { return k.indexOf('__qvbReply') == 0; }).length"),
      0);

  // uni: posts through UNIJSBridge.
  evaluate(*view, "uni.postMessage({data: {methodName: 'getVersion', callbackMethod: 'cb'}})");
  // video_play_messenger: a video that starts playing is handed to the app.
  evaluate(*view,
           "var v = document.createElement('video'); v.src = '/clip.mp4'; document.body.appendChild(v);"
           "v.dispatchEvent(new Event('play'));");
  ASSERT_TRUE(waitFor([&] { return messages.size() == 3; }));
  EXPECT_EQ(messages[1].name, "local_uni_obj");
  EXPECT_EQ(messages[1].body, (fnd::Value{{"methodName", "getVersion"}, {"callbackMethod", "cb"}}));
  EXPECT_EQ(messages[2].name, "VideoIsPlaying");
  EXPECT_EQ(messages[2].body, (fnd::Value{{"url", site.url("/clip.mp4")}}));
}

}  // namespace
}  // namespace qvb::test
