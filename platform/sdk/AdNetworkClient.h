#pragma once
// An advertising network's client; the app registers two networks at launch,
// each with its own app id.

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "sdk/Call.h"

namespace qvb::sdk {

class AdNetworkClient {
 public:
  using RegisterCompletion = std::function<void(bool success)>;
  virtual ~AdNetworkClient() = default;
  // The completion comes later, on a thread of the client's choosing.
  virtual void registerAppId(const std::string& appId, RegisterCompletion completion) = 0;
};

// Registration is local to the client, so it succeeds without a network.
class StandInAdNetworkClient final : public AdNetworkClient {
 public:
  // `network` names the client in the trace ("ads.slot", "ads.placement").
  explicit StandInAdNetworkClient(std::string network, Deliver deliver = {})
      : network_(std::move(network)), deliver_(std::move(deliver)) {}
  void registerAppId(const std::string& appId, RegisterCompletion completion) override;

 private:
  std::string network_;
  Deliver deliver_;
};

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
  std::mutex mutex_;
  std::deque<RegisterCompletion> pending_;
};

}  // namespace qvb::sdk
