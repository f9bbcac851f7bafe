#include "sdk/WeChatClient.h"

namespace qvb::sdk {

Call WeChatCalls::registerApp(const std::string& appId, const std::string& universalLink) {
  return Call("wechat", "register").arg("appId", appId).arg("universalLink", universalLink);
}

void StandInWeChatClient::registerApp(const std::string& appId, const std::string& universalLink) {
  announce(WeChatCalls::registerApp(appId, universalLink), "registered; WeChat not installed");
}

}  // namespace qvb::sdk
