// The cellular-data state reaches its block on a background queue, never on
// the thread that asked, as the phone reports it.

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>
#include <utility>

#include "device/Devices.h"

namespace qvb::dev {
namespace {

TEST(CellularData, TheStateIsReportedOnABackgroundQueue) {
  fnd::GlobalQueue queue(1);
  FakeCellularData fake;
  const CellularData& defaults = *Devices::defaults().cellularData;
  EXPECT_EQ(defaults.restrictedState(), CellularRestriction::Unknown);
  EXPECT_EQ(Devices::defaults().wifi->currentNetwork(), std::nullopt);

  for (auto state : {CellularRestriction::Restricted, CellularRestriction::NotRestricted}) {
    fake.setRestrictedState(state);
    std::promise<std::pair<CellularRestriction, std::thread::id>> report;
    auto reported = report.get_future();
    fake.reportRestrictedState(queue, [&report](CellularRestriction s) {
      report.set_value({s, std::this_thread::get_id()});
    });
    ASSERT_EQ(reported.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    auto [got, thread] = reported.get();
    EXPECT_EQ(got, state);
    EXPECT_NE(thread, std::this_thread::get_id());
  }
}

}  // namespace
}  // namespace qvb::dev
