// The player over GStreamer's discoverer and the player view's controls: a
// short MP4 served on 127.0.0.1 plays to its end on the virtual clock; what
// cannot be played shows its error.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "UiFixture.h"
#include "foundation/GlobalQueue.h"
#include "support/LocalHttpServer.h"
#include "support/TestContext.h"
#include "ui/Player.h"
#include "ui/VideoPlayerView.h"

namespace qvb::ui::test {
namespace {

std::string clip() {
  std::ifstream in(qvb::test::sourceDir() / "tests/ui/fixtures/clip.mp4", std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

class VideoPlayerTest : public UiTest {
 protected:
  VideoPlayerTest() {
    server.server().Get("/clip.mp4", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(clip(), "video/mp4");
    });
    server.server().Get("/not-a-video", [](const httplib::Request&, httplib::Response& res) {
      res.set_content("<p>no</p>", "text/html");
    });
    server.start();
  }

  bool settled(const Player& player) {
    return loop.waitUntil([&] { return player.status() != Player::Status::Unknown; }, 30);
  }

  qvb::test::LocalHttpServer server;
  fnd::GlobalQueue queue{2};
};

TEST_F(VideoPlayerTest, AServedClipIsReadOffTheMainThreadAndPlaysToItsEnd) {
  auto player = Player::make(loop, queue);
  int ended = 0;
  player->playedToEnd = [&] { ++ended; };
  player->setURL(server.url("/clip.mp4"));
  player->play();  // asked before it is ready: plays once it is
  ASSERT_TRUE(settled(*player));
  ASSERT_EQ(player->status(), Player::Status::ReadyToPlay) << player->error();
  EXPECT_NEAR(player->duration(), 2, 0.1);
  EXPECT_TRUE(player->media().hasVideo);
  EXPECT_EQ(player->media().width, 160);
  EXPECT_TRUE(player->isPlaying());

  loop.advance(0.5);
  EXPECT_NEAR(player->currentTime(), 0.5, 1e-9);
  player->pause();
  loop.advance(10);
  EXPECT_EQ(ended, 0) << "paused, the clock stands";
  player->seek(1.5);
  player->play();
  loop.advance(0.4);
  EXPECT_EQ(ended, 0);
  loop.advance(0.2);
  EXPECT_EQ(ended, 1);
  EXPECT_FALSE(player->isPlaying());
  EXPECT_TRUE(traces.contains("player ready \"" + server.url("/clip.mp4") + "\""));
  EXPECT_TRUE(traces.contains("player ended"));
}

TEST_F(VideoPlayerTest, WhatCannotBePlayedFails) {
  for (const std::string& url :
       {server.url("/not-a-video"), server.url("/missing.mp4"), std::string("no address")}) {
    auto player = Player::make(loop, queue);
    player->setURL(url);
    player->play();
    ASSERT_TRUE(settled(*player)) << url;
    EXPECT_EQ(player->status(), Player::Status::Failed) << url;
    EXPECT_FALSE(player->error().empty()) << url;
    EXPECT_FALSE(player->isPlaying()) << url;
  }
}

class Back : public VideoPlayerViewDelegate {
 public:
  void videoPlayerViewBackAction(VideoPlayerView&) override { ++taps; }
  int taps = 0;
};

TEST_F(VideoPlayerTest, TheViewPlaysPausesPreviewsTheSliderAndGoesBack) {
  auto father = std::make_shared<View>(Rect(0, 0, 667, 375));
  auto model = std::make_shared<VideoPlayerModel>();
  model->title = "Clip";
  model->videoURL = server.url("/clip.mp4");
  model->placeholderImage = Image::fromRGBA(2, 2, std::vector<std::uint8_t>(16, 9));
  model->fatherView = father;
  auto view = VideoPlayerView::make(loop, queue);
  auto back = std::make_shared<Back>();
  view->setDelegate(back);
  view->setHasPreviewView(true);
  view->playerControlView(std::make_shared<VideoPlayerControlView>(), model);
  ASSERT_EQ(view->superview(), father.get());
  view->layoutIfNeeded();
  EXPECT_EQ(view->frame(), father->bounds());
  auto controls = view->controlView();
  EXPECT_EQ(controls->titleLabel()->text(), "Clip");
  EXPECT_FALSE(controls->placeholderView()->isHidden());

  view->autoPlayTheVideo();
  ASSERT_TRUE(settled(*view->player()));
  EXPECT_TRUE(view->isPlaying());
  EXPECT_TRUE(controls->placeholderView()->isHidden());
  EXPECT_EQ(controls->totalTimeLabel()->text(), "00:02");
  EXPECT_TRUE(controls->playButton()->isSelected());
  loop.advance(1);
  EXPECT_EQ(controls->currentTimeLabel()->text(), "00:01");
  EXPECT_NEAR(controls->slider()->progress(), 0.5, 0.05);

  controls->playButton()->sendActions(ControlEvent::TouchUpInside);
  EXPECT_FALSE(view->isPlaying());
  EXPECT_FALSE(controls->playButton()->isSelected());

  view->testSlide(0.25, /*lift=*/false);
  EXPECT_FALSE(controls->previewView()->isHidden());
  EXPECT_EQ(controls->previewTimeLabel()->text(), "00:00");
  view->testSlide(0.75);
  EXPECT_TRUE(controls->previewView()->isHidden());
  EXPECT_NEAR(view->player()->currentTime(), 1.5, 0.05);

  controls->backButton()->sendActions(ControlEvent::TouchUpInside);
  EXPECT_EQ(back->taps, 1);
}

TEST_F(VideoPlayerTest, TheViewShowsWhyAVideoCannotPlay) {
  auto father = std::make_shared<View>(Rect(0, 0, 667, 375));
  for (const std::string& url : {server.url("/not-a-video"), std::string()}) {
    auto model = std::make_shared<VideoPlayerModel>();
    model->videoURL = url;
    model->fatherView = father;
    auto view = VideoPlayerView::make(loop, queue);
    view->playerControlView(std::make_shared<VideoPlayerControlView>(), model);
    view->autoPlayTheVideo();
    if (!url.empty()) {
      ASSERT_TRUE(settled(*view->player()));
    }
    auto error = view->controlView()->errorLabel();
    EXPECT_FALSE(error->isHidden()) << url;
    EXPECT_EQ(error->text().rfind(VideoPlayerControlView::kErrorText, 0), 0u) << url;
    EXPECT_FALSE(view->isPlaying());
    view->removeFromSuperview();
  }
}

TEST(VideoPlayerControlViewTest, TimesReadAsMinutesAndSeconds) {
  EXPECT_EQ(VideoPlayerControlView::timeText(0), "00:00");
  EXPECT_EQ(VideoPlayerControlView::timeText(61.9), "01:01");
  EXPECT_EQ(VideoPlayerControlView::timeText(3725), "1:02:05");
  EXPECT_EQ(VideoPlayerControlView::timeText(-3), "00:00");
  EXPECT_EQ(VideoPlayerControlView::timeText(std::nan("")), "00:00");
}

}  // namespace
}  // namespace qvb::ui::test
