// Advertisement commands: what each network is asked, and the rewarded
// videos' answers to the load that made them.

#include <gtest/gtest.h>

#include "bridge/BridgeFixture.h"
#include "services/ads/ChapinInterstitial.h"
#include "support/sdk/FakeClients.h"
#include "ui/Application.h"

namespace qvb::test {
namespace {

using sdk::FakeAd;
using sdk::FakeAdNetworkClient;

// Puts fake ad networks behind the bridge and plays both sides of an ad. A command is posted as a
// page message, the fake clients write each request into one shared call log, and the test then
// fires the network's events on the fake ad by hand. What the page hears back is read as the
// scripts evaluated after the event.
class AdCommandsTest : public ::testing::Test {
 protected:
  // The fakes go in before a command is posted, so every load in these tests is logged. The tests
  // expect ads to be presented from f.root, the root controller of the window made key here.
  AdCommandsTest() : f(fnd::Value{{"isjsDownloadFile", "1"}}) {
    f.tc.ctx().clients() = sdk::fakeClients(calls);
    ui::Application::shared().setKeyWindow(f.window);
  }
  // Reaches the fake behind the client in the app's context, so a test can take hold of the ads
  // that its commands made.
  FakeAdNetworkClient& slot() { return sdk::fakeOf<FakeAdNetworkClient>(f.tc.ctx().clients().slotAds); }
  FakeAdNetworkClient& placement() {
    return sdk::fakeOf<FakeAdNetworkClient>(f.tc.ctx().clients().placementAds);
  }
  // Posts a command as the page's bridge script does.
  void command(const std::string& name, fnd::Value body = fnd::Value::object()) {
    // The name is written into the body last, so it wins over a methodName the caller may have put
    // there.
    body["methodName"] = name;
    f.post("local_tarvex_obj", std::move(body));
  }
  // Fires an event and lets the reply run.
  template <class Fire>
  std::vector<std::string> after(Fire fire) {
    // No message is posted here, so the mark that newScripts() counts from has to be moved by
    // hand. Without this the scripts of the last command would be counted as answers to the event.
    f.scriptsBefore = f.page->evaluatedScripts().size();
    fire();
    f.tc.loop().runUntilIdle();
    return f.newScripts();
  }
  // Builds the expected scripts: {"rw", "1"} becomes rw('1'), and a null value becomes
  // rw('(null)'), with the quotes kept.
  static std::vector<std::string> replies(std::initializer_list<std::pair<const char*, const char*>> list) {
    std::vector<std::string> out;
    for (auto [name, value] : list)
      out.push_back(std::string(name) + "(" + (value ? "'" + std::string(value) + "'" : "'(null)'") + ")");
    return out;
  }

  // Both members are built before the constructor body runs, so the call log exists by the time it
  // is handed to the fakes.
  BridgeFixture f;
  std::shared_ptr<sdk::CallLog> calls = std::make_shared<sdk::CallLog>();
};

TEST_F(AdCommandsTest, SlotRewardVideoAnswersItsOwnVerdict) {
  // The number 945 is accepted as an id, "5x" counts as an amount of 5, and the user id that the
  // page left out is logged as (null).
  command("loadRewardVideoAd",
          {{"adId", 945}, {"name", "coins"}, {"num", "5x"}, {"info", "i"}, {"callbackMethod", "rw"}});
  EXPECT_EQ(calls->lines(),
            (std::vector<std::string>{
                "ads.slot load kind=rewardVideo id=945 userId=(null) rewardName=coins rewardAmount=5 "
                "extra=i muted=1"}));
  auto ad = slot().lastAd();
  command("showRewardVideoAd");
  EXPECT_EQ(ad->shows, 1);
  EXPECT_EQ(ad->presenter, f.root.get());
  // The verdict alone sends nothing; it is held until the ad closes.
  EXPECT_TRUE(after([&] { ad->fireReward(true); }).empty());
  EXPECT_EQ(after([&] { ad->fireClosed(); }), replies({{"rw", "1"}}));

  // A failed reward answers "0" at once; a close without a verdict of its
  // own answers (null), not the earlier ad's "1".
  command("loadRewardVideoAd", {{"adId", "2"}, {"callbackMethod", "rw2"}});
  // Each load makes a new ad, so the ad has to be fetched again after every load command.
  auto second = slot().lastAd();
  EXPECT_EQ(after([&] { second->fireRewardFailed("server"); }), replies({{"rw2", "0"}}));
  EXPECT_EQ(after([&] { second->fireClosed(); }), replies({{"rw2", nullptr}}));
  command("loadRewardVideoAd", {{"adId", "3"}, {"callbackMethod", "rw3"}});
  // A refused reward and the close together give one reply, unlike fireRewardFailed above, which
  // answers by itself.
  EXPECT_EQ(after([&] {
              slot().lastAd()->fireReward(false);
              slot().lastAd()->fireClosed();
            }),
            replies({{"rw3", "0"}}));
}

TEST_F(AdCommandsTest, ShowsBeforeLoadsDoNothing) {
  for (const char* name :
       {"showRewardVideoAd", "TXShowRewardVideoAD", "TXShowInsertScreenAD", "showFullVoideoAd"})
    command(name);
  EXPECT_TRUE(calls->lines().empty());
  EXPECT_TRUE(f.newScripts().empty());
}

// Here no reward is fired at all: the close alone counts as "1", and a second close of the same ad
// answers again. The download command in between names no callback, and the reply must still go to
// adDone.
TEST_F(AdCommandsTest, PlacementRewardVideoAnswersOneOnEveryCloseEvenAfterADownloadCommand) {
  command("TXLoadRewardVideoAD", {{"posID", "p1"}, {"callbackMethod", "adDone"}});
  EXPECT_EQ(calls->lines().back(),
            "ads.placement load kind=rewardVideo id=p1 userId=\"\" rewardName=\"\" rewardAmount=0 extra=\"\" "
            "muted=0");
  command("IOSDownloadShowOtherFile", {{"fileUrl", "http://127.0.0.1:9/x"}, {"fileName", "x.pdf"}});
  auto ad = placement().lastAd();
  command("TXShowRewardVideoAD");
  EXPECT_EQ(ad->shows, 1);
  EXPECT_EQ(after([&] { ad->fireClosed(); }), replies({{"adDone", "1"}}));
  EXPECT_EQ(after([&] { ad->fireClosed(); }), replies({{"adDone", "1"}}));
}

TEST_F(AdCommandsTest, InterstitialAndFullScreenVideoOnlyLog) {
  command("TXLoadInsertScreenAD", {{"posID", 77}});
  placement().lastAd()->fireLoadFailed("no fill");
  EXPECT_TRUE(f.log.contains("interstitial fail to load, Error : no fill"));
  // The show still reaches the ad whose load failed just above; the failure left only a log line.
  command("TXShowInsertScreenAD");
  EXPECT_EQ(placement().lastAd()->shows, 1);
  command("loadFullScreenVideoAd", {{"adId", "fs"}});
  command("showFullVoideoAd");
  EXPECT_EQ(slot().lastAd()->shows, 1);
  // The full screen style is set on the controller that presents the ad.
  EXPECT_EQ(f.root->modalPresentationStyle(), ui::ModalPresentationStyle::FullScreen);
  EXPECT_TRUE(f.newScripts().empty());
}

// There is no show command for this ad: it appears by itself once rendered. The second load takes
// the place of the first, so a late render of the first must show nothing. A width of "abc" is
// read as 0, while numbers and numeric text both work.
TEST_F(AdCommandsTest, OpenInterstitialRequestsItsSizeAndShowsOnlyTheRenderedKeptAd) {
  command("openInterstitial", {{"adId", "i1"}, {"width", "300"}, {"height", "250"}});
  command("openInterstitial", {{"adId", "i2"}, {"width", "abc"}, {"height", 90.5}});
  EXPECT_EQ(calls->lines(),
            (std::vector<std::string>{"ads.slot load kind=expressInterstitial id=i1 width=300.0 height=250.0",
                                      "ads.slot load kind=expressInterstitial id=i2 width=0.0 height=90.5"}));
  auto first = slot().ads()[0];
  auto second = slot().ads()[1];
  first->fireRendered();
  EXPECT_EQ(first->shows + second->shows, 0);
  second->fireRendered();
  EXPECT_EQ(second->shows, 1);
  EXPECT_EQ(second->presenter, f.root.get());
}

// Sizes are kept between 0 and 10000. "20000" is cut to 10000 and -1 is raised to 0, but 1e39,
// which is more than a float can hold, becomes 0 like "nan" and not the upper bound.
TEST_F(AdCommandsTest, OpenInterstitialBoundsThePagesSizes) {
  command("openInterstitial", {{"adId", "i1"}, {"width", 1e39}, {"height", -1}});
  command("openInterstitial", {{"adId", "i2"}, {"width", "nan"}, {"height", "20000"}});
  EXPECT_EQ(calls->lines(), (std::vector<std::string>{
                                "ads.slot load kind=expressInterstitial id=i1 width=0.0 height=0.0",
                                "ads.slot load kind=expressInterstitial id=i2 width=0.0 height=10000.0"}));
}

}  // namespace
}  // namespace qvb::test
