// Script messages on the real engine: each arrives with the facts of the
// frame that posted it, and nothing a page does changes those facts.

#include "e2e/EngineFixture.h"

namespace qvb::test {
namespace {

using web::ScriptMessage;

// Loads pages from local test sites, lets their scripts post to native handlers and checks what
// the native side receives. Most tests get their view from bridgeView(), whose "bridge" handler
// appends to messages, and run the loop until the expected posts are there, since a post may
// arrive after the script that sent it. Where several frames post, the bodies carry a "from" key
// by which from() finds them, so the order of arrival between frames does not matter. The last
// test registers its own handler to see when a registration takes effect.
class ScriptMessageFrameTest : public EngineTest {
 protected:
  // The handler is registered before the view is made, so the first document already has it. It
  // captures this, so the view must not deliver messages once the fixture is gone.
  std::shared_ptr<web::WebView> bridgeView() {
    web::Configuration config;
    config.userContentController->addScriptMessageHandler(
        [this](const ScriptMessage& m) { messages.push_back(m); }, "bridge");
    return makeWebView(config);
  }
  // Gives the first match, or null if none has arrived. Bodies such as 42 or null are passed over
  // before value(), which needs an object. The pointer leads into the vector, and a later message
  // can move its elements, so use it before the loop runs again.
  const ScriptMessage* from(const std::string& sender) const {
    for (auto& m : messages)
      if (m.body.is_object() && m.body.value("from", "") == sender) return &m;
    return nullptr;
  }
  std::vector<ScriptMessage> messages;
};

// The handler is looked up when post() is called, not when it is defined, so a page may include
// this even if no "bridge" handler exists.
constexpr const char* kPost =
    "<script>function post(b){window.webkit.messageHandlers.bridge.postMessage(b)}</script>";

TEST_F(ScriptMessageFrameTest, EachFrameReportsItsOwnFrameFacts) {
  Site top, other;
  top.page("/", std::string(kPost) + "<iframe src='/same'></iframe><iframe src='" + other.url("/cross") +
                    "'></iframe><script>post({from:'top'})</script>");
  top.page("/same", std::string(kPost) + "<script>post({from:'same'})</script>");
  other.page("/cross", std::string(kPost) + "<script>post({from:'cross'})</script>");
  auto view = bridgeView();
  ASSERT_TRUE(load(*view, top.url("/")));
  // Three documents load independently, so wait for all three senders rather than for a fixed
  // order. This also makes the pointers in the loop below non-null.
  ASSERT_TRUE(waitFor([&] { return from("top") && from("same") && from("cross"); }));

  // "top" and "same" share an origin and differ in isMainFrame and url; "same" and "cross" are
  // both child frames and differ in origin. A mix-up of any two frames therefore fails at least
  // one check.
  struct Case {
    const char* sender;
    bool isMainFrame;
    std::string origin;
    std::string url;
  } cases[] = {
      {"top", true, top.origin(), top.url("/")},
      {"same", false, top.origin(), top.url("/same")},
      {"cross", false, other.origin(), other.url("/cross")},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.sender);
    const ScriptMessage* m = from(c.sender);
    EXPECT_EQ(m->name, "bridge");
    EXPECT_EQ(m->frameInfo.isMainFrame, c.isMainFrame);
    EXPECT_EQ(m->frameInfo.securityOrigin.toString(), c.origin);
    EXPECT_EQ(m->frameInfo.url, c.url);
    EXPECT_EQ(m->webView, view.get());
  }
  // Three posts, three messages: none was delivered twice or to a second frame's account.
  EXPECT_EQ(messages.size(), 3u);
}

// A cross-origin frame tries every way we know to be taken for the top page.
TEST_F(ScriptMessageFrameTest, ACrossOriginFrameCannotPassForTheTopPage) {
  Site top, evil;
  // The top page itself posts nothing, so whatever arrives was sent by the other site's frames.
  // The loop at the end relies on this.
  top.page("/", "<iframe src='" + evil.url("/evil") + "'></iframe>");
  top.page("/plain", "<p>plain</p>");
  evil.page("/inner", "<p>inner</p>");
  evil.page("/evil", std::string(kPost) + R"(<body><script>
    // 1. Lie about its own origin and address in its own world.
    Object.defineProperty(window, 'origin', {get() { return ')" +
                         top.origin() + R"('; }});
    history.replaceState(null, '', '/evil#)" +
                         top.origin() + R"(');
    post({from: 'liar'});
    // 2. Reach for the top page's handler.
    try { parent.webkit.messageHandlers.bridge.postMessage({from: 'parent-reach'}); }
    catch (e) { post({from: 'blocked', error: e.name}); }
    // 3. Keep a handler of a frame of its own, send that frame to the top
    //    page's site, then use the kept handler.
    var inner = document.createElement('iframe');
    var kept = null, keptHolder = null;
    inner.onload = function () {
      if (!kept) {
        keptHolder = inner.contentWindow.webkit.messageHandlers.bridge;
        kept = keptHolder.postMessage;
        inner.src = ')" + top.url("/plain") +
                         R"(';
      } else {
        try { kept.call(keptHolder, {from: 'stale'}); } catch (e) {}
        post({from: 'done'});
      }
    };
    inner.src = '/inner';
    document.body.appendChild(inner);
  </script>)");
  auto view = bridgeView();
  ASSERT_TRUE(load(*view, top.url("/")));
  // "done" is posted after the kept handler has been tried, on the inner frame's second load, so
  // by then all the attempts have been made.
  ASSERT_TRUE(waitFor([&] { return from("done") != nullptr; }));
  // Give a stale message time to arrive, were it sent.
  loop_->run(0.3);

  // Checked with ASSERT because the next lines dereference the result.
  ASSERT_TRUE(from("liar"));
  EXPECT_FALSE(from("liar")->frameInfo.isMainFrame);
  EXPECT_EQ(from("liar")->frameInfo.securityOrigin.toString(), evil.origin());
  // The fragment set by replaceState is really part of the frame's address, so it is reported,
  // while host and path remain those of the frame's own site.
  EXPECT_EQ(from("liar")->frameInfo.url, evil.url("/evil#") + top.origin());
  ASSERT_TRUE(from("blocked"));
  // Reaching into a parent of another origin throws in the page, and the catch block reports the
  // error's name through the frame's own handler.
  EXPECT_EQ(from("blocked")->body["error"], "SecurityError");
  EXPECT_FALSE(from("parent-reach"));
  // The page swallows an exception from the kept handler, so both a throw and a silent drop pass
  // here; only a delivered message fails.
  EXPECT_FALSE(from("stale"));
  for (auto& m : messages) {
    SCOPED_TRACE(m.body.dump());
    EXPECT_FALSE(m.frameInfo.isMainFrame);
    EXPECT_NE(m.frameInfo.securityOrigin, web::SecurityOrigin::parse(top.origin()));
  }
}

TEST_F(ScriptMessageFrameTest, BodiesArriveUnchanged) {
  Site site;
  site.page("/", std::string(kPost) + "<p>x</p>");
  auto view = bridgeView();
  ASSERT_TRUE(load(*view, site.url("/")));
  // Characters that break naive quoting: both quotes, backslashes, CR and LF, the two Unicode line
  // separators, a closing script tag and a character of four UTF-8 bytes.
  const std::string hostile =
      "it's \"quoted\" \\ back\\slash\nline\r\n\u2028sep\u2029para\t</script> \xF0\x9F\x98\x80";
  fnd::Value expected = {
      {"text", hostile}, {"n", 1.5}, {"list", {1, true, nullptr, "x"}}, {"nested", {{"a", {}}}}};
  // Assigned explicitly, so "a" is an empty object whatever the empty braces above built.
  expected["nested"]["a"] = fnd::Value::object();
  // The body is built in the page from JSON, so the page holds exactly it.
  ASSERT_TRUE(evaluate(*view, "post(" + fnd::toJson(expected) + "); 0").ok());
  // The trailing 0 gives the script a plain result of its own, whatever post() returns.
  ASSERT_TRUE(evaluate(*view, "post('plain text'); post(42); post(); 0").ok());
  ASSERT_TRUE(waitFor([&] { return messages.size() == 4; }));
  EXPECT_EQ(messages[0].body, expected);
  EXPECT_EQ(messages[1].body, "plain text");
  EXPECT_EQ(messages[2].body, 42);
  // post() without an argument sends undefined, which arrives as null and not as a missing
  // message.
  EXPECT_TRUE(messages[3].body.is_null());
  // And the page agrees on what it sent.
  EXPECT_EQ(evaluate(*view, "JSON.parse(" + fnd::toJson(fnd::toJson(expected)) + ").text").value, hostile);
}

TEST_F(ScriptMessageFrameTest, OnlyRegisteredHandlersExistInThePage) {
  Site site;
  site.page("/", "<p>x</p>");
  auto view = bridgeView();
  ASSERT_TRUE(load(*view, site.url("/")));
  EXPECT_EQ(evaluate(*view, "typeof window.webkit.messageHandlers.bridge.postMessage").value, "function");
  EXPECT_EQ(evaluate(*view, "typeof window.webkit.messageHandlers.other").value, "undefined");
  // A message the page cannot turn into JSON throws in the page.
  EXPECT_EQ(
      evaluate(*view,
               "var o = {}; o.self = o; var r; try { window.webkit.messageHandlers.bridge.postMessage(o); "
               "r = 'sent' } catch (e) { r = 'thrown' } r")
          .value,
      "thrown");
  // Time for a message to arrive, had the object that contains itself been sent after all.
  loop_->run(0.1);
  EXPECT_TRUE(messages.empty());
}

TEST_F(ScriptMessageFrameTest, AHandlerAddedLaterReachesTheNextDocument) {
  Site site;
  site.page("/", std::string(kPost) + "<p>x</p>");
  web::Configuration config;
  auto view = makeWebView(config);
  ASSERT_TRUE(load(*view, site.url("/")));
  // With no handler registered, the page has no window.webkit at all, not just an empty
  // messageHandlers.
  EXPECT_EQ(evaluate(*view, "typeof window.webkit").value, "undefined");
  // The view was made from this configuration and uses the same controller, so a registration made
  // now still reaches it.
  config.userContentController->addScriptMessageHandler(
      [this](const ScriptMessage& m) { messages.push_back(m); }, "late");
  // The same address is loaded again because the handler appears in a new document.
  ASSERT_TRUE(load(*view, site.url("/")));
  ASSERT_TRUE(evaluate(*view, "window.webkit.messageHandlers.late.postMessage('hi'); 0").ok());
  ASSERT_TRUE(waitFor([&] { return messages.size() == 1; }));
  EXPECT_EQ(messages[0].body, "hi");
}

}  // namespace
}  // namespace qvb::test
