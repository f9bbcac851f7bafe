// A command's reply goes to the frame that posted the command, whatever the
// page's iframeOJB says by then, and nowhere when that frame's document is
// gone. Callers without a message keep the page's own route.

#include <gtest/gtest.h>

#include <algorithm>

#include "bridge/BridgeCommands.h"
#include "bridge/BridgeFixture.h"
#include "bridge/Dispatcher.h"
#include "services/device/UUID.h"

namespace qvb::test {
namespace {

const fnd::Value kAsk = {{"methodName", "getDeviceIdentifier"}, {"callbackMethod", "showId"}};

class FrameReplyTest : public ::testing::Test {
 protected:
  FrameReplyTest() : f(fnd::Value{{"JSControlDeviceID", "1"}}) {
    frame = f.page->simulateFrame("https://shop.example/frame.html");
  }
  std::vector<web::HeadlessWebView::Evaluation> evaluations() const {
    const auto& all = f.page->evaluations();
    return {all.begin() + static_cast<long>(before), all.end()};
  }
  std::string reply() const { return "showId('" + UUID::getUUID() + "')"; }

  BridgeFixture f;
  web::FrameInfo frame;
  std::size_t before = f.page->evaluations().size();
};

// Both windows ask before either reply runs, in either order, and each
// reply is evaluated in the document that asked.
TEST_F(FrameReplyTest, EachReplyRunsInTheFrameThatAsked) {
  const std::string top = f.page->mainFrameInfo().frameId;
  struct Case {
    const char* name;
    std::vector<std::string> askers;
  } cases[] = {
      {"top, then the frame", {top, frame.frameId}},
      {"the frame, then top", {frame.frameId, top}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    before = f.page->evaluations().size();
    for (const auto& asker : c.askers)
      f.page->postMessage("local_tarvex_obj", kAsk, asker == top ? f.page->mainFrameInfo() : frame);
    f.tc.loop().runUntilIdle();
    auto got = evaluations();
    ASSERT_EQ(got.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
      EXPECT_EQ(got[i].script, reply());
      EXPECT_EQ(got[i].frameId, c.askers[i]);
    }
  }
}

TEST_F(FrameReplyTest, AFrameGoneBeforeTheReplyGetsNothingAndNoOneElseDoes) {
  struct Case {
    const char* name;
    std::function<void()> leave;
  } cases[] = {
      {"the frame navigated or was removed", [&] { f.page->simulateFrameGone(frame.frameId); }},
      {"the page itself moved on", [&] { f.page->simulateLoad("https://shop.example/next.html"); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    frame = f.page->simulateFrame("https://shop.example/frame.html");
    before = f.page->evaluations().size();
    f.log.clear();
    f.page->postMessage("local_tarvex_obj", kAsk, frame);
    c.leave();
    f.tc.loop().runUntilIdle();
    EXPECT_TRUE(evaluations().empty());
    EXPECT_EQ(f.log.count("dropped"), 1);
  }
}

// Without the frame of a message (a command run directly, or a frame the
// engine did not name), the reply keeps the page's route through iframeOJB.
TEST_F(FrameReplyTest, WithoutAKnownFrameTheReplyTakesThePagesRoute) {
  const std::string pageRoute =
      "if(self.iframeOJB!=null){self.iframeOJB.showId('" + UUID::getUUID() + "')}else{" + reply() + "}";
  web::FrameInfo unnamed = frame;
  unnamed.frameId.clear();
  f.post("local_tarvex_obj", kAsk, unnamed);
  f.wrapper->dispatcher().dispatchCommand(kAsk);
  f.tc.loop().runUntilIdle();
  auto got = evaluations();
  ASSERT_EQ(got.size(), 2u);
  for (const auto& e : got) {
    EXPECT_EQ(e.script, pageRoute);
    EXPECT_EQ(e.frameId, "");
  }
}

// A frame names a document of the web view it posted from; when the wrapper
// shows another web view by reply time, that one gets the page's route.
TEST_F(FrameReplyTest, AFrameOfAnotherWebViewIsNotAimedAt) {
  const BridgeCommand* command = findBridgeCommand("getDeviceIdentifier");
  ASSERT_TRUE(command);
  auto other = std::make_shared<web::HeadlessWebView>(
      web::Configuration{}, f.tc.loop(), std::make_shared<web::HeadlessProcessPool>(f.tc.loop()));
  CommandCall call{f.wrapper, kAsk, command, CommandSource{other, frame}};
  call.reply("x");
  f.tc.loop().runUntilIdle();
  auto got = evaluations();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].script, "if(self.iframeOJB!=null){self.iframeOJB.showId('x')}else{showId('x')}");
  EXPECT_EQ(got[0].frameId, "");
}

// A family that answers later keeps the call itself: once the wrapper is
// gone its reply reaches nothing, even though the web view it posted from
// may still live.
TEST_F(FrameReplyTest, AKeptCallWhoseWrapperIsGoneRepliesNothing) {
  CommandCall kept{f.wrapper, kAsk, findBridgeCommand("getDeviceIdentifier"), CommandSource{f.page, frame}};
  std::weak_ptr<HVKWebView> watch = f.wrapper;
  f.wrapper->removeFromSuperview();
  f.wrapper.reset();
  ASSERT_TRUE(watch.expired()) << "nothing but its superview holds the wrapper";
  kept.reply("late");
  f.tc.loop().runUntilIdle();
  EXPECT_TRUE(evaluations().empty());
  const auto logged = f.log.lines();
  EXPECT_NE(std::find(logged.begin(), logged.end(),
                      "bridge: reply to getDeviceIdentifier dropped, its web view is gone"),
            logged.end());
}

}  // namespace
}  // namespace qvb::test
