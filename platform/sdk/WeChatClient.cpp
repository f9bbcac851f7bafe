#include "sdk/WeChatClient.h"

namespace qvb::sdk {

namespace {
Call registerCall(const std::string& appId, const std::string& universalLink) {
  return Call("wechat", "register").arg("appId", appId).arg("universalLink", universalLink);
}
}  // namespace

void StandInWeChatClient::registerApp(const std::string& appId, const std::string& universalLink) {
  announce(registerCall(appId, universalLink), "registered; WeChat not installed");
}

void FakeWeChatClient::registerApp(const std::string& appId, const std::string& universalLink) {
  log_->add(registerCall(appId, universalLink).clear());
}

}  // namespace qvb::sdk
