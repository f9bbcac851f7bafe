#pragma once
// An advertising network that answers as a script says, for qvb-app's
// --fakes "ads" section: loads succeed or fail, a shown advertisement
// becomes visible, gives its reward verdict and closes. Each step is traced
// as the stand-in's calls are.

#include <memory>
#include <string>

#include "sdk/AdNetworkClient.h"

namespace qvb::sdk {

struct AdScript {
  enum class Reward { Verified, Unverified, Failed, None };
  // A load ends with "loaded" (and, for sized interstitials, "rendered").
  bool loads = true;
  // What a rewarded video tells when shown, before it closes.
  Reward reward = Reward::Verified;
};

class ScriptedAdNetworkClient final : public AdNetworkClient {
 public:
  ScriptedAdNetworkClient(std::string network, AdScript script, Deliver deliver)
      : network_(std::move(network)), script_(script), deliver_(std::move(deliver)) {}
  void registerAppId(const std::string& appId, RegisterCompletion completion) override;
  std::shared_ptr<Ad> makeAd(const AdRequest& request) override;

 private:
  std::string network_;
  AdScript script_;
  Deliver deliver_;
};

}  // namespace qvb::sdk
