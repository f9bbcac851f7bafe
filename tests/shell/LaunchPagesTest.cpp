/*
 * Plays the app's start-up against a local HTTP server and checks which of launch image,
 * advertisement and guide pages is up, and when the "999" post is made. A test sets `advReply`,
 * calls `launch()` to build a new context, configuration, stored defaults and window, then moves
 * the loop on with `advance()` or waits for network work through `waitForAdReply()`. What is up is
 * read from the shared `LaunchPages` and `SliderViewController`, while trace lines and the post
 * count record what came and went. `launch()` tears the previous run down first, so one test can
 * go through several cases in a loop.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <mutex>

#include "foundation/Files.h"
#include "foundation/NotificationCenter.h"
#include "foundation/UserDefaults.h"
#include "launch/AppDelegate.h"
#include "shell/IntroductionView.h"
#include "shell/LaunchPages.h"
#include "shell/SliderViewController.h"
#include "support/BundleFiles.h"
#include "support/LocalHttpServer.h"
#include "support/LogCapture.h"
#include "support/TestContext.h"
#include "ui/Image.h"
#include "ui/Window.h"
#include "views/SuspersionBtn.h"

using qvb::IntroductionView;
using qvb::LaunchPages;
using qvb::SliderViewController;
using qvb::fnd::Value;
namespace ui = qvb::ui;
namespace test = qvb::test;

namespace {

// Binary mode keeps media bytes as they are on every platform. A file that can't be opened gives
// an empty string, not an error.
std::string fixture(const char* name) {
  std::ifstream in(test::sourceDir() / "tests/ui/fixtures" / name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Two by two pixels of four bytes each need the 16 bytes given here; the picture only has to
// decode, its look plays no part.
std::string png() {
  auto bytes = ui::Image::fromRGBA(2, 2, std::vector<std::uint8_t>(16, 200))->pngData();
  return {bytes.begin(), bytes.end()};
}

// The container's start-up on a bundle with a launch image and a GIF, an
// advertisement server answering what the test set, and the "999" posts
// counted.
class Launch : public ::testing::Test {
 protected:
  // The routes are registered before `start()`, and the server is up before a test body runs, so
  // `server.url()` can be used in the stored values and replies that tests build ahead of
  // `launch()`.
  Launch() {
    server.server().Post("/adv", [this](const httplib::Request&, httplib::Response& res) {
      // httplib answers on its own threads while the test polls the count, so both sides take the
      // mutex.
      std::lock_guard lock(mutex);
      ++advRequests;
      // A test that sets no reply gets a 500. The request is counted before this check, so
      // `advRequests` shows that the app asked even when it got no advertisement.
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
    // The old window goes before the context it ran in, and the old context before the new one is
    // built. Without the second reset, `make_unique` would finish the new context while the old
    // one was still alive.
    window.reset();
    tc.reset();
    tc = std::make_unique<test::TestContext>([](const std::filesystem::path& dir) {
      // The short version, 2.1, is what the guide page cases compare with the version stored under
      // "firstLanch".
      test::writeInfoPlist(dir, {{"CFBundleVersion", "1"}, {"CFBundleShortVersionString", "2.1"}});
      (void)qvb::fnd::writeFileAtomic(dir / "MyNewlauchImg.png", png());
      for (const char* page : {"g1.png", "g2.png", "g3.png"})
        (void)qvb::fnd::writeFileAtomic(dir / page, png());
      (void)qvb::fnd::writeFileAtomic(dir / "start.gif", fixture("tiny.gif"));
    });
    // These three keys replace whatever the caller passed under the same names; `config` is a
    // copy, so the caller's value stays as it was.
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
      // A cached image is two things that belong together: its address under "localImgStr", the
      // same as the stored "ad_pic", and the file at `advImageFile()`.
      defaults.setObject("localImgStr", stored ? (*stored)["ad_pic"] : Value(""));
      (void)qvb::fnd::writeFileAtomic(pages().advImageFile(), png());
    }
    // Runs after the stored values above and before the window is shown, so a case can add to the
    // defaults or overwrite them in time for start-up.
    if (prepare) prepare(defaults);
    // Counts and traces are cleared before the controller enters the window, because showing it
    // can already post: `RemovedLaunchImageTellsThePageAtOnce` expects its post with no time
    // advanced. Clearing them later would lose it.
    posts = 0;
    traces.clear();
    advRequests = 0;
    // Other objects sent under the same notification name are ignored. The observer is added on
    // each launch because the notification center comes from the new context.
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
    // A counted request only proves that the server was asked. The reply has been acted on once
    // "advdata" exists without the mark that `launch()` put into the stored copy. A failed
    // assertion here leaves this helper only, so the calling test goes on.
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
  // Declared after `tc` and so destroyed before it, the same order that `launch()` keeps.
  std::shared_ptr<ui::Window> window;
  test::LogCapture traces{test::LogCapture::Trace};
  int posts = 0;
};

// No time is configured, and the image stays about five seconds either way: a page that reports
// after 2 seconds is checked at 2 + 2.9 = 4.9, a silent one at 4.9 directly. Both must still show
// the image then, with nothing posted, and have lost it by 5.6. The single post may come as late
// as 7.6.
TEST_F(Launch, WithoutAdvertisementsTheImageLeavesWhenTheTimeIsUp) {
  for (bool pageReports : {true, false}) {
    SCOPED_TRACE(pageReports);
    launch({{"isRemoveLaunchImg", "1"}});
    EXPECT_TRUE(traces.contains("view shown launchImage"));
    if (pageReports) {
      advance(2);
      // The callback fails the test if it is called at all, so the page's report must be taken in
      // without an answer through it.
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

// The button starts under the launch image and is added again once the
// image has left, after the privacy card: it ends on top, above the card.
TEST_F(Launch, TheFloatingButtonIsAddedAgainAboveThePrivacyCardWhenTheLaunchImageLeaves) {
  launch({{"isRemoveLaunchImg", "1"}, {"isFloatMenu", "1"}, {"isOpenPrivacyStatement", "1"}});
  auto& slider = SliderViewController::sharedSliderController();
  const auto& subviews = slider.view()->subviews();
  // Gives the position among the subviews, where a higher one lies further to the front. A view
  // that isn't in the list gets the list's size, so a missing card would fail the last comparison
  // instead of passing it.
  auto at = [&subviews](const ui::View* view) {
    return std::find_if(subviews.begin(), subviews.end(), [view](const auto& s) { return s.get() == view; }) -
           subviews.begin();
  };
  ASSERT_LT(at(slider.suBtn().get()), at(pages().imageView().get()));
  advance(7);
  ASSERT_FALSE(launchImage());
  ASSERT_TRUE(slider.pView);
  EXPECT_EQ(subviews.back().get(), slider.suBtn().get());
  EXPECT_LT(at(slider.pView.get()), at(slider.suBtn().get()));
}

// With "isRemoveLaunchImg" at "0" no launch image is put up, and the post is made during
// `launch()` itself. The advertisement is switched on but not requested, and ten more seconds
// bring no second post.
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
    // Starting from 3, the count needs three seconds to reach zero, so it is read after 3.1.
    // Starting from -2 it is already below zero, and 1.1 seconds are enough for the countdown to
    // notice and end.
    advance(std::string(time) == "3" ? 3.1 : 1.1);
    EXPECT_LE(pages().count(), 0);
    // A timer still running would change this value in the next five seconds, so an equal count
    // afterwards shows that it has stopped.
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
  // With "1" the advertisement waits for the launch image's three seconds and then lasts its own
  // 2000 milliseconds. With "2" both start at once, and the advertisement is still up at 2.9
  // seconds, past its own two, since the launch image's three are the longer time.
  for (const Case& c : {Case{"1", 3, 2}, Case{"2", 0, 3}}) {
    SCOPED_TRACE(c.adveType);
    advReply = {{"code", 200}, {"datas", stored}};
    launch({{"isRemoveLaunchImg", "1"}, {"is_adve", "1"}, {"adveType", c.adveType}, {"startPageTime", "3"}},
           stored, true);
    if (c.adShownAt > 0) {
      // In the sequential case the server isn't even asked while the launch image has time left:
      // at 2.9 seconds the request count is still zero, and the last tenth brings the request.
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
  // The code is a string and "ad_type" a number here, the reverse of the other tests, so both
  // forms have to be accepted. The nulls test what is stored: "ad_url" disappears, and "x" loses
  // its only entry but stays as an empty object.
  advReply = {
      {"code", "200"},
      {"datas",
       {{"ad_type", 1}, {"ad_pic", server.url("/pic.png")}, {"ad_url", nullptr}, {"x", {{"y", nullptr}}}}}};
  launch(
      {{"isRemoveLaunchImg", "1"}, {"is_adve", "1"}, {"startPageTime", "2"}, {"HiddeLunchImgProsess", "0"}});
  waitForAdReply();
  // Nothing was stored when this launch began, so the reply is kept for the next launch and not
  // shown in this one.
  EXPECT_FALSE(advertisement());
  auto stored = tc->ctx().userDefaults().objectForKey("advdata");
  ASSERT_TRUE(stored);
  EXPECT_EQ(*stored, (Value{{"ad_type", 1}, {"ad_pic", server.url("/pic.png")}, {"x", Value::object()}}));
  // The address serves as the sign that caching is done. The file is then expected without further
  // waiting, so it has to be on disk before its address is recorded.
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
  // The finished flag is the last thing to wait for: once it is set, the address and the complete
  // file must already be in place. `CachedVideoPlaysOrGivesWay` sets the same three by hand to
  // stand for an earlier download.
  ASSERT_TRUE(
      tc->loop().waitUntil([&] { return tc->ctx().userDefaults().boolForKey("AdvVideoDownloadFinish"); }));
  EXPECT_EQ(tc->ctx().userDefaults().stringForKey("videoADVUrl"), server.url("/clip.mp4"));
  EXPECT_EQ(qvb::fnd::readFile(LaunchPages::advVideoFile()), fixture("clip.mp4"));
}

TEST_F(Launch, CachedVideoPlaysOrGivesWay) {
  for (const char* video : {"clip.mp4", "broken.mp4"}) {
    SCOPED_TRACE(video);
    // The server has no route for "/v", so the video can only come from the file on disk. The
    // address matters just as a key that has to equal "videoADVUrl" below.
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
    // Even the broken file gets a player at first; that it can't be played shows only once its
    // status changes.
    ASSERT_TRUE(pages().adVideoPlayer());
    // Two endings count: the status leaves `Unknown`, or the player is already gone because the
    // pages dropped it after a failure. Waiting for the status alone would read a null player.
    ASSERT_TRUE(tc->loop().waitUntil([&] {
      return !pages().adVideoPlayer() || pages().adVideoPlayer()->status() != ui::Player::Status::Unknown;
    }));
    if (plays) {
      EXPECT_TRUE(traces.contains("view shown advertisement"));
      EXPECT_TRUE(launchImage());  // both run together
      // The launch image's one second is over by now, yet the video is still up because its own
      // 2000 milliseconds are the longer time. One more second takes the launch to 2.9 and ends
      // both.
      advance(1.9);
      EXPECT_TRUE(pages().videoADVView());
      EXPECT_EQ(posts, 0);
    } else {
      // A video that fails takes the launch image with it instead of handing the screen back, and
      // it must not be traced as shown.
      EXPECT_FALSE(traces.contains("view shown advertisement"));
      EXPECT_FALSE(launchImage());
    }
    advance(1);
    EXPECT_FALSE(pages().videoADVView());
    EXPECT_FALSE(launchImage());
    EXPECT_EQ(posts, 1);
  }
}

// ---- guide pages ----

std::shared_ptr<IntroductionView> guide() {
  // `guideView` is a weak pointer, so this gives null once the guide has been released, or if none
  // was made. A test that keeps the result keeps the view alive, and therefore checks
  // `superview()` to see whether it has left.
  return std::dynamic_pointer_cast<IntroductionView>(LaunchPages::shared().guideView.lock());
}

const Value kThreePages = Value::array({"g1.png", "g2.png", "g3.png"});

TEST_F(Launch, GuidePagesOncePerVersionOrEveryTime) {
  struct Case {
    const char* name;
    Value guideSwitch, everyTime, images;
    std::optional<std::string> shownFor;  // "firstLanch" left by earlier launches
    // The two differ when a guide launch has no pages: the launch image and the advertisement are
    // still left out, but no guide appears and the launch ends with its post.
    bool guideLaunch, pagesShown;
    std::string shownForAfter;
  };
  // The stored version is compared with 2.1 from the bundle: "2.0" differs, so the pages show and
  // "2.1" is stored; "2.1" matches, and the launch is an ordinary one. Showing every time skips
  // the comparison and stores nothing, so in the last row the key stays unset and reads back as an
  // empty string.
  const Case cases[] = {
      {"guide pages off", "0", "0", kThreePages, "2.0", false, false, "2.0"},
      {"2.1 installed over 2.0", "1", "0", kThreePages, "2.0", true, true, "2.1"},
      {"2.1 again", "1", "0", kThreePages, "2.1", false, false, "2.1"},
      {"first launch, no pages", "1", "0", Value::array(), std::nullopt, true, false, "2.1"},
      {"every time", "1", "1", kThreePages, "2.1", true, true, "2.1"},
      {"every time, no pages", "1", "1", Value::array(), std::nullopt, true, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A cached advertisement and the GIF fallback: a guide launch shows neither.
    const Value stored = {{"ad_type", "1"}, {"ad_pic", server.url("/pic.png")}, {"ad_delay_time", 2000}};
    advReply = {{"code", 200}, {"datas", {{"ad_type", "1"}, {"ad_pic", server.url("/pic.png")}}}};
    launch({{"is_guid_images", c.guideSwitch},
            {"is_everytime_show_guide", c.everyTime},
            {"Guide_images", c.images},
            {"isRemoveLaunchImg", "1"},
            {"is_adve", "1"},
            {"isGifADV", "1"}},
           stored, true, [&](qvb::fnd::UserDefaults& defaults) {
             if (c.shownFor) defaults.setObject("firstLanch", *c.shownFor);
           });
    EXPECT_EQ(launchImage(), !c.guideLaunch);
    EXPECT_EQ(guide() != nullptr, c.pagesShown);
    EXPECT_EQ(traces.contains("view shown guide"), c.pagesShown);
    EXPECT_EQ(tc->ctx().userDefaults().stringForKey("firstLanch"), c.shownForAfter);
    if (!c.guideLaunch) continue;
    // The request still runs, to refresh what the next launch shows.
    waitForAdReply();
    advance(10);
    EXPECT_FALSE(advertisement());
    EXPECT_FALSE(traces.contains("view shown advertisement"));
    // The stored advertisement had a delay of 2000 and the reply has none. Reading the default of
    // 0 shows that the reply replaced the old entry as a whole and wasn't merged into it.
    EXPECT_EQ(tc->ctx().userDefaults().objectForKey("advdata")->value("ad_delay_time", 0), 0);
    // Nothing of the launch is up without pages; with pages the launch lasts.
    EXPECT_EQ(posts, c.pagesShown ? 0 : 1);
  }
}

TEST_F(Launch, GuidePagesTurnAndTheEnterButtonEndsTheLaunch) {
  launch({{"is_guid_images", "1"}, {"Guide_images", kThreePages}});
  auto g = guide();
  ASSERT_TRUE(g);
  ASSERT_EQ(g->frame(), window->bounds());
  auto& scroll = *g->pagingScrollView;
  const double w = g->width(), h = g->height();
  EXPECT_TRUE(scroll.isPagingEnabled());
  EXPECT_EQ(scroll.contentSize(), (ui::Size{3 * w, h}));
  // Only subviews with the page tag are collected, so anything else inside the scroll view can't
  // upset the expected positions 0, w and 2w.
  std::vector<double> pageX;
  for (const auto& page : scroll.subviews())
    if (page->tag() == IntroductionView::kPageTag) pageX.push_back(page->x());
  EXPECT_EQ(pageX, (std::vector<double>{0, w, 2 * w}));
  EXPECT_TRUE(g->pageControl->isHidden());
  EXPECT_FALSE(g->pageControl->isUserInteractionEnabled());
  // Not current yet: the enter button takes no touch.
  EXPECT_EQ(g->enterButton->alpha(), 0);
  EXPECT_FALSE(traces.contains("view shown guideEnter"));
  EXPECT_EQ(g->enterButton->frame(), (ui::Rect{0, -30, w, h}));

  // A drag of one width turns one page. With three pages, numbered 0 to 2, the enter button must
  // stay invisible on page 1 and change places with the page control on page 2.
  scroll.testDrag({0, 0}, {w, 0});
  EXPECT_EQ(g->pageControl->currentPage(), 1);
  EXPECT_EQ(g->enterButton->alpha(), 0);
  scroll.testDrag({w, 0}, {2 * w, 0});
  EXPECT_EQ(g->pageControl->currentPage(), 2);
  EXPECT_EQ(g->enterButton->alpha(), 1);
  EXPECT_EQ(g->pageControl->alpha(), 0);
  EXPECT_TRUE(traces.contains("view shown guideEnter"));
  // Back a page: the button goes again; forward: it comes back.
  scroll.testDrag({2 * w, 0}, {w, 0});
  EXPECT_EQ(g->enterButton->alpha(), 0);
  EXPECT_TRUE(traces.contains("view gone guideEnter"));
  scroll.testDrag({w, 0}, {2 * w, 0});

  // Leaving takes about a second: the guide is still attached after 0.9 and gone after 1.1, and
  // the post comes only then. The second tap falls into that time and must not cause another post,
  // which the five seconds at the end would reveal.
  g->enterButton->tap();
  g->enterButton->tap();  // once only
  advance(0.9);
  EXPECT_TRUE(g->superview());
  EXPECT_EQ(posts, 0);
  advance(0.2);
  EXPECT_FALSE(g->superview());
  EXPECT_TRUE(traces.contains("view gone guide"));
  EXPECT_EQ(posts, 1);
  advance(5);
  EXPECT_EQ(posts, 1);
  EXPECT_FALSE(launchImage());
}

TEST_F(Launch, GuidePagesLeaveByButtonBySwipeOrBoth) {
  struct Case {
    const char* name;
    const char* enterType;
    Value images;
    double dragPast;  // points dragged past the last page's start
    bool swipeLeaves, buttonShown;
  };
  // "1" leaves by the button, "2" by the swipe, and the empty value by both. A swipe counts from
  // 32 points past the last page's start, so 31 stays and 32 leaves, while 80 does nothing when
  // only the button may end the guide.
  const Case cases[] = {
      {"button only: a drag past bounces back", "1", kThreePages, 80, false, true},
      {"swipe only, one page: 31 points do not leave", "2", Value::array({"g1.png"}), 31, false, false},
      {"swipe only, one page: 32 points leave", "2", Value::array({"g1.png"}), 32, true, false},
      {"both", "", kThreePages, 80, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    launch({{"is_guid_images", "1"}, {"Guide_images", c.images}, {"enterType", c.enterType}});
    auto g = guide();
    ASSERT_TRUE(g);
    auto& scroll = *g->pagingScrollView;
    const double w = g->width();
    // Offset of the last page: 2w for three pages, 0 for a single one.
    const double last = w * static_cast<double>(c.images.size() - 1);
    if (c.images.size() == 1) {
      // The extra point keeps a single page wider than its view, which gives the scroll view
      // something to drag.
      EXPECT_EQ(scroll.contentSize().width, w + 1);
    }
    scroll.setContentOffset({last, 0});
    // `isHidden` follows the configured way of leaving, whereas the alpha checked in the previous
    // test follows the current page.
    EXPECT_EQ(!g->enterButton->isHidden(), c.buttonShown);
    scroll.testDrag({last, 0}, {last + c.dragPast, 0});
    // The offset returns to the last page in every case, also when the guide leaves, so the
    // decision has to rest on how far the drag went and not on where it came to rest.
    EXPECT_EQ(scroll.contentOffset().x, last) << "settled back on the last page";
    advance(1.1);
    EXPECT_EQ(g->superview() == nullptr, c.swipeLeaves);
    EXPECT_EQ(posts, c.swipeLeaves ? 1 : 0);
  }
}

}  // namespace
