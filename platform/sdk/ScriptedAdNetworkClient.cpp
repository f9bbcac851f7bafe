/*
 * Plays an advertisement's life from a script. makeAd gives a new ad its own copy of the script
 * and delivery hook; load then sets loaded_, without which show is announced but tells the
 * delegate nothing. Delegate events go through deliverWith.
 */
#include "sdk/ScriptedAdNetworkClient.h"

namespace qvb::sdk {

namespace {

class ScriptedAd final : public Ad {
 public:
  ScriptedAd(std::string network, AdRequest request, AdScript script, Deliver deliver)
      : Ad(std::move(network), std::move(request)), script_(script), deliver_(std::move(deliver)) {}

  void load() override {
    announce(AdNetworkCalls::load(*this), script_.loads ? "loaded" : "no fill");
    // Holding self keeps the ad alive until the delivery runs.
    deliverWith(deliver_, [self = shared(), loads = script_.loads] {
      auto d = self->delegate();
      if (!d) return;
      if (!loads) {
        d->adDidFailToLoad(*self, "no fill");
        return;
      }
      // Set before adDidLoad, so the delegate can call show from inside that callback.
      self->loaded_ = true;
      d->adDidLoad(*self);
      if (self->request().kind == AdKind::ExpressInterstitial) d->adDidRender(*self);
    });
  }

  void show(ui::ViewController*) override {
    announce(AdNetworkCalls::show(*this), loaded_ ? "shown" : "not loaded");
    if (!loaded_) return;
    deliverWith(deliver_, [self = shared(), reward = script_.reward] {
      auto d = self->delegate();
      if (!d) return;
      d->adWillBecomeVisible(*self);
      // The verdict falls between becoming visible and closing. Other kinds, and Reward::None,
      // close without one.
      if (self->request().kind == AdKind::RewardVideo) {
        if (reward == AdScript::Reward::Verified || reward == AdScript::Reward::Unverified)
          d->adRewardDidSucceed(*self, reward == AdScript::Reward::Verified);
        if (reward == AdScript::Reward::Failed) d->adRewardDidFail(*self, "reward refused");
      }
      d->adWillClose(*self);
      d->adDidClose(*self);
    });
  }

 private:
  // shared_from_this needs an ad already owned by a shared_ptr, which makeAd provides.
  std::shared_ptr<ScriptedAd> shared() { return std::static_pointer_cast<ScriptedAd>(shared_from_this()); }

  AdScript script_;
  Deliver deliver_;
  bool loaded_ = false;
};

}  // namespace

void ScriptedAdNetworkClient::registerAppId(const std::string& appId, RegisterCompletion completion) {
  announce(AdNetworkCalls::registerAppId(network_, appId), "success");
  if (completion) deliverWith(deliver_, [completion] { completion(true); });
}

std::shared_ptr<Ad> ScriptedAdNetworkClient::makeAd(const AdRequest& request) {
  return std::make_shared<ScriptedAd>(network_, request, script_, deliver_);
}

}  // namespace qvb::sdk
