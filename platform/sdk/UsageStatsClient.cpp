#include "sdk/UsageStatsClient.h"

namespace qvb::sdk {

namespace {
Call usageStart(const std::string& appKey, const std::string& channel) {
  return Call("stats.usage", "start").arg("appKey", appKey).arg("channel", channel);
}
Call visitStart(const std::string& appKey) { return Call("stats.visit", "start").arg("appKey", appKey); }
}  // namespace

void StandInUsageStatsClient::start(const std::string& appKey, const std::string& channel) {
  announce(usageStart(appKey, channel), "counting on the device only");
}
void StandInVisitStatsClient::start(const std::string& appKey) {
  announce(visitStart(appKey), "counting on the device only");
}
void FakeUsageStatsClient::start(const std::string& appKey, const std::string& channel) {
  log_->add(usageStart(appKey, channel).clear());
}
void FakeVisitStatsClient::start(const std::string& appKey) { log_->add(visitStart(appKey).clear()); }

}  // namespace qvb::sdk
