#include <gtest/gtest.h>

#include <fstream>
#include <mutex>

#include "foundation/Files.h"
#include "foundation/NotificationCenter.h"
#include "foundation/UserDefaults.h"
#include "shell/AppDelegate.h"
#include "shell/LaunchPages.h"
#include "shell/SliderViewController.h"
#include "support/BundleFiles.h"
#include "support/LocalHttpServer.h"
#include "support/LogCapture.h"
#include "support/TestContext.h"
#include "ui/Image.h"
#include "ui/Window.h"

using qvb::LaunchPages;
using qvb::SliderViewController;
using qvb::fnd::Value;
namespace ui = qvb::ui;
namespace test = qvb::test;

namespace {

std::string fixture(const char* name) {
  std::ifstream in(test::sourceDir() / "tests/ui/fixtures" / name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

std::string png() {
  auto bytes = ui::Image::fromRGBA(2, 2, std::vector<std::uint8_t>(16, 200))->pngData();
  return {bytes.begin(), bytes.end()};
}

// The container's start-up on a bundle with a launch image and a GIF, an
// advertisement server answering what the test set, and the "999" posts
// counted.
class Launch : public ::testing::Test {
 protected:
  Launch() {
    server.server().Post("/adv", [this](const httplib::Request&, httplib::Response& res) {
      std::lock_guard lock(mutex);
      ++advRequests;
      if (advReply.is_null()) {
        res.status = 500;
        return;
      }
      res.set_content(advReply.dump(), "application/json");
    });
    server.server().Get("/pic.png", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(png(), "image/png");
    });
    server.server().Get("/clip.mp4", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(fixture("clip.mp4"), "video/mp4");
    });
    server.server().Get("/broken.mp4", [](const httplib::Request&, httplib::Response& res) {
      res.set_content("not a video at all", "video/mp4");
    });
    server.start();
  }

  // `stored`: "advdata" left by the last launch; `cached`: its image on disk.
  void launch(Value config, std::optional<Value> stored = std::nullopt, bool cached = false,
              const std::function<void(qvb::fnd::UserDefaults&)>& prepare = {}) {
    window.reset();
    tc.reset();
    tc = std::make_unique<test::TestContext>([](const std::filesystem::path& dir) {
      test::writeInfoPlist(dir, {{"CFBundleVersion", "1"}});
      (void)qvb::fnd::writeFileAtomic(dir / "MyNewlauchImg.png", png());
      (void)qvb::fnd::writeFileAtomic(dir / "start.gif", fixture("tiny.gif"));
    });
    config["api_adve"] = server.url("/adv");
    config["LauchStartGif"] = "start.gif";
    config["jumpCanRedeploy"] = "跳过";
    qvb::AppDelegate::shared().setPlistDic(config);
    auto& defaults = tc->ctx().userDefaults();
    if (stored) {
      // Marked, so that waiting for the reply sees it replaced.
      Value marked = *stored;
      marked["storedByTheLastLaunch"] = true;
      defaults.setObject("advdata", marked);
    }
    if (cached) {
      defaults.setObject("localImgStr", stored ? (*stored)["ad_pic"] : Value(""));
      (void)qvb::fnd::writeFileAtomic(pages().advImageFile(), png());
    }
    if (prepare) prepare(defaults);
    posts = 0;
    traces.clear();
    advRequests = 0;
    tc->ctx().notificationCenter().addObserver("functionHVKWebview", [this](const qvb::fnd::Notification& n) {
      if (n.object == "999") ++posts;
    });
    auto& s = SliderViewController::sharedSliderController();
    s.MainVC = std::make_shared<ui::ViewController>();
    window = std::make_shared<ui::Window>();
    window->setRootViewController(s.ptr());
    window->makeKeyAndVisible();
  }
  LaunchPages& pages() { return LaunchPages::shared(); }
  void advance(double seconds) { tc->loop().advance(seconds); }
  // Runs until the advertisement reply has been acted on.
  void waitForAdReply() {
    ASSERT_TRUE(tc->loop().waitUntil([&] {
      std::lock_guard lock(mutex);
      auto advdata = tc->ctx().userDefaults().objectForKey("advdata");
      return advRequests > 0 && advdata && !advdata->contains("storedByTheLastLaunch");
    }));
  }
  bool launchImage() { return pages().imageView() != nullptr; }
  bool advertisement() { return pages().advImageView() != nullptr; }

  test::LocalHttpServer server;
  std::mutex mutex;
  int advRequests = 0;
  Value advReply;
  std::unique_ptr<test::TestContext> tc;
  std::shared_ptr<ui::Window> window;
  test::LogCapture traces{test::LogCapture::Trace};
  int posts = 0;
};

TEST_F(Launch, WithoutAdvertisementsTheImageLeavesWhenTheTimeIsUp) {
  for (bool pageReports : {true, false}) {
    SCOPED_TRACE(pageReports);
    launch({{"isRemoveLaunchImg", "1"}});
    EXPECT_TRUE(traces.contains("view shown launchImage"));
    if (pageReports) {
      advance(2);
      SliderViewController::sharedSliderController().hiddenLunchImageWithResult([](bool) { FAIL(); });
    }
    advance(pageReports ? 2.9 : 4.9);
    EXPECT_TRUE(launchImage());
    EXPECT_EQ(posts, 0);
    advance(0.2);
    advance(0.5);
    EXPECT_FALSE(launchImage());
    EXPECT_TRUE(traces.contains("view gone launchImage"));
    advance(2);
    EXPECT_EQ(posts, 1);
    EXPECT_EQ(advRequests, 0);
  }
}

TEST_F(Launch, RemovedLaunchImageTellsThePageAtOnce) {
  launch({{"isRemoveLaunchImg", "0"}, {"is_adve", "1"}});
  EXPECT_FALSE(launchImage());
  EXPECT_EQ(posts, 1);
  advance(10);
  EXPECT_EQ(posts, 1);
  EXPECT_EQ(advRequests, 0);
}

// A launch time below a second or negative ended the countdown nowhere.
TEST_F(Launch, CountdownEndsAtZeroOrBelow) {
  for (const char* time : {"-2", "3"}) {
    SCOPED_TRACE(time);
    launch({{"isRemoveLaunchImg", "1"},
            {"isShowSkip", "1"},
            {"startPageTime", time},
            {"HiddeLunchImgProsess", "0"}});
    ASSERT_TRUE(pages().timeButton());
    EXPECT_EQ(pages().timeButton()->titleForState(ui::ControlState::Normal), std::string("跳过") + time);
    advance(std::string(time) == "3" ? 3.1 : 1.1);
    EXPECT_LE(pages().count(), 0);
    long long at = pages().count();
    advance(5);
    EXPECT_EQ(pages().count(), at) << "the countdown stopped";
    EXPECT_FALSE(launchImage());
    EXPECT_EQ(posts, 1);
  }
}

TEST_F(Launch, CachedImageAdvertisementSequentialOrTogether) {
  const Value stored = {{"ad_type", "1"},
                        {"ad_pic", server.url("/pic.png")},
                        {"ad_url", "https://shop.example/a"},
                        {"ad_delay_time", 2000}};
  struct Case {
    const char* adveType;
    double adShownAt;
    double adLeavesAfter;
  };
  for (const Case& c : {Case{"1", 3, 2}, Case{"2", 0, 3}}) {
    SCOPED_TRACE(c.adveType);
    advReply = {{"code", 200}, {"datas", stored}};
    launch({{"isRemoveLaunchImg", "1"}, {"is_adve", "1"}, {"adveType", c.adveType}, {"startPageTime", "3"}},
           stored, true);
    if (c.adShownAt > 0) {
      advance(c.adShownAt - 0.1);
      EXPECT_EQ(advRequests, 0);
      EXPECT_TRUE(launchImage());
      advance(0.1);
    }
    waitForAdReply();
    EXPECT_TRUE(advertisement());
    EXPECT_TRUE(traces.contains("view shown advertisement"));
    // Sequential: the advertisement takes the launch image's place.
    EXPECT_EQ(launchImage(), std::string(c.adveType) != "1");
    advance(c.adLeavesAfter - 0.1);
    EXPECT_TRUE(advertisement());
    EXPECT_EQ(posts, 0);
    advance(3);
    EXPECT_FALSE(advertisement());
    EXPECT_FALSE(launchImage());
    EXPECT_EQ(posts, 1);
  }
}

TEST_F(Launch, FirstLaunchStoresTheReplyAndCachesItsImage) {
  advReply = {
      {"code", "200"},
      {"datas",
       {{"ad_type", 1}, {"ad_pic", server.url("/pic.png")}, {"ad_url", nullptr}, {"x", {{"y", nullptr}}}}}};
  launch(
      {{"isRemoveLaunchImg", "1"}, {"is_adve", "1"}, {"startPageTime", "2"}, {"HiddeLunchImgProsess", "0"}});
  waitForAdReply();
  EXPECT_FALSE(advertisement());
  auto stored = tc->ctx().userDefaults().objectForKey("advdata");
  ASSERT_TRUE(stored);
  EXPECT_EQ(*stored, (Value{{"ad_type", 1}, {"ad_pic", server.url("/pic.png")}, {"x", Value::object()}}));
  ASSERT_TRUE(
      tc->loop().waitUntil([&] { return !tc->ctx().userDefaults().stringForKey("localImgStr").empty(); }));
  EXPECT_TRUE(std::filesystem::exists(pages().advImageFile()));
  advance(3);
  EXPECT_FALSE(launchImage());
  EXPECT_EQ(posts, 1);
}

TEST_F(Launch, VideoIsDownloadedForTheNextLaunch) {
  advReply = {{"code", 200},
              {"datas", {{"ad_type", "1"}, {"is_video", true}, {"ad_pic", server.url("/clip.mp4")}}}};
  launch(
      {{"isRemoveLaunchImg", "1"}, {"is_adve", "1"}, {"startPageTime", "1"}, {"HiddeLunchImgProsess", "0"}});
  ASSERT_TRUE(
      tc->loop().waitUntil([&] { return tc->ctx().userDefaults().boolForKey("AdvVideoDownloadFinish"); }));
  EXPECT_EQ(tc->ctx().userDefaults().stringForKey("videoADVUrl"), server.url("/clip.mp4"));
  EXPECT_EQ(qvb::fnd::readFile(LaunchPages::advVideoFile()), fixture("clip.mp4"));
}

TEST_F(Launch, CachedVideoPlaysOrGivesWay) {
  for (const char* video : {"clip.mp4", "broken.mp4"}) {
    SCOPED_TRACE(video);
    const Value stored = {
        {"ad_type", "1"}, {"is_video", "1"}, {"ad_pic", server.url("/v")}, {"ad_delay_time", 2000}};
    advReply = {{"code", 200}, {"datas", stored}};
    bool plays = std::string(video) == "clip.mp4";
    launch({{"isRemoveLaunchImg", "1"},
            {"is_adve", "1"},
            {"adveType", "2"},
            {"startPageTime", "1"},
            {"HiddeLunchImgProsess", "0"}},
           stored, false, [&](qvb::fnd::UserDefaults& defaults) {
             defaults.setObject("videoADVUrl", server.url("/v"));
             defaults.setObject("AdvVideoDownloadFinish", true);
             (void)qvb::fnd::writeFileAtomic(LaunchPages::advVideoFile(),
                                             plays ? fixture("clip.mp4") : "broken");
           });
    waitForAdReply();
    ASSERT_TRUE(pages().adVideoPlayer());
    ASSERT_TRUE(tc->loop().waitUntil([&] {
      return !pages().adVideoPlayer() || pages().adVideoPlayer()->status() != ui::Player::Status::Unknown;
    }));
    if (plays) {
      EXPECT_TRUE(traces.contains("view shown advertisement"));
      EXPECT_TRUE(launchImage());  // both run together
      advance(1.9);
      EXPECT_TRUE(pages().videoADVView());
      EXPECT_EQ(posts, 0);
    } else {
      EXPECT_FALSE(traces.contains("view shown advertisement"));
      EXPECT_FALSE(launchImage());
    }
    advance(1);
    EXPECT_FALSE(pages().videoADVView());
    EXPECT_FALSE(launchImage());
    EXPECT_EQ(posts, 1);
  }
}

}  // namespace
