#include "support/sdk/FakeAdNetworkClient.h"

namespace qvb::sdk {

void FakeAdNetworkClient::registerAppId(const std::string& appId, RegisterCompletion completion) {
  log_->add(AdNetworkCalls::registerAppId(network_, appId));
  pending_.add(std::move(completion));
}

bool FakeAdNetworkClient::fireRegistered(bool success) {
  auto completion = pending_.take();
  if (!completion) return false;
  if (*completion) (*completion)(success);
  return true;
}

}  // namespace qvb::sdk
