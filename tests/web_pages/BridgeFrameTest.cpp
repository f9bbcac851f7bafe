#include <gtest/gtest.h>

#include <string>

#include "web_pages/WebPagesFixture.h"

namespace qvb::test {
namespace {

using web::FrameInfo;
using web::SecurityOrigin;

// "share" with "is_share" off answers with its alert: proof that the
// message reached the dispatcher.
const fnd::Value kShare = {{"methodName", "share"}, {"callbackMethod", "cb"}};
const char* kShareAlert = "没有开启分享功能";

FrameInfo frame(bool main, const std::string& url) { return {main, SecurityOrigin::ofUrl(url), url}; }

class BridgeFrames : public ::testing::Test {
 protected:
  void SetUp() override {
    wrapper_ = HVKWebView::initWithCoder(ui::Rect(0, 0, 375, 600));
    view_ = f_.headless(wrapper_->myWebView());
    ASSERT_EQ(view_->simulateLoad("https://shop.example/index.html"),
              web::HeadlessWebView::LoadOutcome::Finished);
    f_.loop().runUntilIdle();
  }

  WebPagesFixture f_;
  std::shared_ptr<HVKWebView> wrapper_;
  std::shared_ptr<web::HeadlessWebView> view_;
};

TEST_F(BridgeFrames, MainAndSameOriginFramesReachTheDispatcher) {
  struct Case {
    const char* handler;
    FrameInfo frame;
  };
  const Case cases[] = {
      {"local_tarvex_obj", frame(true, "https://shop.example/index.html")},
      {"local_uni_obj", frame(true, "https://shop.example/index.html")},
      {"local_tarvex_obj", frame(false, "https://shop.example/frame.html")},
      {"local_uni_obj", frame(false, "https://shop.example:443/other/frame.html")},
  };
  int alerts = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.handler) + " " + c.frame.url);
    ASSERT_TRUE(view_->postMessage(c.handler, kShare, c.frame));
    // The trace count runs on across the cases: after the third it must be 3, so a lost message
    // and a doubled one both fail here.
    EXPECT_EQ(f_.traceEventsWith(kShareAlert), ++alerts);
  }
  EXPECT_EQ(f_.logLinesWith("ignored"), 0);
}

TEST_F(BridgeFrames, OtherFramesAreIgnoredWithOneLogLine) {
  const FrameInfo cases[] = {
      frame(false, "https://evil.example/frame.html"),
      frame(false, "http://shop.example/frame.html"),        // another scheme
      frame(false, "https://shop.example:8443/frame.html"),  // another port
      frame(false, "https://sub.shop.example/frame.html"),
      {false, SecurityOrigin::parse("null"), "data:text/html,x"},  // sandboxed or data: frame
  };
  int lines = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    for (const char* handler : {"local_tarvex_obj", "local_uni_obj", "VideoIsPlaying"}) {
      // postMessage is true for refused frames too, so its result says nothing about the refusal.
      // Five frames times three handlers must end at 15 log lines.
      ASSERT_TRUE(view_->postMessage(handler, kShare, c));
      EXPECT_EQ(f_.logLinesWith("ignored"), ++lines);
    }
  }
  EXPECT_EQ(f_.traceEventsWith(kShareAlert), 0);
}

TEST_F(BridgeFrames, BeforeAnyPageOnlyTheMainFrameCounts) {
  // Nothing is loaded, so there is no page origin to match. Both messages carry the same "null"
  // origin, which leaves the main flag to decide.
  auto fresh = HVKWebView::initWithCoder();
  auto view = f_.headless(fresh->myWebView());
  ASSERT_TRUE(
      view->postMessage("local_tarvex_obj", kShare, {false, SecurityOrigin::parse("null"), "about:blank"}));
  EXPECT_EQ(f_.traceEventsWith(kShareAlert), 0);
  ASSERT_TRUE(
      view->postMessage("local_tarvex_obj", kShare, {true, SecurityOrigin::parse("null"), "about:blank"}));
  EXPECT_EQ(f_.traceEventsWith(kShareAlert), 1);
}

TEST_F(BridgeFrames, NonDictionaryBodiesAndNewWindowMessagesDoNothing) {
  // A bare string and an array around the dictionary both lack the shape the dispatcher reads.
  // They are dropped without the log line a refused frame gets.
  ASSERT_TRUE(view_->postMessage("local_tarvex_obj", "share"));
  ASSERT_TRUE(view_->postMessage("local_tarvex_obj", fnd::Value::array({kShare})));
  ASSERT_TRUE(view_->postMessage("ATagNewWindows", kShare));
  EXPECT_EQ(f_.traceEventsWith(kShareAlert), 0);
  EXPECT_EQ(f_.logLinesWith("ignored"), 0);
}

}  // namespace
}  // namespace qvb::test
