/*
 * Requests a slot advertisement and shows it once it reports a successful render; the end of
 * loading alone does not put it on screen. A request stores the new advertisement, registers this
 * object as its delegate and starts the load. The render callback then goes through the same show
 * method that callers may use directly. The other callbacks only log.
 */
#include "services/ads/ChapinInterstitial.h"

#include "core/AppContext.h"
#include "foundation/Log.h"
#include "foundation/ValueBounds.h"
#include "ui/Application.h"
#include "ui/Window.h"

namespace qvb {

namespace {

// The shared object is owned by the context; the advertisement holds it as
// its delegate without keeping it alive.
struct Holder {
  // The object is made by make_shared because weak_from_this gives an empty pointer when no
  // shared_ptr owns the object, and the advertisement would then have no delegate to call.
  explicit Holder(AppContext& ctx) : object(std::make_shared<ChapinInterstitial>(ctx)) {}
  std::shared_ptr<ChapinInterstitial> object;
};

}  // namespace

ChapinInterstitial& ChapinInterstitial::shareChapinInterstitial() {
  return *AppContext::current().shared<Holder>().object;
}

void ChapinInterstitial::ChapinInterstitialAdid(const std::string& adId, double width, double Height) {
  sdk::AdRequest request;
  request.kind = sdk::AdKind::ExpressInterstitial;
  request.id = adId;
  request.width = static_cast<float>(fnd::boundedSize(width));
  request.height = static_cast<float>(fnd::boundedSize(Height));
  interstitialAd_ = ctx_.clients().slotAds->makeAd(request);
  // The delegate is set before the load starts, so a callback raised early in the load already
  // finds it.
  interstitialAd_->setDelegate(weak_from_this());
  interstitialAd_->load();
}

void ChapinInterstitial::startChapinInterstitialAd() {
  // Before the first request there is nothing to show, and the call does nothing.
  if (!interstitialAd_) return;
  auto window = ui::Application::shared().keyWindow();
  interstitialAd_->show(window ? window->rootViewController().get() : nullptr);
}

void ChapinInterstitial::adDidLoad(sdk::Ad&) { fnd::log("interstitialAdDidLoad"); }

void ChapinInterstitial::adDidFailToLoad(sdk::Ad&, const std::string& error) {
  fnd::log("interstitialAdDidFailToLoad: " + error);
}

void ChapinInterstitial::adDidRender(sdk::Ad& ad) {
  fnd::log("interstitialAdRenderSuccess");
  // A replaced advertisement that renders late is not shown, and neither is
  // its replacement before it has rendered itself.
  if (&ad == interstitialAd_.get()) startChapinInterstitialAd();
}

void ChapinInterstitial::adDidFailToRender(sdk::Ad&, long code, const std::string& message) {
  fnd::log("interstitialAdRenderFail");
  fnd::log("error code : " + std::to_string(code) + " , error message : " + message);
}

void ChapinInterstitial::adWillBecomeVisible(sdk::Ad&) { fnd::log("interstitialAdWillVisible"); }
void ChapinInterstitial::adDidClick(sdk::Ad&) { fnd::log("interstitialAdDidClick"); }
void ChapinInterstitial::adWillClose(sdk::Ad&) { fnd::log("interstitialAdWillClose"); }
void ChapinInterstitial::adDidClose(sdk::Ad&) { fnd::log("interstitialAdDidClose"); }

}  // namespace qvb
