// The whole app in the real engine, run as qvb-app: the launch shows the
// customer's page, the page calls the bridge and the app answers the window
// that asked, a switched-off feature shows its alert, and a frame of another
// origin cannot drive the bridge. The test pages report what they saw (see
// AppEngineFixture.h).

#include <map>
#include <regex>

#include "e2e/AppEngineFixture.h"

namespace qvb::test {
namespace {

// A frame that calls the bridge when its parent posts it "ask" (the bridge's
// page function) or "post" (straight to the handler), and tells the parent
// what became of the call and, when it comes, of the answer.
constexpr const char* kAskingFrame =
    "<script>var got = []; function cb(v) { got.push(v); parent.postMessage('answered', '*'); }"
    "window.addEventListener('message', function (e) {"
    "  var body = {methodName: 'getDeviceIdentifier', callbackMethod: 'cb'};"
    "  try {"
    "    if (e.data === 'ask') QVBJSBridge(body);"
    "    if (e.data === 'post') window.webkit.messageHandlers.local_tarvex_obj.postMessage(body);"
    "    parent.postMessage(e.data + ' sent', '*');"
    "  } catch (error) { parent.postMessage(e.data + ' threw ' + error.name, '*'); }"
    "});</script><p>frame</p>";

TEST_F(AppEngineTest, TheDemoSiteShowsTheDeviceIdentifierInTheTopWindowAndItsFrame) {
  PageServer site;
  site.server().set_mount_point("/", (sourceDir() / "examples" / "demo" / "site").string());
  site.start();
  const std::string mainUrl = site.url("/index.html");
  // Both windows ask as they load; the load ends after both.
  AppRun run = launch(mainUrl,
                      "wait-for web evaluate reply('\n"
                      "wait-for web evaluate frameReply('\n"
                      "wait-for web loaded " +
                          mainUrl + "\nend\n");
  if (HasFatalFailure()) return;
  const std::string id = storedDeviceIdentifier();
  ASSERT_EQ(id.size(), 36u);

  // Each answer went to the window that asked: the top window's callback in
  // one frame, the frame's in another.
  const std::regex answer(R"(^web evaluate (reply|frameReply)\('([0-9A-F-]{36})'\) \(frame ([^)]+)\)$)");
  std::map<std::string, std::pair<std::string, std::string>> answers;
  for (const auto& line : run.with("web evaluate ")) {
    std::smatch m;
    if (std::regex_match(line, m, answer)) answers[m[1]] = {m[2], m[3]};
  }
  ASSERT_EQ(answers.size(), 2u) << run.both();
  EXPECT_EQ(answers["reply"].first, id);
  EXPECT_EQ(answers["frameReply"].first, id);
  EXPECT_NE(answers["reply"].second, answers["frameReply"].second);
  // The two calls, and the top page's title and tab bar colour.
  EXPECT_EQ(run.with("web message local_tarvex_obj from " + site.origin()).size(), 4u) << run.out;
}

TEST_F(AppEngineTest, EachCallIsAnsweredInTheWindowThatMadeIt) {
  PageServer site;
  // Top, then frame, then top again, each after the previous answer; the top
  // window notes what each window got after every answer.
  site.page("/top.html",
            std::string(kReport) +
                "<iframe src='/frame.html'></iframe><script>var got = []; var frameSays = []; var steps = [];"
                "function frame() { return document.querySelector('iframe').contentWindow; }"
                "function note() { steps.push({top: got.slice(), frame: frame().got.slice(),"
                "  frameSays: frameSays.slice()}); }"
                "function ask() { QVBJSBridge({methodName: 'getDeviceIdentifier', callbackMethod: 'cb'}); }"
                "function cb(v) { got.push(v); note();"
                "  if (got.length === 1) frame().postMessage('ask', '*'); else report(steps); }"
                "window.addEventListener('message', function (e) {"
                "  frameSays.push(String(e.data)); if (e.data === 'answered') { note(); ask(); } });"
                "window.addEventListener('load', ask);</script>");
  site.page("/frame.html", kAskingFrame);
  site.start();
  AppRun run = launch(site.url("/top.html"), waitForReport(site.origin()) + "end\n");
  if (HasFatalFailure()) return;
  const std::string id = storedDeviceIdentifier();

  const fnd::Value none = fnd::Value::array(), one = fnd::Value::array({id}),
                   two = fnd::Value::array({id, id});
  const fnd::Value frameSaid = fnd::Value::array({"ask sent", "answered"});
  EXPECT_EQ(reportOf(run, site.origin()), fnd::Value::array({
                                              {{"top", one}, {"frame", none}, {"frameSays", none}},
                                              {{"top", one}, {"frame", one}, {"frameSays", frameSaid}},
                                              {{"top", two}, {"frame", one}, {"frameSays", frameSaid}},
                                          }))
      << run.out;
  EXPECT_TRUE(logLines(run.err, "bridge: ignored").empty()) << run.err;
}

TEST_F(AppEngineTest, ASwitchedOffCommandShowsItsAlertAndAnswersNothing) {
  PageServer site;
  site.page("/top.html",
            "<script>var got = []; function cb(v) { got.push(v); }"
            "QVBJSBridge({methodName: 'getDeviceIdentifier', callbackMethod: 'cb'})</script>");
  site.start();
  AppRun run = launch(site.url("/top.html"),
                      "wait-for alert \"提示\"\n"
                      "tap 确定\n"
                      "wait-for dismiss UIAlertController\n"
                      "end\n",
                      {{"JSControlDeviceID", false}});
  if (HasFatalFailure()) return;

  long shown = run.first("alert \"提示\" \"没有开启获取设备标识符功能\" [确定]");
  EXPECT_GE(shown, 0) << run.out;
  // The button only closes it.
  long tapped = run.first("alert tap [确定]");
  EXPECT_GT(tapped, shown) << run.out;
  EXPECT_GT(run.first([](const std::string& l) { return l.rfind("dismiss UIAlertController", 0) == 0; }),
            tapped)
      << run.out;
  // A reply reaches a page only as a script the app evaluates in it.
  EXPECT_TRUE(run.with("cb(").empty()) << run.out;
  EXPECT_TRUE(logLines(run.err, "bridge: ignored").empty()) << run.err;
}

TEST_F(AppEngineTest, AFrameOfAnotherOriginCannotDriveTheBridge) {
  PageServer site, other;
  other.page("/frame.html", kAskingFrame);
  other.start();
  // The top window has the frame ask through the page function, then post
  // straight to the handler, then asks itself and reports what it got.
  site.page("/top.html",
            std::string(kReport) + "<iframe src='" + other.url("/frame.html") +
                "'></iframe><script>var got = []; var frameSays = [];"
                "function frame() { return document.querySelector('iframe').contentWindow; }"
                "function cb(v) { got.push(v); report({got: got, frameSays: frameSays}); }"
                "window.addEventListener('message', function (e) { frameSays.push(String(e.data));"
                "  if (String(e.data).indexOf('ask ') === 0) frame().postMessage('post', '*');"
                "  if (e.data === 'post sent')"
                "    QVBJSBridge({methodName: 'getDeviceIdentifier', callbackMethod: 'cb'}); });"
                "window.addEventListener('load', function () { frame().postMessage('ask', '*'); });"
                "</script>");
  site.start();
  ASSERT_NE(site.origin(), other.origin());
  AppRun run = launch(site.url("/top.html"), "wait-for web message local_tarvex_obj from " + other.origin() +
                                                 "\n" + waitForReport(site.origin()) + "end\n");
  if (HasFatalFailure()) return;

  // The page function sets a property on its parent, which the engine
  // refuses across origins: that call never leaves the frame. Posting
  // straight to the handler reaches the app, which drops it with one line;
  // the top page still drives the bridge, and got one answer, its own.
  EXPECT_EQ(reportOf(run, site.origin()),
            fnd::Value({{"got", fnd::Value::array({storedDeviceIdentifier()})},
                        {"frameSays", fnd::Value::array({"ask threw SecurityError", "post sent"})}}))
      << run.both();
  EXPECT_EQ(
      logLines(run.err, "bridge: ignored"),
      logLines(run.err, "bridge: ignored a \"local_tarvex_obj\" message from a frame of " + other.origin()));
  EXPECT_EQ(logLines(run.err, "bridge: ignored").size(), 1u) << run.err;
  EXPECT_EQ(run.with("cb(").size(), 1u) << run.out;
  EXPECT_TRUE(run.with("alert ").empty()) << run.out;
}

TEST_F(AppEngineTest, ThePageSeesTheAppsUserAgent) {
  PageServer site;
  site.page("/top.html", std::string(kReport) + "<script>report(navigator.userAgent)</script>");
  site.start();
  AppRun run = launch(site.url("/top.html"), waitForReport(site.origin()) + "end\n");
  if (HasFatalFailure()) return;
  fnd::Value reported = reportOf(run, site.origin());
  ASSERT_TRUE(reported.is_string()) << reported;
  const std::string agent = reported.get<std::string>();
  // Added once, after the engine's own agent.
  EXPECT_EQ(agent.find("qvb/1.0"), agent.size() - 7) << agent;
  EXPECT_NE(agent.find(" qvb/1.0"), std::string::npos) << agent;
  EXPECT_NE(agent.find("AppleWebKit/"), std::string::npos) << agent;
}

}  // namespace
}  // namespace qvb::test
