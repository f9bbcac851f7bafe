// The internet connection's reachability, beside the host probe's.

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace qvb::fnd
