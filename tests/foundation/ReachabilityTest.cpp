// The internet connection's reachability, beside the host probe's.

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "foundation/Reachability.h"

namespace qvb::fnd {
namespace {

TEST(InternetReachability, NamesNoHostAndCanBeForcedEitherWay) {
  using S = Reachability::Status;
  auto internet = Reachability::forInternetConnection();
  EXPECT_TRUE(internet->isInternetConnection());
  EXPECT_TRUE(internet->host().empty());
  EXPECT_FALSE(Reachability("127.0.0.1").isInternetConnection());

  // The real answer: connected or not; the platform cannot tell cellular.
  S real = internet->currentStatus();
  EXPECT_NE(real, S::ReachableViaWWAN);

  for (S forced : {S::NotReachable, S::ReachableViaWWAN, S::ReachableViaWiFi}) {
    internet->setForcedStatus(forced);
    EXPECT_EQ(internet->currentStatus(), forced);
    EXPECT_EQ(internet->isReachable(), forced != S::NotReachable);
  }
  internet->setForcedStatus(std::nullopt);
  EXPECT_EQ(internet->forcedStatus(), std::nullopt);
  EXPECT_EQ(internet->currentStatus(), real);
}

// What a page would see of the notifications: status and thread of each.
struct Heard {
  explicit Heard(NotificationCenter& center)
      : center_(center),
        token_(center.addObserver(Reachability::kNetworkReachabilityChangedNotification,
                                  [this](const Notification& note) {
                                    notes.push_back(note);
                                    threads.push_back(std::this_thread::get_id());
                                  })) {}
  ~Heard() { center_.removeObserver(token_); }
  std::vector<Notification> notes;
  std::vector<std::thread::id> threads;

 private:
  NotificationCenter& center_;
  NotificationCenter::Token token_;
};

TEST(ReachabilityNotifier, AForcedChangeIsPostedOnTheMainThreadWithTheMonitorAsObject) {
  using S = Reachability::Status;
  VirtualRunLoop loop;
  NotificationCenter center;
  Heard heard(center);
  Reachability host("127.0.0.1"), other("127.0.0.1");
  host.setForcedStatus(S::ReachableViaWiFi);  // before the notifier: nobody told
  ASSERT_TRUE(host.startNotifier(loop, center));
  EXPECT_FALSE(host.startNotifier(loop, center));
  ASSERT_TRUE(other.startNotifier(loop, center));

  // Forced from another thread: posted when the main loop runs, and there.
  std::thread([&] { host.setForcedStatus(S::NotReachable); }).join();
  EXPECT_TRUE(heard.notes.empty());
  loop.runUntilIdle();
  ASSERT_EQ(heard.notes.size(), 1u);
  EXPECT_EQ(heard.threads[0], std::this_thread::get_id());
  EXPECT_TRUE(host.posted(heard.notes[0]));
  EXPECT_FALSE(other.posted(heard.notes[0]));
  EXPECT_EQ(heard.notes[0].object["host"], "127.0.0.1");
  EXPECT_EQ(Reachability::statusOf(heard.notes[0]), S::NotReachable);

  // The same status again is no change.
  host.setForcedStatus(S::NotReachable);
  other.setForcedStatus(S::ReachableViaWWAN);
  loop.runUntilIdle();
  ASSERT_EQ(heard.notes.size(), 2u);
  EXPECT_TRUE(other.posted(heard.notes[1]));
  EXPECT_EQ(Reachability::statusOf(heard.notes[1]), S::ReachableViaWWAN);

  // Stopped: a change still waiting on the loop is dropped, later ones too.
  host.setForcedStatus(S::ReachableViaWiFi);
  host.stopNotifier();
  host.setForcedStatus(S::NotReachable);
  loop.runUntilIdle();
  EXPECT_EQ(heard.notes.size(), 2u);
  EXPECT_FALSE(host.notifierRunning());
}

TEST(ReachabilityNotifier, GLibsNetworkMonitorChangesAreTestedAgainAndPosted) {
  using S = Reachability::Status;
  VirtualRunLoop loop;
  NotificationCenter center;
  Heard heard(center);
  auto internet = Reachability::forInternetConnection();
  Reachability host("127.0.0.1");
  ASSERT_TRUE(internet->startNotifier(loop, center));
  ASSERT_TRUE(host.startNotifier(loop, center));
  GNetworkMonitor* monitor = g_network_monitor_get_default();

  g_signal_emit_by_name(monitor, "network-changed", TRUE);
  // The host is resolved without blocking the main thread: its answer comes
  // through GLib's main context.
  for (int i = 0; i < 500 && heard.notes.size() < 2; ++i) {
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
    loop.waitUntil([&] { return heard.notes.size() >= 2; }, 0.01);
  }
  ASSERT_EQ(heard.notes.size(), 2u);
  EXPECT_TRUE(internet->posted(heard.notes[0]));
  EXPECT_EQ(Reachability::statusOf(heard.notes[0]), internet->currentStatus());
  EXPECT_TRUE(host.posted(heard.notes[1]));
  EXPECT_EQ(Reachability::statusOf(heard.notes[1]), S::ReachableViaWiFi);

  // A forced status stands whatever the network does.
  internet->setForcedStatus(S::NotReachable);
  host.setForcedStatus(S::NotReachable);
  loop.runUntilIdle();
  heard.notes.clear();
  g_signal_emit_by_name(monitor, "network-changed", FALSE);
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
  loop.runUntilIdle();
  EXPECT_TRUE(heard.notes.empty());
}

}  // namespace
}  // namespace qvb::fnd
