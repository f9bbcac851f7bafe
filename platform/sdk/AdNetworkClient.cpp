#include "sdk/AdNetworkClient.h"

#include "foundation/Text.h"

namespace qvb::sdk {

namespace {

class StandInAd final : public Ad {
 public:
  StandInAd(std::string network, AdRequest request, Deliver deliver)
      : Ad(std::move(network), std::move(request)), deliver_(std::move(deliver)) {}
  void load() override {
    announce(AdNetworkCalls::load(*this), StandInAdNetworkClient::kNoNetwork);
    // Capturing the shared pointer keeps the ad alive until the callback has run, even if its
    // owner lets go of it. The delegate is looked up only then, so one that has gone by that time
    // is skipped.
    deliverWith(deliver_, [self = shared_from_this()] {
      if (auto d = self->delegate()) d->adDidFailToLoad(*self, StandInAdNetworkClient::kNoNetwork);
    });
  }
  void show(ui::ViewController*) override { announce(AdNetworkCalls::show(*this), "not loaded"); }

 private:
  Deliver deliver_;
};

}  // namespace

const char* adKindName(AdKind kind) {
  switch (kind) {
    case AdKind::RewardVideo:
      return "rewardVideo";
    case AdKind::Interstitial:
      return "interstitial";
    case AdKind::FullScreenVideo:
      return "fullScreenVideo";
    case AdKind::ExpressInterstitial:
      return "expressInterstitial";
  }
  // Reached only by a value outside the enumerators, such as a cast integer.
  return "unknown";
}

Call AdNetworkCalls::load(const Ad& ad) {
  const AdRequest& r = ad.request();
  Call call(ad.network(), "load");
  call.arg("kind", adKindName(r.kind)).arg("id", r.id);
  // These fields are recorded for a rewarded video only; for other kinds they would just show the
  // request's defaults.
  if (r.kind == AdKind::RewardVideo)
    call.arg("userId", r.userId)
        .arg("rewardName", r.rewardName)
        .arg("rewardAmount", r.rewardAmount)
        .arg("extra", r.extra)
        .flag("muted", r.muted);
  if (r.kind == AdKind::ExpressInterstitial)
    call.arg("width", fnd::formatFixed(r.width, 1)).arg("height", fnd::formatFixed(r.height, 1));
  return call;
}

Call AdNetworkCalls::show(const Ad& ad) {
  return Call(ad.network(), "show").arg("kind", adKindName(ad.request().kind)).arg("id", ad.request().id);
}

std::shared_ptr<Ad> StandInAdNetworkClient::makeAd(const AdRequest& request) {
  // The ad has to be owned by a shared_ptr, because load() calls shared_from_this().
  return std::make_shared<StandInAd>(network_, request, deliver_);
}

Call AdNetworkCalls::registerAppId(const std::string& network, const std::string& appId) {
  return Call(network, "register").arg("appId", appId);
}

void StandInAdNetworkClient::registerAppId(const std::string& appId, RegisterCompletion completion) {
  announce(AdNetworkCalls::registerAppId(network_, appId), "success");
  // The completion is captured by value, as the callback may run after this function has returned.
  // An empty one is not scheduled at all.
  if (completion) deliverWith(deliver_, [completion] { completion(true); });
}

}  // namespace qvb::sdk
