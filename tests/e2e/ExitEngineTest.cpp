// The app ends when the version check shuts it down, whatever the launch
// still has running: the launch image's countdown, the advertisement an
// earlier launch cached with its own countdown, or nothing at all (the
// check's force-close alone). The process is gone soon after it traced its
// exit.

#include <chrono>
#include <filesystem>
#include <optional>

#include "e2e/AppEngineFixture.h"

namespace qvb::test {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

class ExitEngineTest : public AppEngineTest {
 protected:
  // The version check answers with a message whose one button ends the app.
  void SetUp() override {
    AppEngineTest::SetUp();
    if (IsSkipped()) return;
    site.page("/page.html", "<p>page</p>");
    site.server().Post("/version", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(R"({"code":"0","msg":"停用","datas":{"force":"1","close":"1"}})", "text/html");
    });
    site.server().Post("/adv", [this](const httplib::Request&, httplib::Response& res) {
      res.set_content(fnd::toJson(fnd::Value{{"code", "200"}, {"datas", advertisement()}}), "text/html");
    });
    site.server().Get("/adv.png", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(fnd::readFile(sourceDir() / "examples" / "start" / "site" / "adv.png").value_or(""),
                      "image/png");
    });
    site.start();
  }

  fnd::Value advertisement() const {
    return {{"ad_type", "1"},
            {"is_video", false},
            {"ad_pic", site.url("/adv.png")},
            {"ad_url", site.url("/page.html")},
            {"ad_delay_time", 20000}};
  }

  // Runs until the app exits through the check's button; the run is killed
  // if it outlives its bound.
  AppRun runToExit(const std::string& shownFirst) {
    AppRun run = runApp(
        "wait-for " + shownFirst + "\nwait-for 停用\ntap 确定\nwait 600\n", {},
        [this](const std::string& line) {
          if (line == "exit 0") exitedAt = Clock::now();
        },
        90);
    ended = Clock::now();
    return run;
  }

  PageServer site;
  std::optional<Clock::time_point> exitedAt;
  Clock::time_point ended;
};

TEST_F(ExitEngineTest, TheProcessEndsSoonAfterItsExitWhateverTheLaunchHasRunning) {
  struct Case {
    const char* name;
    fnd::Value config;
    bool cachedByAnEarlierLaunch;  // the advertisement's picture
    std::string shownFirst;        // what is on screen when the check shuts the app
  };
  const std::vector<Case> cases = {
      {"the launch image's countdown",
       {{"isRemoveLaunchImg", "1"}, {"isShowSkip", "1"}, {"startPageTime", "20"}},
       false,
       "view shown skip"},
      {"a cached advertisement",
       {{"isRemoveLaunchImg", "1"}, {"is_adve", "1"}, {"adveType", "2"}, {"startPageTime", "20"}},
       true,
       "view shown advertisement"},
      {"the check's force-close alone", fnd::Value::object(), false, "web loaded " + site.url("/page.html")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir_ / "data");
    exitedAt.reset();
    fnd::Value config = c.config;
    config["is_bottom_menu"] = "0";
    config["api_adve"] = site.url("/adv");
    if (c.cachedByAnEarlierLaunch) {
      // The earlier launch, without the check, stores the reply and caches
      // its picture for the next.
      writeBundle(site.url("/page.html"), config);
      AppRun earlier = runApp("wait-for advertisement cached image\nend\n");
      ASSERT_GE(earlier.first("event end"), 0) << earlier.both();
    }
    config["CheckVersionURL"] = site.url("/version");
    writeBundle(site.url("/page.html"), config);
    AppRun run = runToExit(c.shownFirst);

    EXPECT_EQ(run.status, 0) << run.both();
    EXPECT_GE(run.first(c.shownFirst), 0) << run.both();
    EXPECT_LT(run.first(c.shownFirst), run.first("exit 0")) << run.both();
    ASSERT_TRUE(exitedAt) << run.both();
    EXPECT_LT(std::chrono::duration<double>(ended - *exitedAt).count(), 2.0) << run.both();
  }
}

}  // namespace
}  // namespace qvb::test
