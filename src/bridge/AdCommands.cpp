/*
 * Carries out a page's advertisement commands. A load command builds a request, has a network
 * client make the advertisement and keeps it in the host's AdState; the matching show command
 * later presents it from the key window's root, and does nothing if none is held. Rewarded loads
 * are answered later, through a listener that holds the call, while the other kinds only log. The
 * opening of the Chapin interstitial stands apart: it goes to a shared object and uses no AdState.
 */
#include "bridge/AdCommands.h"

#include "bridge/BridgeHost.h"
#include "core/AppContext.h"
#include "foundation/Log.h"
#include "foundation/ValueBounds.h"
#include "services/ads/ChapinInterstitial.h"
#include "ui/Application.h"
#include "ui/Window.h"

namespace qvb {

namespace {

// Creates the state on first use, so load and show commands of one host meet in the same AdState.
AdState& adsOf(BridgeHost& host) {
  auto& ads = host.bridgeState().ads;
  if (!ads) ads = std::make_shared<AdState>();
  return *ads;
}

// Null when there is no key window or it has no root; the show commands pass that null on to the
// advertisement.
ui::ViewController* keyRoot() {
  auto window = ui::Application::shared().keyWindow();
  return window ? window->rootViewController().get() : nullptr;
}

// A body value written as text: absent (or null) is "(null)", a number its
// decimal text.
std::string textOrNull(const CommandCall& call, std::string_view key) {
  return call.textForm(key).value_or("(null)");
}

// Hears one rewarded video and answers the load that made it.
class RewardListener : public sdk::AdDelegate {
 public:
  // The call is kept by value because its answer comes from a callback, after the command itself
  // has returned.
  RewardListener(CommandCall call, bool verdicts) : call_(std::move(call)), verdicts_(verdicts) {}

  void adDidFailToLoad(sdk::Ad&, const std::string& error) override {
    fnd::log("reward video failed to load: " + error);
  }
  void adRewardDidSucceed(sdk::Ad& ad, bool verify) override {
    // Only stored here: the page gets it when the video closes, and only if verdicts_ is set.
    rewardstr_ = verify ? "1" : "0";
    fnd::log(std::string("verify:") + (verify ? "true" : "false") + " rewardName:" + ad.request().rewardName +
             " rewardMount:" + std::to_string(ad.request().rewardAmount));
  }
  void adRewardDidFail(sdk::Ad&, const std::string& error) override {
    fnd::log("reward failed: " + error);
    call_.reply("0");
  }
  void adDidClose(sdk::Ad&) override {
    // The placement network's video answers "1" on every close; the slot
    // network's its own verdict, "(null)" before one.
    call_.reply(verdicts_ ? rewardstr_ : std::optional<std::string>("1"));
  }

 private:
  CommandCall call_;
  bool verdicts_;
  // Empty until a verdict arrives. With verdicts_ set, a verdict of false makes the close reply
  // "0"; with it unset, the same close replies "1".
  std::optional<std::string> rewardstr_;
};

// Only logs what a non-rewarded advertisement tells.
class LoggingListener : public sdk::AdDelegate {
 public:
  void adDidLoad(sdk::Ad& ad) override {
    fnd::log(std::string(sdk::adKindName(ad.request().kind)) + " loaded");
  }
  void adDidFailToLoad(sdk::Ad& ad, const std::string& error) override {
    if (ad.request().kind == sdk::AdKind::Interstitial) {
      fnd::log("interstitial fail to load, Error : " + error);
    } else {
      fnd::log(std::string(sdk::adKindName(ad.request().kind)) + " failed to load: " + error);
    }
  }
  void adDidFailToRender(sdk::Ad& ad, long code, const std::string& message) override {
    fnd::log(std::string(sdk::adKindName(ad.request().kind)) + " failed to render: " + std::to_string(code) +
             " " + message);
  }
};

// One instance serves all non-rewarded advertisements, as it holds no state. The static keeps it
// alive, and makeAndLoad recognises it by its pointer.
std::shared_ptr<sdk::AdDelegate> loggingListener() {
  static const auto listener = std::make_shared<LoggingListener>();
  return listener;
}

// Makes, keeps and loads an advertisement with its listener.
std::shared_ptr<sdk::Ad> makeAndLoad(sdk::AdNetworkClient& network, const sdk::AdRequest& request,
                                     AdState& state, std::shared_ptr<sdk::AdDelegate> listener) {
  auto ad = network.makeAd(request);
  // The caller stores this null over its previous advertisement, so a later show finds nothing to
  // present.
  if (!ad) return nullptr;
  // Set before load, so that callbacks fired during loading already reach the listener.
  ad->setDelegate(listener);
  // Keeps a rewarded listener alive in the host's state; the shared logging one needs no entry.
  // The move must come after setDelegate, which still uses the pointer.
  if (listener != loggingListener()) state.listeners.push_back(std::move(listener));
  ad->load();
  return ad;
}

}  // namespace

void AdCommands::TXLoadRewardVideoAD(const CommandCall& call) {
  auto host = call.lockHost();
  if (!host) return;
  AdState& state = adsOf(*host);
  sdk::AdRequest request;
  request.kind = sdk::AdKind::RewardVideo;
  // A missing posID becomes an empty id here, whereas the other load commands send "(null)".
  request.id = call.textForm("posID").value_or("");
  request.muted = false;
  // False: a close is answered with "1", whatever verdict came before it.
  auto listener = std::make_shared<RewardListener>(call, false);
  // Takes the place of any advertisement loaded earlier, so show presents the latest one.
  state.rewardVideoAd = makeAndLoad(*AppContext::current().clients().placementAds, request, state, listener);
}

void AdCommands::TXShowRewardVideoAD(const CommandCall& call) {
  auto host = call.lockHost();
  if (!host) return;
  if (auto& ad = adsOf(*host).rewardVideoAd) ad->show(keyRoot());
}

void AdCommands::TXLoadInsertScreenAD(const CommandCall& call) {
  auto host = call.lockHost();
  if (!host) return;
  AdState& state = adsOf(*host);
  sdk::AdRequest request;
  request.kind = sdk::AdKind::Interstitial;
  request.id = textOrNull(call, "posID");
  state.interstitial =
      makeAndLoad(*AppContext::current().clients().placementAds, request, state, loggingListener());
}

void AdCommands::TXShowInsertScreenAD(const CommandCall& call) {
  auto host = call.lockHost();
  if (!host) return;
  if (auto& ad = adsOf(*host).interstitial) ad->show(keyRoot());
}

void AdCommands::loadRewardVideoAd(const CommandCall& call) {
  auto host = call.lockHost();
  if (!host) return;
  AdState& state = adsOf(*host);
  sdk::AdRequest request;
  request.kind = sdk::AdKind::RewardVideo;
  request.id = textOrNull(call, "adId");
  request.userId = textOrNull(call, "userId");
  request.rewardName = textOrNull(call, "name");
  request.extra = textOrNull(call, "info");
  // Read as an integer, unlike the neighbouring fields, which go out as text with "(null)" for a
  // missing one.
  request.rewardAmount = fnd::integerValue(fnd::member(call.body, "num"));
  // True: the close is answered with the verdict the network gave. This slot is also separate from
  // the one TXLoadRewardVideoAD fills, so both kinds can be held at once.
  auto listener = std::make_shared<RewardListener>(call, true);
  state.rewardedVideoAd = makeAndLoad(*AppContext::current().clients().slotAds, request, state, listener);
}

void AdCommands::showRewardVideoAd(const CommandCall& call) {
  auto host = call.lockHost();
  if (!host) return;
  if (auto& ad = adsOf(*host).rewardedVideoAd) ad->show(keyRoot());
}

void AdCommands::loadFullScreenVideoAd(const CommandCall& call) {
  auto host = call.lockHost();
  if (!host) return;
  AdState& state = adsOf(*host);
  sdk::AdRequest request;
  request.kind = sdk::AdKind::FullScreenVideo;
  request.id = textOrNull(call, "adId");
  state.myfullscreenAds =
      makeAndLoad(*AppContext::current().clients().slotAds, request, state, loggingListener());
}

void AdCommands::showFullVoideoAd(const CommandCall& call) {
  auto host = call.lockHost();
  if (!host) return;
  ui::ViewController* root = keyRoot();
  // Set before show so that it applies to the presentation. It changes the root controller itself
  // and is not put back here. Without a root this step is skipped, but show is still called.
  if (root) root->setModalPresentationStyle(ui::ModalPresentationStyle::FullScreen);
  if (auto& ad = adsOf(*host).myfullscreenAds) ad->show(root);
}

// Does not lock the host and keeps nothing for a later show command; id, width and height are
// handed over in one call.
void AdCommands::openInterstitial(const CommandCall& call) {
  ChapinInterstitial::shareChapinInterstitial().ChapinInterstitialAdid(
      textOrNull(call, "adId"), fnd::sizeValue(fnd::member(call.body, "width")),
      fnd::sizeValue(fnd::member(call.body, "height")));
}

}  // namespace qvb
