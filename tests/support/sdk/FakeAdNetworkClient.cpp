/*
 * Records each registration, load and show in the shared log and then waits for the test to fire
 * the outcome. Registrations queue up in the client, whereas an advertisement's events go straight
 * to its current delegate on the calling thread. makeAd gives the same object to the app and to
 * the client's own list, so the test fires events on exactly what the app holds.
 */
#include "support/sdk/FakeAdNetworkClient.h"

namespace qvb::sdk {

void FakeAd::load() {
  ++loads;
  log_->add(AdNetworkCalls::load(*this));
}

void FakeAd::show(ui::ViewController* by) {
  ++shows;
  presenter = by;
  log_->add(AdNetworkCalls::show(*this));
}

namespace {
// Calls the delegate, if any, with the advertisement kept alive meanwhile.
template <class Event>
void fire(FakeAd& ad, Event event) {
  if (auto d = ad.delegate()) {
    // The handler may drop the last other reference to the advertisement; this one keeps `ad`
    // valid until the event returns.
    auto keep = ad.shared_from_this();
    event(*d);
  }
}
}  // namespace

void FakeAd::fireLoaded() {
  fire(*this, [this](AdDelegate& d) { d.adDidLoad(*this); });
}
void FakeAd::fireLoadFailed(const std::string& error) {
  fire(*this, [&](AdDelegate& d) { d.adDidFailToLoad(*this, error); });
}
void FakeAd::fireRendered() {
  fire(*this, [this](AdDelegate& d) { d.adDidRender(*this); });
}
void FakeAd::fireRenderFailed(long code, const std::string& message) {
  fire(*this, [&](AdDelegate& d) { d.adDidFailToRender(*this, code, message); });
}
void FakeAd::fireReward(bool verify) {
  fire(*this, [&](AdDelegate& d) { d.adRewardDidSucceed(*this, verify); });
}
void FakeAd::fireRewardFailed(const std::string& error) {
  fire(*this, [&](AdDelegate& d) { d.adRewardDidFail(*this, error); });
}
void FakeAd::fireClosed() {
  fire(*this, [this](AdDelegate& d) { d.adDidClose(*this); });
}

void FakeAdNetworkClient::registerAppId(const std::string& appId, RegisterCompletion completion) {
  log_->add(AdNetworkCalls::registerAppId(network_, appId));
  pending_.add(std::move(completion));
}

std::shared_ptr<Ad> FakeAdNetworkClient::makeAd(const AdRequest& request) {
  auto ad = std::make_shared<FakeAd>(network_, request, log_);
  ads_.push_back(ad);
  return ad;
}

bool FakeAdNetworkClient::fireRegistered(bool success) {
  auto completion = pending_.take();
  if (!completion) return false;
  // An empty completion still counts as fired: the result tells whether a registration waited.
  if (*completion) (*completion)(success);
  return true;
}

}  // namespace qvb::sdk
