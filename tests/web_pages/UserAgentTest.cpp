/*
 * Checks how a web view wrapper composes the custom user agent of the web view under it: the
 * engine's own agent, a token picked by `userAgentType`, then the ` qvb/1.0` suffix. Each test
 * builds a fixture and usually a wrapper from one of the wrapper's makers, then reads the agent
 * back from the headless view. Some tests drain the fixture's virtual run loop first so that
 * queued work is done; others read at once, because the agent must be there before a load can
 * start.
 */
#include <gtest/gtest.h>

#include <string>

#include "web_pages/WebPagesFixture.h"

namespace qvb::test {
namespace {

using web::HeadlessWebView;

// The search resumes one character past the last hit, so overlapping matches count too: "aa" is
// found twice in "aaa".
int occurrences(const std::string& text, const std::string& fragment) {
  int n = 0;
  for (auto at = text.find(fragment); at != std::string::npos; at = text.find(fragment, at + 1)) ++n;
  return n;
}

TEST(UserAgent, TokenOfUserAgentTypeThenSuffix) {
  const std::string engine = HeadlessWebView::kEngineUserAgent;
  struct Case {
    fnd::Value config;
    std::string expected;
  };
  // A type with no token, such as 9, gives the same agent as no type at all. The type may be text
  // or a number, as the row for 5 shows.
  const Case cases[] = {
      {fnd::Value::object(), engine + " qvb/1.0"},
      {{{"userAgentType", "9"}}, engine + " qvb/1.0"},
      {{{"userAgentType", "0"}}, engine + " CriOS/47.0.2526.70 Safari/601.1.46 qvb/1.0"},
      {{{"userAgentType", "1"}}, engine + " MicroMessenger/5.0.1 qvb/1.0"},
      {{{"userAgentType", "2"}, {"CustomUA", "Shop/3.1 (X)"}}, engine + " Shop/3.1 (X) qvb/1.0"},
      {{{"userAgentType", "3"}}, engine + " CK 2.0 Html5Plus qvb/1.0"},
      {{{"userAgentType", "4"}}, engine + " AliApp taobao qvb/1.0"},
      {{{"userAgentType", 5}}, engine + " appbyme qianfan magapp mocuzapp qvb/1.0"},
      // No custom text: no token, and no stray blank.
      {{{"userAgentType", "2"}}, engine + " qvb/1.0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.config.dump());
    WebPagesFixture f(c.config);
    auto wrapper = HVKWebView::initWithCoder(ui::Rect(0, 0, 375, 600));
    auto view = f.headless(wrapper->myWebView());
    // Set at construction, before the first page can load; no page asked.
    EXPECT_TRUE(view->evaluatedScripts().empty());
    EXPECT_EQ(view->customUserAgent(), c.expected);
  }
}

TEST(UserAgent, SuffixIsNotAddedTwice) {
  WebPagesFixture f;
  EXPECT_EQ(HVKWebView::userAgentFrom("Engine/1 qvb/1.0"), "Engine/1 qvb/1.0");
  auto wrapper = HVKWebView::initWithCoder();
  auto view = f.headless(wrapper->myWebView());
  f.loop().runUntilIdle();
  // Runs again on a view that already carries the suffix, with the loop drained on both sides so
  // the repeat sees the finished first agent.
  wrapper->creatUserAgent();
  f.loop().runUntilIdle();
  EXPECT_EQ(occurrences(view->customUserAgent(), "qvb/1.0"), 1);
}

TEST(UserAgent, EachPushedWindowGetsItsOwnAgentOnce) {
  WebPagesFixture f(fnd::Value{{"userAgentType", "1"}});
  auto wrapper = HVKWebView::initWithCoder(ui::Rect(0, 0, 375, 600));
  auto base = f.headless(wrapper->myWebView());
  // Pushed before the engine answered the base window's question: each
  // window still gets the agent read from itself.
  wrapper->openNewWindowWithUrl("https://shop.example/item");
  auto pushed = f.headless(wrapper->myWebView());
  ASSERT_NE(base, pushed);
  f.loop().runUntilIdle();
  const std::string expected =
      std::string(HeadlessWebView::kEngineUserAgent) + " MicroMessenger/5.0.1 qvb/1.0";
  // The wrapper now answers with the pushed view, yet the view it left behind must still get its
  // agent.
  EXPECT_EQ(base->customUserAgent(), expected);
  EXPECT_EQ(pushed->customUserAgent(), expected);
}

TEST(UserAgent, TheAgentIsInPlaceBeforeAnyPageLoads) {
  WebPagesFixture f;
  auto wrapper = HVKWebView::create();
  auto view = f.headless(wrapper->myWebView());
  wrapper->creatUserAgent();
  // Nothing run yet: a load started now already carries it.
  EXPECT_EQ(view->customUserAgent(), std::string(HeadlessWebView::kEngineUserAgent) + " qvb/1.0");
}

}  // namespace
}  // namespace qvb::test
