// A host's reachability asked without holding the caller's thread: answers
// on the main queue in the order asked, a forced status, nothing after the
// test has gone.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

#include "foundation/Reachability.h"
#include "foundation/RunLoop.h"

namespace qvb::fnd {
namespace {

using Status = Reachability::Status;

// Each callback takes its own copy of i, so the recorded order shows which question was answered
// when. The other captures are references to locals, which stay alive because the test waits for
// all three answers.
TEST(HostReachability, AnswersOnTheMainQueueInTheOrderAsked) {
  VirtualRunLoop loop;
  Reachability test("127.0.0.1");
  std::vector<int> order;
  std::vector<Status> statuses;
  for (int i = 0; i < 3; ++i)
    test.currentStatus(loop, [&, i](Status status) {
      EXPECT_TRUE(loop.isMainThread());
      order.push_back(i);
      statuses.push_back(status);
    });
  EXPECT_TRUE(order.empty()) << "answered before the call returned";
  ASSERT_TRUE(loop.waitUntil([&] { return order.size() == 3; }));
  EXPECT_EQ(order, (std::vector{0, 1, 2}));
  // 127.0.0.1 resolves.
  EXPECT_EQ(statuses, std::vector<Status>(3, test.currentStatus()));
  EXPECT_NE(statuses[0], Status::NotReachable);

  std::optional<Status> forced;
  // A forced status still arrives through the loop and not inside the call, so callers see the
  // same sequence with or without it.
  test.setForcedStatus(Status::NotReachable);
  test.currentStatus(loop, [&](Status status) { forced = status; });
  EXPECT_FALSE(forced);
  ASSERT_TRUE(loop.waitUntil([&] { return forced.has_value(); }));
  EXPECT_EQ(forced, Status::NotReachable);
}

TEST(HostReachability, ANameThatDoesNotResolveIsNotReachable) {
  VirtualRunLoop loop;
  Reachability test("");
  std::optional<Status> status;
  test.currentStatus(loop, [&](Status s) { status = s; });
  // A failed lookup must still produce an answer; silence would make this wait fail.
  ASSERT_TRUE(loop.waitUntil([&] { return status.has_value(); }));
  EXPECT_EQ(status, Status::NotReachable);
}

TEST(HostReachability, NothingIsAnsweredOnceTheTestHasGone) {
  VirtualRunLoop loop;
  bool answered = false;
  auto test = std::make_unique<Reachability>("127.0.0.1");
  test->currentStatus(loop, [&](Status) { answered = true; });
  // The loop has not run since the question was asked, so no answer can have been delivered yet,
  // and whatever is pending must be dropped.
  test.reset();
  // This wait is meant to run out, so its result is ignored.
  loop.waitUntil([&] { return answered; }, 0.3);
  EXPECT_FALSE(answered);
}

}  // namespace
}  // namespace qvb::fnd
