#include "sdk/WeiboClient.h"

namespace qvb::sdk {

Call WeiboCalls::enableDebugMode(bool on) { return Call("weibo", "debugMode").flag("on", on); }
Call WeiboCalls::registerApp(const std::string& appKey) {
  return Call("weibo", "register").arg("appKey", appKey);
}

void StandInWeiboClient::enableDebugMode(bool on) { announce(WeiboCalls::enableDebugMode(on)); }
void StandInWeiboClient::registerApp(const std::string& appKey) {
  announce(WeiboCalls::registerApp(appKey), "registered; Weibo not installed");
}

}  // namespace qvb::sdk
