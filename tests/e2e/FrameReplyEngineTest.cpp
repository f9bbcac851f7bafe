// Replies in the real engine reach the window that asked: the top window and
// a same-origin frame calling the bridge in any order each get their own
// answer, checked inside the page; a frame whose document is gone by reply
// time gets nothing, and nothing else gets its reply.

#include <algorithm>
#include <memory>

#include "bridge/JSSDKManager.h"
#include "core/AppContext.h"
#include "e2e/BridgeEngineFixture.h"
#include "foundation/Log.h"
#include "launch/AppDelegate.h"
#include "support/LogCapture.h"
#include "support/TestContext.h"

namespace qvb::test {
namespace {

class FrameReplyEngineTest : public BridgeEngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    // The reply path reaches the main queue through the app context.
    installAppContext(fnd::Value::object());

    site_.page("/", std::string(kCollector) + "<p>top</p><iframe src='/frame'></iframe>");
    site_.page("/frame", std::string(kCollector) + "<p>frame</p>");
    site_.page("/elsewhere", std::string(kCollector) + "<p>elsewhere</p>");
    web::Configuration config;
    for (const char* name : {"local_tarvex_obj", "local_uni_obj"})
      config.userContentController->addScriptMessageHandler(
          [this](const web::ScriptMessage& m) { messages_.push_back(m); }, name);
    JSSDKManager::loadJSSDK(*config.userContentController);
    view_ = makeWebView(config);
    ASSERT_TRUE(load(*view_, site_.url("/")));
    ASSERT_TRUE(waitFor([&] { return valueOf(kFrame + ".document.readyState") == "complete"; }));
  }
  // Answers every message received so far, in order, in the frame that
  // posted it: "answer for " the message's "who".
  void replyToAll(const std::string& callback = "cb") {
    for (const auto& m : messages_)
      JSSDKManager::callBackWebView(view_, callback, "answer for " + m.body.value("who", std::string("?")),
                                    m.frameInfo);
    messages_.clear();
  }
  fnd::Value valueOf(const std::string& script) {
    auto result = evaluate(*view_, script);
    EXPECT_TRUE(result.ok()) << script << ": " << (result.error ? result.error->message : "");
    return result.value;
  }
  long droppedLines() const { return log_.count("dropped"); }
  static std::string call(const std::string& who) {
    return "QVBJSBridge({methodName: 'getDeviceIdentifier', callbackMethod: 'cb', who: '" + who + "'});";
  }

  static constexpr const char* kCollector = "<script>var got = []; function cb(v) { got.push(v); }</script>";
  inline static const std::string kFrame = "document.querySelector('iframe').contentWindow";

  Site site_;
  std::shared_ptr<web::WebView> view_;
  std::vector<web::ScriptMessage> messages_;
  LogCapture log_{LogCapture::Log};
};

TEST_F(FrameReplyEngineTest, TopAndFrameEachGetTheirOwnAnswerWhateverTheOrder) {
  struct Case {
    const char* name;
    std::string calls;  // run in the top window, both before any reply
  } cases[] = {
      {"top first, then the frame", call("top") + kFrame + "." + call("frame")},
      {"the frame first, then top", kFrame + "." + call("frame") + call("top")},
      {"the frame twice around top",
       kFrame + "." + call("frame") + call("top") + kFrame + "." + call("frame")},
  };
  // Nor does a page's own pagehide event hide a frame from its replies.
  evaluate(*view_, kFrame + ".dispatchEvent(new Event('pagehide'));");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    evaluate(*view_, "got = []; " + kFrame + ".got = [];");
    std::size_t posted = std::count(c.calls.begin(), c.calls.end(), ';');
    evaluate(*view_, c.calls);
    ASSERT_TRUE(waitFor([&] { return messages_.size() == posted; }));
    replyToAll();
    std::size_t frameCalls = posted - 1;
    ASSERT_TRUE(
        waitFor([&] { return valueOf("got.length") == 1 && valueOf(kFrame + ".got.length") == frameCalls; }));
    EXPECT_EQ(valueOf("got"), fnd::Value::array({"answer for top"}));
    fnd::Value frameGot = valueOf(kFrame + ".got");
    for (std::size_t i = 0; i < frameCalls; ++i) EXPECT_EQ(frameGot[i], "answer for frame");
  }
}

// The page's own calls on load, as a real site makes them: each window
// reports what it got.
TEST_F(FrameReplyEngineTest, CallsMadeOnLoadByBothWindowsAnswerEach) {
  Site site;
  site.page("/",
            std::string(kCollector) + "<iframe src='/frame'></iframe><script>" + call("top") + "</script>");
  site.page("/frame", std::string(kCollector) + "<script>" + call("frame") + "</script>");
  messages_.clear();
  ASSERT_TRUE(load(*view_, site.url("/")));
  ASSERT_TRUE(waitFor([&] { return messages_.size() == 2; }));
  replyToAll();
  ASSERT_TRUE(waitFor([&] { return valueOf("got.length") == 1 && valueOf(kFrame + ".got.length") == 1; }));
  EXPECT_EQ(valueOf("got"), fnd::Value::array({"answer for top"}));
  EXPECT_EQ(valueOf(kFrame + ".got"), fnd::Value::array({"answer for frame"}));
}

// The page still learns which window called last, as replies without a
// message at hand need: a frame's call names it on its parent, a top call
// clears it.
TEST_F(FrameReplyEngineTest, TheBridgeFunctionsTellThePageWhichWindowCalledLast) {
  evaluate(*view_, call("top"));
  ASSERT_TRUE(waitFor([&] { return messages_.size() == 1; }));
  EXPECT_EQ(valueOf("self.iframeOJB === null"), true);
  evaluate(*view_, kFrame + "." + call("frame"));
  ASSERT_TRUE(waitFor([&] { return messages_.size() == 2; }));
  EXPECT_EQ(valueOf("self.iframeOJB === " + kFrame), true);
  evaluate(*view_, call("top"));
  ASSERT_TRUE(waitFor([&] { return messages_.size() == 3; }));
  EXPECT_EQ(valueOf("self.iframeOJB === null"), true);
}

// The function form runs in the asking frame too.
TEST_F(FrameReplyEngineTest, AnInlineFunctionCallbackRunsInTheFrameThatAsked) {
  evaluate(*view_, kFrame + "." + call("frame") + call("top"));
  ASSERT_TRUE(waitFor([&] { return messages_.size() == 2; }));
  replyToAll("function(v){ got.push('fn ' + v + ' in ' + location.pathname); }");
  ASSERT_TRUE(waitFor([&] { return valueOf("got.length") == 1 && valueOf(kFrame + ".got.length") == 1; }));
  EXPECT_EQ(valueOf(kFrame + ".got"), fnd::Value::array({"fn answer for frame in /frame"}));
  EXPECT_EQ(valueOf("got"), fnd::Value::array({"fn answer for top in /"}));
}

TEST_F(FrameReplyEngineTest, AFrameThatMovedOnBeforeTheReplyGetsNothingAndNoOneElseDoes) {
  evaluate(*view_, kFrame + "." + call("frame"));
  ASSERT_TRUE(waitFor([&] { return messages_.size() == 1; }));
  // The frame shows another document of the same site by reply time; the
  // page's iframeOJB still names that frame.
  evaluate(*view_, kFrame + ".location = '/elsewhere'");
  ASSERT_TRUE(waitFor([&] {
    return valueOf(kFrame + ".location.pathname") == "/elsewhere" &&
           valueOf(kFrame + ".document.readyState") == "complete";
  }));
  replyToAll();
  // The engine answers the evaluation with an error, which the reply path
  // logs once it is back.
  ASSERT_TRUE(waitFor([&] { return droppedLines() == 1; }));
  EXPECT_EQ(valueOf(kFrame + ".got"), fnd::Value::array());
  EXPECT_EQ(valueOf("got"), fnd::Value::array());
  // Without a frame to aim at, the page's own route still goes through
  // iframeOJB: the reason replies to a command name their frame.
  JSSDKManager::callBackWebView(view_, "cb", "unaimed");
  ASSERT_TRUE(waitFor([&] { return valueOf(kFrame + ".got.length") == 1; }));
  EXPECT_EQ(valueOf(kFrame + ".location.pathname"), "/elsewhere");
}

TEST_F(FrameReplyEngineTest, AFrameRemovedBeforeTheReplyGetsNothing) {
  evaluate(*view_, kFrame + "." + call("frame"));
  ASSERT_TRUE(waitFor([&] { return messages_.size() == 1; }));
  evaluate(*view_, "window.kept = " + kFrame + "; document.querySelector('iframe').remove();");
  replyToAll();
  ASSERT_TRUE(waitFor([&] { return droppedLines() == 1; }));
  EXPECT_EQ(valueOf("got"), fnd::Value::array());
  // The page still answers.
  EXPECT_EQ(valueOf("1 + 1"), 2);
}

}  // namespace
}  // namespace qvb::test
