#pragma once
// An advertising network's client that records its registrations and holds
// their completions for the test to fire.

#include <memory>
#include <string>

#include "sdk/AdNetworkClient.h"
#include "support/sdk/CallLog.h"

namespace qvb::sdk {

class FakeAdNetworkClient final : public AdNetworkClient {
 public:
  FakeAdNetworkClient(std::string network, std::shared_ptr<CallLog> log)
      : network_(std::move(network)), log_(std::move(log)) {}
  void registerAppId(const std::string& appId, RegisterCompletion completion) override;
  // Fires the oldest waiting registration; false when none waits.
  bool fireRegistered(bool success);

 private:
  std::string network_;
  std::shared_ptr<CallLog> log_;
  Pending<RegisterCompletion> pending_;
};

}  // namespace qvb::sdk
