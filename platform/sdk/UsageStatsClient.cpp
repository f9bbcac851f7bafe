#include "sdk/UsageStatsClient.h"

namespace qvb::sdk {

Call UsageStatsCalls::start(const std::string& appKey, const std::string& channel) {
  return Call("stats.usage", "start").arg("appKey", appKey).arg("channel", channel);
}
Call VisitStatsCalls::start(const std::string& appKey) {
  return Call("stats.visit", "start").arg("appKey", appKey);
}

void StandInUsageStatsClient::start(const std::string& appKey, const std::string& channel) {
  announce(UsageStatsCalls::start(appKey, channel), "counting on the device only");
}
void StandInVisitStatsClient::start(const std::string& appKey) {
  announce(VisitStatsCalls::start(appKey), "counting on the device only");
}

}  // namespace qvb::sdk
