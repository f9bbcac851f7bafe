#include "sdk/AdNetworkClient.h"

namespace qvb::sdk {

void StandInAdNetworkClient::registerAppId(const std::string& appId, RegisterCompletion completion) {
  announce(Call(network_, "register").arg("appId", appId), "success");
  if (completion) deliverWith(deliver_, [completion] { completion(true); });
}

void FakeAdNetworkClient::registerAppId(const std::string& appId, RegisterCompletion completion) {
  log_->add(Call(network_, "register").arg("appId", appId).clear());
  std::lock_guard lock(mutex_);
  pending_.push_back(std::move(completion));
}

bool FakeAdNetworkClient::fireRegistered(bool success) {
  std::unique_lock lock(mutex_);
  if (pending_.empty()) return false;
  auto completion = std::move(pending_.front());
  pending_.pop_front();
  lock.unlock();
  if (completion) completion(success);
  return true;
}

}  // namespace qvb::sdk
