#pragma once
// A sized interstitial of the slot network, shown as soon as it has
// rendered. One per process; main thread.

#include <memory>
#include <string>

#include "sdk/AdNetworkClient.h"

namespace qvb {

class AppContext;

class ChapinInterstitial : public sdk::AdDelegate, public std::enable_shared_from_this<ChapinInterstitial> {
 public:
  explicit ChapinInterstitial(AppContext& ctx) : ctx_(ctx) {}
  static ChapinInterstitial& shareChapinInterstitial();

  // Requests an interstitial of `width` × `height` points (numbers read
  // from the texts; 0 for one that is none) for the slot, replacing the
  // advertisement kept before.
  void ChapinInterstitialAdid(const std::string& adId, double width, double Height);
  // Shows the kept advertisement from the key window's root controller.
  void startChapinInterstitialAd();

  const std::shared_ptr<sdk::Ad>& interstitialAd() const { return interstitialAd_; }

  void adDidLoad(sdk::Ad& ad) override;
  void adDidFailToLoad(sdk::Ad& ad, const std::string& error) override;
  void adDidRender(sdk::Ad& ad) override;
  void adDidFailToRender(sdk::Ad& ad, long code, const std::string& message) override;
  void adWillBecomeVisible(sdk::Ad& ad) override;
  void adDidClick(sdk::Ad& ad) override;
  void adWillClose(sdk::Ad& ad) override;
  void adDidClose(sdk::Ad& ad) override;

 private:
  AppContext& ctx_;
  std::shared_ptr<sdk::Ad> interstitialAd_;
};

}  // namespace qvb
