#pragma once
// An advertising network's client; the app registers two networks at launch,
// each with its own app id.

#include <functional>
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

// How each call is written down, by the stand-in and the recording fake
// alike. `network` names the client ("ads.slot", "ads.placement").
struct AdNetworkCalls {
  static Call registerAppId(const std::string& network, const std::string& appId);
};

// Registration is local to the client, so it succeeds without a network.
class StandInAdNetworkClient final : public AdNetworkClient {
 public:
  explicit StandInAdNetworkClient(std::string network, Deliver deliver = {})
      : network_(std::move(network)), deliver_(std::move(deliver)) {}
  void registerAppId(const std::string& appId, RegisterCompletion completion) override;

 private:
  std::string network_;
  Deliver deliver_;
};

}  // namespace qvb::sdk
