#include <gtest/gtest.h>

#include "Launches.h"
#include "services/device/KeyChainStore.h"

using namespace qvb;
using namespace qvb::test;

// Start-up advances the flag once per launch; pages read it after.
TEST(FirstLaunchFlag, ReadsOneDuringTheFirstLaunchAndZeroAfter) {
  Installation install;
  const char* expected[] = {"1", "0", "0"};
  for (int n = 0; n < 3; ++n) {
    SCOPED_TRACE("launch " + std::to_string(n + 1));
    auto launch = install.launch();
    if (n == 0) {
      EXPECT_EQ(KeyChainStore::getFirstLoad(), std::nullopt);
    }
    KeyChainStore::saveFirstLoad();
    EXPECT_EQ(KeyChainStore::getFirstLoad(), expected[n]);
  }
}

// A value start-up never writes still proves an earlier launch, and settles
// on "0", so pages only ever see nil, "1" or "0".
TEST(FirstLaunchFlag, AnUnexpectedValueCountsAsALaterLaunch) {
  const fnd::Value odd[] = {"yes", "", "2", 1, true};
  for (const fnd::Value& value : odd) {
    SCOPED_TRACE(value.dump());
    Installation install;
    auto launch = install.launch();
    launch->ctx().userDefaults().setObject("firstOpen", value);
    KeyChainStore::saveFirstLoad();
    EXPECT_EQ(KeyChainStore::getFirstLoad(), "0");
  }
}
