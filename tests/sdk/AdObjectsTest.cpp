// The advertisement objects of the stand-in (loads fail "no network",
// nothing shows) and of the scripted client qvb-app's --fakes uses.

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "sdk/AdNetworkClient.h"
#include "sdk/ScriptedAdNetworkClient.h"

namespace qvb::sdk {
namespace {

// Writes down what an advertisement tells.
struct Listener : AdDelegate {
  // Keeps the callbacks as words in the order they came, so one comparison checks the kinds, the
  // number and the order.
  std::vector<std::string> events;
  void adDidLoad(Ad&) override { events.push_back("loaded"); }
  void adDidFailToLoad(Ad&, const std::string& error) override { events.push_back("failed " + error); }
  void adDidRender(Ad&) override { events.push_back("rendered"); }
  void adRewardDidSucceed(Ad&, bool verify) override { events.push_back(verify ? "verified" : "unverified"); }
  void adRewardDidFail(Ad&, const std::string&) override { events.push_back("reward failed"); }
  void adDidClose(Ad&) override { events.push_back("closed"); }
};

// Runs delivered answers when the test says, as a run loop would.
struct Queue {
  std::vector<std::function<void()>> tasks;
  // The returned function points back to this queue, so the queue has to outlive the client. The
  // tests declare it first for that reason.
  Deliver deliver() {
    return [this](std::function<void()> task) { tasks.push_back(std::move(task)); };
  }
  void run() {
    // The list is moved out before anything runs, because a task may deliver another one and
    // growing the vector would break the iteration. Such a task waits for the next run().
    auto now = std::move(tasks);
    tasks.clear();
    for (auto& t : now) t();
  }
};

TEST(AdObjects, TheStandInsLoadsFailWithNoNetworkLaterAndShowsDoNothing) {
  Queue queue;
  StandInAdNetworkClient network("ads.slot", queue.deliver());
  auto listener = std::make_shared<Listener>();
  auto ad = network.makeAd({AdKind::RewardVideo, "945"});
  ad->setDelegate(listener);
  ad->load();
  EXPECT_TRUE(listener->events.empty()) << "answered later, never synchronously";
  queue.run();
  // Showing after a failed load must add nothing. The second run() would bring out an answer that
  // show() had queued.
  ad->show(nullptr);
  queue.run();
  EXPECT_EQ(listener->events, (std::vector<std::string>{"failed no network"}));
}

TEST(AdObjects, TheScriptedNetworkLoadsShowsRewardsAndCloses) {
  // The reward setting matters for a reward video alone: the interstitial is scripted as Verified
  // too but tells "rendered" instead. With the load scripted to fail, the later show() adds
  // nothing to "failed no fill".
  struct Case {
    AdScript script;
    AdKind kind;
    std::vector<std::string> events;
  } cases[] = {
      {{true, AdScript::Reward::Verified}, AdKind::RewardVideo, {"loaded", "verified", "closed"}},
      {{true, AdScript::Reward::Unverified}, AdKind::RewardVideo, {"loaded", "unverified", "closed"}},
      {{true, AdScript::Reward::Failed}, AdKind::RewardVideo, {"loaded", "reward failed", "closed"}},
      {{true, AdScript::Reward::None}, AdKind::RewardVideo, {"loaded", "closed"}},
      {{true, AdScript::Reward::Verified}, AdKind::ExpressInterstitial, {"loaded", "rendered", "closed"}},
      {{false, AdScript::Reward::Verified}, AdKind::RewardVideo, {"failed no fill"}},
  };
  for (const auto& c : cases) {
    Queue queue;
    ScriptedAdNetworkClient network("ads.placement", c.script, queue.deliver());
    auto listener = std::make_shared<Listener>();
    auto ad = network.makeAd({c.kind, "p1"});
    ad->setDelegate(listener);
    // An event from this early call would come out in the first run() and stand ahead of "loaded".
    ad->show(nullptr);  // before the load: nothing
    ad->load();
    queue.run();
    ad->show(nullptr);
    queue.run();
    EXPECT_EQ(listener->events, c.events) << adKindName(c.kind);
  }
}

}  // namespace
}  // namespace qvb::sdk
