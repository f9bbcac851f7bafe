// The --events lines of the app's life: transitions from the states that
// allow them, outside URLs and pushes (bringing a backgrounded app forward
// first), and refusals of what the state or the text does not allow.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/EventRunner.h"
#include "ui/Application.h"
#include "ui/UiFixture.h"

namespace qvb::app {
namespace {

// Runs scripts of event lines against an application and compares two records: what the delegate
// heard and what was traced. The delegate notes each callback in order, and for URLs, links and
// pushes also the application state at that moment, which shows whether delivery came before or
// after activation. The fixture installs it, feeds a script to an event runner and spins the loop
// until idle. Most tests launch the application first, because events are refused until then.
struct Recorder : ui::ApplicationDelegate {
  std::vector<std::string> heard;
  // Null until the fixture's constructor sets it. state() dereferences it unchecked, so it must be
  // set before a URL, link or push can arrive.
  ui::Application* app = nullptr;
  std::string state() const { return ui::applicationStateName(app->applicationState()); }
  void applicationWillResignActive() override { heard.push_back("resign"); }
  void applicationDidEnterBackground() override { heard.push_back("background"); }
  void applicationWillEnterForeground() override { heard.push_back("foreground"); }
  void applicationDidBecomeActive() override { heard.push_back("active"); }
  bool openURL(const std::string& url, const std::string&, const fnd::Value&) override {
    heard.push_back("url " + url + " while " + state());
    // The result ends up in the trace as "app opened-with ...: YES"; the false returned for user
    // activities shows there as NO.
    return true;
  }
  bool continueUserActivity(const ui::UserActivity& a) override {
    heard.push_back("link " + a.webpageURL + " while " + state());
    return false;
  }
  // This overload hears a push that the person opened, the one below a push that merely arrived;
  // the words "opened" and "push" keep them apart in the record.
  void didReceiveRemoteNotification(const fnd::Value& p) override {
    heard.push_back("opened " + p.dump() + " while " + state());
  }
  void didReceiveRemoteNotification(const fnd::Value& p,
                                    std::function<void(ui::BackgroundFetchResult)> done) override {
    heard.push_back("push " + p.dump() + " while " + state());
    // Completion is reported at once, before the callback returns.
    done(ui::BackgroundFetchResult::NewData);
  }
};

class LifeEventsTest : public ui::test::UiTest {
 protected:
  LifeEventsTest() {
    recorder->app = &ctx->application();
    ctx->application().setDelegate(recorder);
  }
  // The runner goes first, while the loop and context it was given still exist.
  ~LifeEventsTest() override { runner.reset(); }
  // Each call replaces the runner but keeps the application, so its state carries over from one
  // script to the next. A script that is still waiting when the loop falls idle fails the check.
  void run(std::string_view script) {
    runner = std::make_unique<EventRunner>(loop, *ctx, EventRunner::linesOf(script));
    runner->start();
    loop.runUntilIdle();
    EXPECT_TRUE(runner->finished());
  }
  std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
  std::unique_ptr<EventRunner> runner;
};

TEST_F(LifeEventsTest, NothingRunsBeforeTheLaunch) {
  run("background\nopen-url qvb://url=x\npush {}\n");
  EXPECT_TRUE(recorder->heard.empty());
  EXPECT_TRUE(traces.contains("event refused background: the app has not launched"));
  EXPECT_TRUE(traces.contains("event refused push {}: the app has not launched"));
}

// Walks the script through the states. The first foreground is refused, and resign-active and
// become-active each give one callback. The repeated become-active is refused; background from
// active gives resign, then background. Resign-active is refused there, foreground gives
// foreground and active, and after another resign-active the last background adds no second
// resign.
TEST_F(LifeEventsTest, TransitionsRunFromTheStatesThatAllowThem) {
  ctx->application().launch(fnd::Value::object());
  // The launch itself reports "active", so the record is emptied to leave only what the script
  // causes.
  recorder->heard.clear();
  run("foreground\nresign-active\nbecome-active\nbecome-active\nbackground\nresign-active\nforeground\n"
      "resign-active\nbackground\nbackground x\n");
  EXPECT_EQ(recorder->heard, (std::vector<std::string>{"resign", "active", "resign", "background",
                                                       "foreground", "active", "resign", "background"}));
  for (const char* refused :
       {"event refused foreground: the app is active", "event refused become-active: the app is active",
        "event refused resign-active: the app is background",
        "event refused background x: background takes nothing after it"})
    EXPECT_TRUE(traces.contains(refused)) << refused;
}

TEST_F(LifeEventsTest, OutsideUrlsAndOpenedPushesBringABackgroundedAppForwardFirst) {
  ctx->application().launch(fnd::Value::object());
  run("background\nopen-url qvb://url=https://a.example/\nbackground\nuniversal-link https://u.example/p\n"
      "background\npush {\"type\":\"2\"}\npush-open {\"type\":\"2\",\"url\":\"https://b.example/\"}\n"
      "push {\"type\":\"1\"}\n");
  // The first "active" comes from the launch, as this record is not cleared. A URL, link or opened
  // push is delivered between "foreground" and "active", hence "while inactive". A plain push
  // leaves the app where it is: the first is heard in the background, the last while active
  // because push-open had brought the app forward.
  EXPECT_EQ(
      recorder->heard,
      (std::vector<std::string>{
          "active", "resign", "background", "foreground", "url qvb://url=https://a.example/ while inactive",
          "active", "resign", "background", "foreground", "link https://u.example/p while inactive", "active",
          "resign", "background", R"(push {"type":"2"} while background)", "foreground",
          R"(opened {"type":"2","url":"https://b.example/"} while inactive)", "active",
          R"(push {"type":"1"} while active)"}));
  EXPECT_TRUE(traces.contains("app opened-with qvb://url=https://a.example/: YES"));
  EXPECT_TRUE(traces.contains("app user-activity https://u.example/p: NO"));
}

// Links carry tokens: the runner's echo and the app's own lines show the
// addresses without their queries, while the app gets them whole.
TEST_F(LifeEventsTest, TheTraceShowsOutsideAddressesWithoutTheirQueries) {
  ctx->application().launch(fnd::Value::object());
  recorder->heard.clear();
  // The app is already active, so no transitions are mixed in: entry 0 of the record is the URL, 1
  // the link, 2 the push and 3 the opened push.
  run("open-url qvb://url=https://a.example/p?token=t1\nuniversal-link https://u.example/p?token=t2\n"
      "push {\"type\":\"2\",\"aps\":{\"alert\":\"Sale: now\"},\"url\":\"https://b.example/q?token=t3#t3\"}\n"
      "push-open {\"url\":\"qvb://url=https://c.example/r?token=t4\"}\n");
  EXPECT_EQ(recorder->heard[0], "url qvb://url=https://a.example/p?token=t1 while active");
  // The keys come back in alphabetical order, aps before type, because the payload is parsed and
  // written out again; the script has type first.
  EXPECT_EQ(
      recorder->heard[2],
      R"(push {"aps":{"alert":"Sale: now"},"type":"2","url":"https://b.example/q?token=t3#t3"} while active)");
  // Inside a payload the url value loses both its query and its fragment: q?token=t3#t3 becomes q.
  // The alert "Sale: now" stays whole although it contains a colon, so ordinary text is not cut
  // like an address.
  for (const char* line :
       {"event open-url qvb://url=https://a.example/p", "app opened-with qvb://url=https://a.example/p: YES",
        "event universal-link https://u.example/p",
        R"(event push {"aps":{"alert":"Sale: now"},"type":"2","url":"https://b.example/q"})",
        R"(app push {"aps":{"alert":"Sale: now"},"type":"2","url":"https://b.example/q"})",
        R"(event push-open {"url":"qvb://url=https://c.example/r"})",
        R"(app push-open {"url":"qvb://url=https://c.example/r"})"})
    EXPECT_TRUE(traces.contains(line)) << line;
  EXPECT_FALSE(traces.contains("token")) << ::testing::PrintToString(traces.lines());
}

TEST_F(LifeEventsTest, BadArgumentsAreRefused) {
  ctx->application().launch(fnd::Value::object());
  // The bad payloads differ in kind: [1] and "text" are valid JSON but not objects, while {"a":
  // does not parse at all. An unknown network name and a word after screenshot are refused too.
  run("open-url\nuniversal-link\npush [1]\npush {\"a\":\npush-open \"text\"\nnetwork 5g\nscreenshot now\n");
  for (const char* refused : {"event refused open-url: open-url needs a URL",
                              "event refused universal-link: universal-link needs a URL",
                              "event refused push [1]: push needs a JSON object",
                              "event refused push-open \"text\": push-open needs a JSON object",
                              "event refused network 5g: network needs wifi, wwan, none or machine",
                              "event refused screenshot now: screenshot takes nothing after it"})
    EXPECT_TRUE(traces.contains(refused)) << refused;
}

}  // namespace
}  // namespace qvb::app
