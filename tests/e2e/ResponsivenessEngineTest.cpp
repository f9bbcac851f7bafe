// The app in the real engine while hosts stall: the native home page's
// goods cells hold 24 inline pictures on a host that never answers, and a
// page's "DownloadFile" probe waits on it too. Meanwhile the page asks for
// the app's version every 50 ms, and once the page is set up every answer
// comes within 100 ms of the one before it; back on the home page, a
// pull-down's data request reaches the server within a second.

#include <algorithm>
#include <chrono>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "e2e/AppEngineFixture.h"
#include "support/SilentHost.h"

namespace qvb::test {
namespace {

using Clock = std::chrono::steady_clock;

// How long an inline picture may take: until then its request holds on.
constexpr double kPictureSeconds = 10;
// Answers left out of the measure.
constexpr int kWarmUpAnswers = 5;

// A trace line written with --trace-times: its seconds and its text.
struct TimedLine {
  double seconds = -1;
  std::string text;
};

std::vector<TimedLine> timedLines(const AppRun& run) {
  std::vector<TimedLine> out;
  for (const auto& line : run.lines()) {
    const auto space = line.find(' ');
    if (space == std::string::npos) continue;
    try {
      out.push_back({std::stod(line.substr(0, space)), line.substr(space + 1)});
    } catch (const std::exception&) {
      // A line the app wrote without its time (none should be).
    }
  }
  return out;
}

class ResponsivenessEngineTest : public AppEngineTest {
 protected:
  ResponsivenessEngineTest() {
    // Three goods cells, each with four lines of a picture on either side.
    fnd::Value goods = fnd::Value::array();
    for (int cell = 0; cell < 3; ++cell) {
      fnd::Value titles = fnd::Value::array();
      for (int line = 0; line < 4; ++line) {
        const std::string n = std::to_string(cell * 8 + line * 2);
        const std::string m = std::to_string(cell * 8 + line * 2 + 1);
        titles.push_back({{"text", "goods " + n},
                          {"imgleft", stalled_.url("/inline" + n + ".png")},
                          {"imgleftwidth", "14"},
                          {"imgleftheight", "14"},
                          {"imgright", stalled_.url("/inline" + m + ".png")},
                          {"imgrightwidth", "14"},
                          {"imgrightheight", "14"}});
      }
      goods.push_back({{"imgurl", ""}, {"link", ""}, {"titles", titles}});
    }
    const std::string home =
        fnd::Value{{"all_data", fnd::Value::array({{{"type", "goodslistimgleft_subleft"}, {"list", goods}}})}}
            .dump();
    site_.server().Get("/native/shop.html", [this, home](const httplib::Request&, httplib::Response& res) {
      {
        std::lock_guard lock(mutex_);
        homeRequests_.push_back(Clock::now());
      }
      res.set_content(home, "text/html; charset=utf-8");
    });
    // The probe first, then pings; the report once 40 answers came after
    // it.
    site_.page("/page.html", std::string(kReport) + R"(<script>
      var answers = 0, done = false;
      function saved() {}
      function post(body) { window.webkit.messageHandlers.local_tarvex_obj.postMessage(body); }
      function pong() {
        if (++answers < 40 || done) return;
        done = true;
        report({answers: answers});
      }
      post({methodName: 'DownloadFile', imageUrlArray: JSON.stringify([')" +
                                 stalled_.url("/probe.mp4") + R"(']), callbackMethod: 'saved'});
      setInterval(function () { post({methodName: 'getVersion', callbackMethod: 'pong'}); }, 50);
    </script>)");
    site_.start();
  }

  fnd::Value tab(const std::string& title, const std::string& url) {
    return fnd::Value{
        {"btn_txt", title}, {"btn_url", url}, {"btn_function", "\"\""}, {"btn_nav_title", title}};
  }

  SilentHost stalled_;
  PageServer site_;
  std::mutex mutex_;
  std::vector<Clock::time_point> homeRequests_;
};

TEST_F(ResponsivenessEngineTest, PingsAreAnsweredAndAPullDownIsSentWhileHostsStall) {
  ASSERT_GT(stalled_.port(), 0);
  const std::string origin = site_.origin();
  const std::string silent = stalled_.url("/");
  const fnd::Value changes{{"is_bottom_menu", "1"},
                           {"HomePage", "0"},
                           {"isjsDownloadFile", "1"},
                           {"Tabbar", fnd::Value::array({tab("Shop", origin + "/native/shop"),
                                                         tab("Web", origin + "/page.html")})},
                           {"nativeMainMatchUrl", origin + "/native/*"},
                           {"nativeMainApiUrl", origin + "/native/*.html"}};
  std::optional<Clock::time_point> pulled;
  const std::string events = "wait-for request GET " + silent +
                             "inline\n"
                             "tap Web\n" +
                             waitForReport(origin) +
                             "tap Shop\n"
                             "pull-down\n"
                             "wait-for collection reload sections=3\n"
                             "end\n";
  writeBundle(origin + "/page.html", changes);
  if (HasFatalFailure()) return;
  // Each trace line carries its time: launch()'s checks of whole lines do
  // not apply.
  AppRun run = runApp(events, {"--trace-times"}, [&](const std::string& line) {
    if (!pulled && line.find(" event pull-down") != std::string::npos) pulled = Clock::now();
  });
  EXPECT_EQ(run.status, 0) << run.both();
  const std::vector<TimedLine> lines = timedLines(run);
  ASSERT_TRUE(
      std::any_of(lines.begin(), lines.end(), [](const TimedLine& l) { return l.text == "event end"; }))
      << "the events did not reach their end\n"
      << run.both();

  // The load: every inline picture and the probe went to the silent host
  // before the report, and the pictures still waited when it came (the
  // probe waits a minute).
  double firstStalled = -1, report = -1;
  int inlineRequests = 0;
  bool probed = false;
  for (const auto& l : lines) {
    if (l.text.rfind("request GET " + silent, 0) == 0) {
      if (firstStalled < 0) firstStalled = l.seconds;
      if (report < 0 && l.text.find("/inline") != std::string::npos) ++inlineRequests;
      if (report < 0 && l.text.find("/probe.mp4") != std::string::npos) probed = true;
    }
    if (report < 0 && l.text.rfind("web loaded " + origin + "/done/", 0) == 0) report = l.seconds;
  }
  EXPECT_GE(inlineRequests, 24) << run.out;
  EXPECT_TRUE(probed) << run.out;
  ASSERT_GE(report, 0) << run.out;
  EXPECT_LT(report - firstStalled, kPictureSeconds) << "the pictures had given up before the pings ended\n"
                                                    << run.out;

  // From the probe's message to the report, no answer waits more than 100 ms
  // behind the one before it. The app answers each message at once; a gap is
  // the main loop's, or the engine's setting the page up.
  double probeMessage = -1, last = -1, longest = 0;
  int answers = 0;
  for (const auto& l : lines) {
    if (probeMessage < 0) {
      if (l.text.rfind("web message local_tarvex_obj", 0) == 0 && answers == 0 && l.seconds >= 0)
        probeMessage = l.seconds;
      continue;
    }
    if (l.seconds > report) break;
    if (l.text.rfind("web evaluate pong(", 0) != 0) continue;
    // The page's first answers come while the engine still sets the page up,
    // as slowly as the machine lets it: the measure starts after them.
    if (answers >= kWarmUpAnswers) longest = std::max(longest, l.seconds - last);
    last = l.seconds;
    ++answers;
  }
  EXPECT_GE(answers, 30) << run.out;
  EXPECT_LE(longest, 0.1) << run.out;

  // The pull-down's request reached the server within a second.
  ASSERT_TRUE(pulled);
  std::optional<double> reached;
  {
    std::lock_guard lock(mutex_);
    for (const auto& at : homeRequests_)
      if (at >= *pulled) {
        reached = std::chrono::duration<double>(at - *pulled).count();
        break;
      }
  }
  ASSERT_TRUE(reached) << "the pull-down sent nothing\n" << run.out;
  EXPECT_LT(*reached, 1.0) << run.out;
}

}  // namespace
}  // namespace qvb::test
