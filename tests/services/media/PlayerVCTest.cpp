// The video page: it plays at once on Wi-Fi, asks once before playing over
// the mobile network, stays in landscape, keeps the notch free and plays
// only web addresses.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "services/media/PlayerVC.h"
#include "support/LocalHttpServer.h"
#include "support/LogCapture.h"
#include "support/TestContext.h"
#include "ui/Application.h"
#include "ui/UIContext.h"
#include "ui/Window.h"

namespace qvb::test {
namespace {

using Status = fnd::Reachability::Status;

// Serves a short clip from a local server and presents the player page on a root controller, with
// the network status chosen by the test. open() returns once the page has settled, and
// networkChanges() then plays a change of network.
class PlayerVCTest : public ::testing::Test {
 protected:
  explicit PlayerVCTest(std::string profile = {})
      : tc({}, TestContext::testSettings(), {}, 4, std::move(profile)) {
    server.server().Get("/clip.mp4", [](const httplib::Request&, httplib::Response& res) {
      // Opened as binary, so the bytes of the video arrive unchanged on every platform.
      std::ifstream in(sourceDir() / "tests/ui/fixtures/clip.mp4", std::ios::binary);
      std::stringstream bytes;
      bytes << in.rdbuf();
      res.set_content(bytes.str(), "video/mp4");
    });
    server.start();
    window = std::make_shared<ui::Window>();
    root = std::make_shared<ui::ViewController>();
    window->setRootViewController(root);
    window->makeKeyAndVisible();
  }

  // The page presented as its callers do, on a network of `status`, once
  // it has read the network and the video.
  std::shared_ptr<PlayerVC> open(Status status, const std::string& url = {}) {
    auto player = std::make_shared<PlayerVC>();
    player->setVideoUrl(url.empty() ? server.url("/clip.mp4") : url);
    player->setVideoTitle("Clip");
    // Address, title and network are set before presenting, because the page acts on them as it
    // opens. The forced status keeps the result independent of the machine's real network.
    player->hostReach()->setForcedStatus(status);
    player->setModalPresentationStyle(ui::ModalPresentationStyle::FullScreen);
    root->presentViewController(player, true);
    tc.loop().advance(1);
    EXPECT_TRUE(tc.loop().waitUntil(
        [&] {
          // Two things must settle: the page's network status and the player's. A refused address
          // leaves videoURL empty and its player is not waited for, otherwise such a page would
          // run into the timeout.
          return player->netStatus() == static_cast<int>(status) &&
                 (player->playerModel()->videoURL.empty() ||
                  player->playerView()->player()->status() != ui::Player::Status::Unknown);
        },
        30));
    return player;
  }

  // Posts the notification with the name of the new status but leaves the forced status of
  // hostReach() alone, so the page has to follow what the notification says.
  void networkChanges(Status status) {
    tc.ctx().notificationCenter().post(fnd::Reachability::kNetworkReachabilityChangedNotification, nullptr,
                                       fnd::Value{{"status", fnd::Reachability::statusName(status)}});
  }

  // A reference to the live list: an alert leaves it once answered, so a test that still needs the
  // alert copies its pointer first.
  const std::vector<std::shared_ptr<ui::AlertView>>& alerts() {
    return ui::UIContext::current().shownAlertViews();
  }

  TestContext tc;
  LocalHttpServer server;
  std::shared_ptr<ui::Window> window;
  std::shared_ptr<ui::ViewController> root;
  LogCapture traces{LogCapture::Trace};
};

TEST_F(PlayerVCTest, OnWiFiTheVideoPlaysAtOnceWithItsTitleAndNoQuestion) {
  auto player = open(Status::ReachableViaWiFi);
  EXPECT_TRUE(player->playerView()->isPlaying());
  EXPECT_TRUE(alerts().empty());
  EXPECT_EQ(player->view()->backgroundColor(), ui::Color::black());
  EXPECT_EQ(player->playerView()->controlView()->titleLabel()->text(), "Clip");
  EXPECT_EQ(player->playerModel()->videoURL, server.url("/clip.mp4"));
  EXPECT_TRUE(player->playerView()->hasPreviewView());
  // Long enough for the clip to reach its end.
  tc.loop().advance(2.5);
  EXPECT_TRUE(traces.contains("player ended"));
}

TEST_F(PlayerVCTest, OnTheMobileNetworkItAsksOnceAndContinuesWhenTold) {
  // Opened on the mobile network, the page holds the video back until the question is answered.
  auto player = open(Status::ReachableViaWWAN);
  EXPECT_FALSE(player->playerView()->isPlaying());
  ASSERT_EQ(alerts().size(), 1u);
  auto alert = alerts()[0];
  EXPECT_EQ(alert->title(), "提示");
  EXPECT_EQ(alert->message(), "您正在移动流量观看视频，是否继续？");
  EXPECT_EQ(alert->buttonTitles(), (std::vector<std::string>{"退出观看", "继续观看"}));
  ASSERT_TRUE(alert->tapButton("继续观看"));
  EXPECT_TRUE(player->playInWWAN());
  EXPECT_TRUE(player->playerView()->isPlaying());
  // Going to Wi-Fi and back makes a real change of status. Only the remembered consent in
  // playInWWAN() keeps the question away this time.
  networkChanges(Status::ReachableViaWiFi);
  networkChanges(Status::ReachableViaWWAN);
  EXPECT_TRUE(alerts().empty()) << "agreed once, never asked again";
  EXPECT_TRUE(player->playerView()->isPlaying());
}

TEST_F(PlayerVCTest, MovingToTheMobileNetworkPausesAndAsksOnce) {
  auto player = open(Status::ReachableViaWiFi);
  networkChanges(Status::ReachableViaWWAN);
  EXPECT_FALSE(player->playerView()->isPlaying());
  EXPECT_EQ(alerts().size(), 1u);
  networkChanges(Status::ReachableViaWWAN);
  EXPECT_EQ(alerts().size(), 1u) << "still the mobile network: nothing new";
  // The page keeps the status as a number, and 2 is the mobile network.
  EXPECT_EQ(player->netStatus(), 2);
}

TEST_F(PlayerVCTest, LeavingWatchingClosesThePageAndSoDoesTheBackControl) {
  auto player = open(Status::ReachableViaWWAN);
  ASSERT_TRUE(alerts().at(0)->tapButton("退出观看"));
  // Lets the first page finish closing, so the root is free to present the second.
  tc.loop().advance(1);
  EXPECT_FALSE(root->presentedViewController());

  auto again = open(Status::ReachableViaWiFi);
  again->playerView()->controlView()->backButton()->sendActions(ui::ControlEvent::TouchUpInside);
  tc.loop().advance(1);
  EXPECT_FALSE(root->presentedViewController());
}

TEST_F(PlayerVCTest, ThePageStaysInLandscape) {
  auto player = open(Status::ReachableViaWiFi);
  EXPECT_FALSE(player->shouldAutorotate());
  EXPECT_EQ(player->supportedInterfaceOrientations(), ui::orientation_mask::Landscape);
  auto& app = ui::Application::shared();
  EXPECT_EQ(app.statusBarOrientation(), ui::InterfaceOrientation::LandscapeRight);
  // Holding the device upright changes nothing, because the page neither autorotates nor allows
  // portrait.
  app.rotateDevice(ui::InterfaceOrientation::Portrait);
  EXPECT_EQ(app.statusBarOrientation(), ui::InterfaceOrientation::LandscapeRight);
  // The 375 x 667 screen on its side: the video takes all of it, as there is no notch to spare.
  EXPECT_EQ(player->playerFatherView()->frame(), (ui::Rect{0, 0, 667, 375}));
}

TEST_F(PlayerVCTest, OnlyWebAddressesArePlayed) {
  // A local file, a script and a text that is no address. The page still opens for each, but with
  // an empty address and its error label showing.
  for (std::string url : {"file:///etc/passwd", "javascript:alert(1)", "not an address"}) {
    auto player = open(Status::ReachableViaWiFi, url);
    EXPECT_EQ(player->playerModel()->videoURL, "") << url;
    EXPECT_FALSE(player->playerView()->controlView()->errorLabel()->isHidden()) << url;
    EXPECT_FALSE(player->playerView()->isPlaying());
    // Closed without animation, so the root can present the next page at once.
    player->dismissViewControllerAnimated(false);
  }
}

class NotchedPlayerVCTest : public PlayerVCTest {
 protected:
  // The same page on the taller notched screen, 812 points wide in landscape.
  NotchedPlayerVCTest() : PlayerVCTest("375x812@3x") {}
};

TEST_F(NotchedPlayerVCTest, TheVideoKeepsFortyFourPointsFreeAtEitherSide) {
  auto player = open(Status::ReachableViaWiFi);
  // 44 points are left out on both sides, not just at the notch: 812 - 88 = 724 wide, starting at
  // 44.
  EXPECT_EQ(player->playerFatherView()->frame(), (ui::Rect{44, 0, 812 - 88, 375}));
  EXPECT_EQ(player->playerView()->frame().size, (ui::Size{812 - 88, 375}));
}

}  // namespace
}  // namespace qvb::test
