#include "sdk/WeiboClient.h"

namespace qvb::sdk {

namespace {
Call debugCall(bool on) { return Call("weibo", "debugMode").flag("on", on); }
Call registerCall(const std::string& appKey) { return Call("weibo", "register").arg("appKey", appKey); }
}  // namespace

void StandInWeiboClient::enableDebugMode(bool on) { announce(debugCall(on)); }
void StandInWeiboClient::registerApp(const std::string& appKey) {
  announce(registerCall(appKey), "registered; Weibo not installed");
}

void FakeWeiboClient::enableDebugMode(bool on) { log_->add(debugCall(on).clear()); }
void FakeWeiboClient::registerApp(const std::string& appKey) { log_->add(registerCall(appKey).clear()); }

}  // namespace qvb::sdk
