// The reply path: the script that calls a page's callback, when it runs,
// and that no parameter text can end the string literal it is placed in.

#include <gtest/gtest.h>

#include <thread>

#include "bridge/JSSDKManager.h"
#include "bridge/JsLiteral.h"
#include "bridge/ReplyEncoding.h"
#include "support/LogCapture.h"
#include "support/TestContext.h"
#include "web/HeadlessWebView.h"

namespace qvb::test {
namespace {

class ReplyPathTest : public ::testing::Test {
 protected:
  ReplyPathTest() {
    auto made = tc.ctx().webViewFactory().makeWebView({});
    view = std::static_pointer_cast<web::HeadlessWebView>(made);
  }
  const std::vector<std::string>& scripts() const { return view->evaluatedScripts(); }

  TestContext tc;
  std::shared_ptr<web::HeadlessWebView> view;
};

TEST_F(ReplyPathTest, NameFormCallsTheFrameThatAskedElseTheTopWindow) {
  JSSDKManager::callBackWebView(view, "cb", "abc");
  tc.loop().runUntilIdle();
  ASSERT_EQ(scripts().size(), 1u);
  EXPECT_EQ(scripts()[0], "if(self.iframeOJB!=null){self.iframeOJB.cb('abc')}else{cb('abc')}");
}

// With a target frame the reply runs in that frame's document: the name form
// as a plain call (the frame's own function), the function form unchanged.
TEST_F(ReplyPathTest, AReplyAimedAtAFrameRunsInItsDocument) {
  view->simulateLoad("https://shop.example/");
  web::FrameInfo frame = view->simulateFrame("https://shop.example/frame.html");
  web::FrameInfo top = view->mainFrameInfo();
  JSSDKManager::callBackWebView(view, "cb", "it's", frame);
  JSSDKManager::callBackWebView(view, "cb", "abc", top);
  JSSDKManager::callBackWebView(view, "function(v){}", "abc", frame);
  tc.loop().runUntilIdle();
  const auto& got = view->evaluations();
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0].script, "cb('it\\'s')");
  EXPECT_EQ(got[0].frameId, frame.frameId);
  EXPECT_EQ(got[1].script, "cb('abc')");
  EXPECT_EQ(got[1].frameId, top.frameId);
  EXPECT_EQ(got[2].script, R"js(var d = eval("(false || function a(v){})");d('abc');)js");
  EXPECT_EQ(got[2].frameId, frame.frameId);
}

TEST_F(ReplyPathTest, FunctionSourceIsRewrittenAndCalledWithAStringLiteral) {
  LogCapture logged(LogCapture::Log);
  JSSDKManager::callBackWebView(view, R"(function(v){document.title = "got " + v})", "x'y");
  tc.loop().runUntilIdle();
  ASSERT_EQ(scripts().size(), 1u);
  EXPECT_EQ(scripts()[0],
            R"js(var d = eval("(false || function a(v){document.title = \"got \" + v})");d('x\'y');)js");
  // Each completion of the function form logs, also without an error.
  ASSERT_FALSE(logged.empty());
  const std::string last = logged.lines().back();
  EXPECT_NE(last.find("evaluateJavaScript error :(null)"), std::string::npos) << last;
}

TEST_F(ReplyPathTest, NamesThatOnlyLookLikeFunctionsUseTheNameForm) {
  struct Case {
    std::string name;
    bool functionForm;
  } cases[] = {
      {"function(v){}", true},
      {"functionName", false},    // no "{"
      {" function(v){}", false},  // does not begin with "function"
      {"myfunction(v){}", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string script = JSSDKManager::replyScript(c.name, "p");
    EXPECT_EQ(script.rfind("var d = eval(", 0) == 0, c.functionForm) << script;
  }
}

TEST_F(ReplyPathTest, AMissingParameterIsTheTextNull) {
  JSSDKManager::callBackWebView(view, "cb", std::nullopt);
  tc.loop().runUntilIdle();
  ASSERT_EQ(scripts().size(), 1u);
  EXPECT_EQ(scripts()[0], "if(self.iframeOJB!=null){self.iframeOJB.cb('(null)')}else{cb('(null)')}");
}

TEST_F(ReplyPathTest, AnEmptyNameCallsNothing) {
  JSSDKManager::callBackWebView(view, "", "abc");
  tc.loop().runUntilIdle();
  EXPECT_TRUE(scripts().empty());
}

TEST_F(ReplyPathTest, RepliesRunLaterOnTheMainQueueInTheOrderAsked) {
  JSSDKManager::callBackWebView(view, "first", "1");
  JSSDKManager::callBackWebView(view, "second", "2");
  // Asked on the main thread, still not evaluated before the caller returns.
  EXPECT_TRUE(scripts().empty());
  tc.loop().runUntilIdle();
  ASSERT_EQ(scripts().size(), 2u);
  EXPECT_NE(scripts()[0].find("first('1')"), std::string::npos);
  EXPECT_NE(scripts()[1].find("second('2')"), std::string::npos);
}

TEST_F(ReplyPathTest, AReplyAskedOnAnotherThreadIsEvaluatedOnTheMainThread) {
  bool evaluatedOnMain = false;
  view->setScriptResult(
      [&](const std::string&) {
        evaluatedOnMain = tc.loop().isMainThread();
        return true;
      },
      web::ScriptResult{});
  std::thread([&] { JSSDKManager::callBackWebView(view, "cb", "from afar"); }).join();
  EXPECT_TRUE(scripts().empty());
  ASSERT_TRUE(tc.loop().waitUntil([&] { return !scripts().empty(); }));
  EXPECT_TRUE(evaluatedOnMain);
  EXPECT_NE(scripts()[0].find("cb('from afar')"), std::string::npos);
}

// The queued reply holds its web view: one its owner let go of meanwhile
// (taken off screen) still gets it, and goes only once the reply has run.
TEST_F(ReplyPathTest, AWebViewLetGoBeforeTheReplyRunsStillGetsIt) {
  std::weak_ptr<web::HeadlessWebView> watch = view;
  JSSDKManager::callBackWebView(view, "cb", "late");
  auto* raw = view.get();
  view.reset();
  ASSERT_FALSE(watch.expired()) << "the queued reply holds the web view";
  std::vector<std::string> seen;
  raw->setScriptResult(
      [&seen](const std::string& script) {
        seen.push_back(script);
        return false;
      },
      {});
  tc.loop().runUntilIdle();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_NE(seen[0].find("cb('late')"), std::string::npos);
  EXPECT_TRUE(watch.expired()) << "nothing holds it once the reply has run";
}

// Reads back the parameter of a name-form reply the way an engine would
// parse it, and checks that nothing follows but the expected script.
std::optional<std::string> parameterOfNameForm(const std::string& script) {
  const std::string head = "if(self.iframeOJB!=null){self.iframeOJB.cb(";
  if (script.rfind(head, 0) != 0) return std::nullopt;
  std::size_t pos = head.size();
  auto first = readSingleQuoted(script, pos);
  if (!first) return std::nullopt;
  const std::string middle = ")}else{cb(";
  if (script.compare(pos, middle.size(), middle) != 0) return std::nullopt;
  pos += middle.size();
  auto second = readSingleQuoted(script, pos);
  if (!second || *second != *first || script.substr(pos) != ")}") return std::nullopt;
  return first;
}

TEST(ReplyEncodingTest, HostileTextsArriveUnchangedAndCannotEndTheLiteral) {
  const std::string texts[] = {
      "it's",
      "'); alert(1); ('",
      "\\",
      "\\'",
      "ends with a backslash\\",
      "line\nfeed",
      "carriage\rreturn\r\n",
      "\xE2\x80\xA8 line separator \xE2\x80\xA9 paragraph separator",
      std::string("nul\0byte", 8),
      "\x01\x07\x08\t\x0B\x0C\x1B\x1F\x7F",
      "\xC2\x80\xC2\x9F C1 controls",
      "\"double\" quotes and </script> and ${template}",
      "中文 ünïcödé 😀",
      "",
  };
  for (const auto& text : texts) {
    SCOPED_TRACE(testing::PrintToString(text));
    std::string script = JSSDKManager::replyScript("cb", text);
    EXPECT_EQ(parameterOfNameForm(script), text) << script;
    // Nothing unprintable reaches the script.
    for (unsigned char c : script) EXPECT_TRUE(c >= 0x20 && c != 0x7F) << script;
    EXPECT_EQ(script.find("\xE2\x80\xA8"), std::string::npos);
    EXPECT_EQ(script.find("\xE2\x80\xA9"), std::string::npos);
  }
}

TEST(ReplyEncodingTest, IllFormedUtf8BecomesReplacementCharacters) {
  const std::string replacement = "\xEF\xBF\xBD";
  struct Case {
    std::string in, out;
  } cases[] = {
      {"a\xFFz", "a" + replacement + "z"},
      {"\xC0\xAF", replacement + replacement},                    // overlong "/"
      {"\xED\xA0\x80", replacement + replacement + replacement},  // a surrogate
      {"cut \xE4\xB8", "cut " + replacement + replacement},
      {"\x80'", replacement + "'"},  // a stray continuation does not eat the quote
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.in));
    EXPECT_EQ(parameterOfNameForm(JSSDKManager::replyScript("cb", c.in)), c.out);
  }
}

TEST(ReplyEncodingTest, TheFunctionFormCarriesTheSameLiteral) {
  std::string text = "'); alert(1); ('\n\xE2\x80\xA8\\";
  std::string script = JSSDKManager::replyScript("function(v){}", text);
  const std::string head = R"js(var d = eval("(false || function a(v){})");d()js";
  ASSERT_EQ(script.rfind(head, 0), 0u) << script;
  std::size_t pos = head.size();
  EXPECT_EQ(readSingleQuoted(script, pos), text);
  EXPECT_EQ(script.substr(pos), ");");
}

}  // namespace
}  // namespace qvb::test
