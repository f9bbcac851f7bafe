#pragma once
// Advertisements a page loads and later shows, of both networks. Only the
// rewarded videos answer: each replies to the callback of the load that made
// it, never to another command's.

#include <memory>
#include <vector>

#include "bridge/BridgeCommands.h"
#include "sdk/AdNetworkClient.h"

namespace qvb {

// The last advertisement of each kind (a new load replaces it), and the
// listeners of the rewarded videos, kept while the page lives: a replaced
// advertisement that is showing still answers its own load when it closes.
struct AdState {
  std::shared_ptr<sdk::Ad> interstitial;     // placement network
  std::shared_ptr<sdk::Ad> rewardVideoAd;    // placement network
  std::shared_ptr<sdk::Ad> myfullscreenAds;  // slot network
  std::shared_ptr<sdk::Ad> rewardedVideoAd;  // slot network
  std::vector<std::shared_ptr<sdk::AdDelegate>> listeners;
};

class AdCommands {
 public:
  AdCommands() = delete;

  static void TXLoadRewardVideoAD(const CommandCall& call);
  static void TXShowRewardVideoAD(const CommandCall& call);
  static void TXLoadInsertScreenAD(const CommandCall& call);
  static void TXShowInsertScreenAD(const CommandCall& call);
  static void loadRewardVideoAd(const CommandCall& call);
  static void showRewardVideoAd(const CommandCall& call);
  static void loadFullScreenVideoAd(const CommandCall& call);
  static void showFullVoideoAd(const CommandCall& call);
  static void openInterstitial(const CommandCall& call);
};

}  // namespace qvb
