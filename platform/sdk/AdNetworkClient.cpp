#include "sdk/AdNetworkClient.h"

namespace qvb::sdk {

Call AdNetworkCalls::registerAppId(const std::string& network, const std::string& appId) {
  return Call(network, "register").arg("appId", appId);
}

void StandInAdNetworkClient::registerAppId(const std::string& appId, RegisterCompletion completion) {
  announce(AdNetworkCalls::registerAppId(network_, appId), "success");
  if (completion) deliverWith(deliver_, [completion] { completion(true); });
}

}  // namespace qvb::sdk
