#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "foundation/GlobalQueue.h"
#include "foundation/NotificationCenter.h"
#include "foundation/RunLoop.h"
#include "foundation/Timer.h"
#include "support/MainLoopGap.h"

using namespace qvb::fnd;

TEST(VirtualRunLoop, TimersRunAtTheirOwnTimeInOrder) {
  VirtualRunLoop loop;
  std::vector<std::string> seen;
  loop.postAfter(2.0, [&] { seen.push_back("b@" + std::to_string(static_cast<int>(loop.now()))); });
  loop.postAfter(1.0, [&] {
    seen.push_back("a@" + std::to_string(static_cast<int>(loop.now())));
    loop.postAfter(0.5, [&] { seen.push_back("a2"); });
  });
  auto cancelled = loop.postAfter(1.5, [&] { seen.push_back("never"); });
  loop.cancel(cancelled);
  loop.advance(0.9);
  EXPECT_TRUE(seen.empty());
  loop.advance(1.2);
  EXPECT_EQ(seen, (std::vector<std::string>{"a@1", "a2", "b@2"}));
  EXPECT_DOUBLE_EQ(loop.now(), 2.1);
}

TEST(VirtualRunLoop, RepeatingTimerUntilInvalidated) {
  VirtualRunLoop loop;
  int fired = 0;
  auto timer = Timer::scheduled(loop, 1.0, true, [&](Timer& t) {
    if (++fired == 3) t.invalidate();
  });
  loop.advance(10);
  EXPECT_EQ(fired, 3);
  EXPECT_FALSE(timer->isValid());
  EXPECT_EQ(loop.pendingTimers(), 0u);
}

TEST(VirtualRunLoop, WorkFromOtherThreadsArrivesOnTheMainThread) {
  VirtualRunLoop loop;
  GlobalQueue queue(2);
  std::atomic<bool> ranOffMain{false};
  bool arrivedOnMain = false;
  queue.async([&] {
    ranOffMain = !loop.isMainThread();
    loop.post([&] { arrivedOnMain = loop.isMainThread(); });
  });
  ASSERT_TRUE(loop.waitUntil([&] { return arrivedOnMain; }, 5));
  EXPECT_TRUE(ranOffMain);
  EXPECT_DOUBLE_EQ(loop.now(), 0.0);
}

TEST(VirtualRunLoop, RunStopsAtTheLimitOrOnQuit) {
  VirtualRunLoop loop;
  bool late = false;
  loop.postAfter(5, [&] { late = true; });
  EXPECT_FALSE(loop.run(2));
  EXPECT_FALSE(late);
  loop.postAfter(1, [&] { loop.quit(); });
  EXPECT_TRUE(loop.run(10));
  EXPECT_FALSE(late);
}

// The tests' measure of the main loop's gaps: a task that blocks is a gap of
// its length; the loop waiting for work is none.
TEST(MainLoopGap, ABlockedTaskCountsAndIdleTimeDoesNot) {
  VirtualRunLoop loop;
  bool done = false;
  std::thread other([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(60));  // the loop idles meanwhile
    loop.post([] { std::this_thread::sleep_for(std::chrono::milliseconds(80)); });
    loop.post([&] { done = true; });
  });
  const qvb::test::GapResult gap = qvb::test::longestMainLoopGap(loop, [&] { return done; });
  other.join();
  EXPECT_TRUE(gap.done);
  EXPECT_EQ(gap.turns, 2);
  EXPECT_GE(gap.longestSeconds, 0.075);
  EXPECT_LT(gap.longestSeconds, 0.135);
}

TEST(MainRunLoop, PostsFromOtherThreadsAndStopsAtTheLimit) {
  auto loop = makeMainRunLoop();
  std::atomic<int> order{0};
  int postedAt = 0;
  std::thread t([&] {
    loop->post([&] {
      postedAt = ++order;
      loop->quit();
    });
  });
  EXPECT_TRUE(loop->run(5));
  t.join();
  EXPECT_EQ(postedAt, 1);
  EXPECT_FALSE(loop->run(0.05));
}

// A delay no timeout holds (qvb-app's --run-for inf) waits, it does not
// wrap round to now; NaN and the past run at once.
TEST(MainRunLoop, DelaysBeyondWhatATimeoutHoldsWaitAndNaNRunsNow) {
  auto loop = makeMainRunLoop();
  std::vector<std::string> ran;
  for (double far : {1e300, std::numeric_limits<double>::infinity(), 4294968.0})
    loop->postAfter(far, [&ran, far] { ran.push_back("far " + std::to_string(far)); });
  for (double now : {std::numeric_limits<double>::quiet_NaN(), -1.0})
    loop->postAfter(now, [&ran] { ran.push_back("now"); });
  EXPECT_FALSE(loop->run(0.05));
  EXPECT_EQ(ran, (std::vector<std::string>{"now", "now"}));
}

TEST(NotificationCenter, DeliversByNameAndNotToRemovedObservers) {
  NotificationCenter center;
  std::vector<std::string> got;
  NotificationCenter::Token second = 0;
  center.addObserver("TabBarClick", [&](const Notification& n) {
    got.push_back("first:" + n.object.get<std::string>());
    center.removeObserver(second);  // removal during delivery is honoured
  });
  second = center.addObserver("TabBarClick", [&](const Notification&) { got.push_back("second"); });
  center.addObserver("other", [&](const Notification&) { got.push_back("other"); });
  center.post("TabBarClick", "2", {{"refreshMode", "1"}});
  EXPECT_EQ(got, (std::vector<std::string>{"first:2"}));
  EXPECT_EQ(center.observerCount("TabBarClick"), 1u);
}

namespace {

// Runs `step` on its own thread; a step still running after `seconds` is a
// deadlock, which no test can join, so the run ends there.
void endsWithin(double seconds, const std::function<void()>& step) {
  auto done = std::make_shared<std::promise<void>>();
  auto finished = done->get_future();
  std::thread([step, done] {
    step();
    done->set_value();
  }).detach();
  if (finished.wait_for(std::chrono::duration<double>(seconds)) != std::future_status::ready) {
    std::fprintf(stderr, "the run loop's teardown did not end: deadlock\n");
    std::_Exit(1);
  }
}

// What the app leaves pending at exit: a one-shot and a repeating timer the
// loop alone keeps, timers whose owner is kept only by another pending task
// (its destructor stops them), and a task whose destruction cancels a timer
// and posts more work.
void leaveEveryKindOfPendingWork(RunLoop& loop) {
  Timer::scheduled(loop, 5, false, [](Timer&) {});
  Timer::scheduled(loop, 1, true, [](Timer&) {});
  struct Owner {
    std::shared_ptr<Timer> countDown, video;
    ~Owner() {
      countDown->invalidate();
      video->invalidate();
    }
  };
  auto owner = std::make_shared<Owner>();
  owner->countDown = Timer::scheduled(loop, 1, true, [](Timer&) {});
  owner->video = Timer::scheduled(loop, 3, false, [](Timer&) {});
  loop.postAfter(20, [owner] {});
  auto other = loop.postAfter(30, [] {});
  struct OnDrop {
    std::function<void()> run;
    ~OnDrop() { run(); }
  };
  auto onDrop = std::make_shared<OnDrop>(OnDrop{[&loop, other] {
    loop.cancel(other);
    loop.post([] {});
    loop.postAfter(1, [] {});
  }});
  loop.post([onDrop] {});
  loop.postAfter(2, [onDrop] {});
}

}  // namespace

TEST(RunLoopTeardown, EndsWithEveryKindOfWorkPendingOnBothLoops) {
  endsWithin(5, [] {
    auto loop = std::make_unique<VirtualRunLoop>();
    leaveEveryKindOfPendingWork(*loop);
    loop->advance(0.5);
    loop.reset();
  });
  endsWithin(5, [] {
    auto loop = makeMainRunLoop();
    leaveEveryKindOfPendingWork(*loop);
    loop.reset();
  });
}

// Cancelling a task that holds the last reference to an owner of timers
// stops them from the owner's destructor, under no lock of the loop.
TEST(RunLoopTeardown, CancelDropsATaskWhoseOwnerStopsItsTimers) {
  endsWithin(5, [] {
    VirtualRunLoop loop;
    int fired = 0;
    struct Owner {
      std::shared_ptr<Timer> timer;
      ~Owner() { timer->invalidate(); }
    };
    auto owner = std::make_shared<Owner>();
    owner->timer = Timer::scheduled(loop, 1, true, [&fired](Timer&) { ++fired; });
    auto id = loop.postAfter(10, [owner] {});
    owner.reset();
    loop.cancel(id);
    loop.advance(5);
    EXPECT_EQ(fired, 0);
    EXPECT_EQ(loop.pendingTimers(), 0u);
  });
}
