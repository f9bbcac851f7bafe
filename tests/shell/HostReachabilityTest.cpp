// The configured host's reachability asked off the shared queues: answers on
// the main queue in the order asked, a forced status, nothing after the
// service has gone.

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "shell/HostReachability.h"
#include "support/TestContext.h"

namespace qvb::test {
namespace {

using Status = fnd::Reachability::Status;

TEST(HostReachability, AnswersOnTheMainQueueInTheOrderAsked) {
  TestContext t;
  std::vector<int> order;
  std::vector<Status> statuses;
  for (int i = 0; i < 3; ++i)
    HostReachability::shared().currentStatus([&, i](Status status) {
      EXPECT_TRUE(t.loop().isMainThread());
      order.push_back(i);
      statuses.push_back(status);
    });
  EXPECT_TRUE(order.empty()) << "answered before the call returned";
  ASSERT_TRUE(t.loop().waitUntil([&] { return order.size() == 3; }));
  EXPECT_EQ(order, (std::vector{0, 1, 2}));
  // 127.0.0.1, the tests' host, resolves.
  EXPECT_EQ(statuses, std::vector<Status>(3, t.ctx().reachability().currentStatus()));
  EXPECT_NE(statuses[0], Status::NotReachable);

  std::optional<Status> forced;
  t.ctx().reachability().setForcedStatus(Status::NotReachable);
  HostReachability::shared().currentStatus([&](Status status) { forced = status; });
  EXPECT_FALSE(forced);
  ASSERT_TRUE(t.loop().waitUntil([&] { return forced.has_value(); }));
  EXPECT_EQ(forced, Status::NotReachable);
}

TEST(HostReachability, NothingIsAnsweredOnceTheServiceHasGone) {
  TestContext t;
  bool answered = false;
  auto service = std::make_unique<HostReachability>(t.ctx());
  service->currentStatus([&](Status) { answered = true; });
  service.reset();
  t.loop().waitUntil([&] { return answered; }, 0.3);
  EXPECT_FALSE(answered);
}

}  // namespace
}  // namespace qvb::test
