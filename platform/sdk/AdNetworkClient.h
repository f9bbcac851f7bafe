#pragma once
// An advertising network's client; the app registers two networks at launch,
// each with its own app id.

#include <functional>
#include <memory>
#include <string>

#include "sdk/Call.h"

namespace qvb::ui {
class ViewController;
}

namespace qvb::sdk {

// The kinds of advertisement pages ask for.
enum class AdKind { RewardVideo, Interstitial, FullScreenVideo, ExpressInterstitial };
const char* adKindName(AdKind kind);

struct AdRequest {
  AdKind kind = AdKind::RewardVideo;
  // The network's slot or placement identifier.
  std::string id;
  // A rewarded video of the slot network: who is rewarded with what.
  std::string userId;
  std::string rewardName;
  long long rewardAmount = 0;
  std::string extra;
  // An express interstitial's size, in points.
  double width = 0;
  double height = 0;
  // A rewarded video of the placement network plays with sound unless muted.
  bool muted = true;
};

class Ad;

// An advertisement's events, on the thread the network chooses; every
// member defaults to nothing.
class AdDelegate {
 public:
  virtual ~AdDelegate() = default;
  virtual void adDidLoad(Ad& ad) {}
  virtual void adDidFailToLoad(Ad& ad, const std::string& error) {}
  virtual void adDidRender(Ad& ad) {}
  virtual void adDidFailToRender(Ad& ad, long code, const std::string& message) {}
  virtual void adWillBecomeVisible(Ad& ad) {}
  virtual void adDidClick(Ad& ad) {}
  // A rewarded video's verdict from the network's server.
  virtual void adRewardDidSucceed(Ad& ad, bool verify) {}
  virtual void adRewardDidFail(Ad& ad, const std::string& error) {}
  virtual void adWillClose(Ad& ad) {}
  virtual void adDidClose(Ad& ad) {}
};

// One advertisement of a network: made for a request, loaded, then shown.
class Ad : public std::enable_shared_from_this<Ad> {
 public:
  Ad(std::string network, AdRequest request) : network_(std::move(network)), request_(std::move(request)) {}
  virtual ~Ad() = default;
  const std::string& network() const { return network_; }
  const AdRequest& request() const { return request_; }
  // Held weakly.
  void setDelegate(std::weak_ptr<AdDelegate> delegate) { delegate_ = std::move(delegate); }
  std::shared_ptr<AdDelegate> delegate() const { return delegate_.lock(); }

  virtual void load() = 0;
  // Shows over `presenter` (may be null) when loaded; otherwise nothing.
  virtual void show(ui::ViewController* presenter) = 0;

 private:
  std::string network_;
  AdRequest request_;
  std::weak_ptr<AdDelegate> delegate_;
};

class AdNetworkClient {
 public:
  using RegisterCompletion = std::function<void(bool success)>;
  virtual ~AdNetworkClient() = default;
  // The completion comes later, on a thread of the client's choosing.
  virtual void registerAppId(const std::string& appId, RegisterCompletion completion) = 0;
  // A new advertisement for the request; nothing is fetched before load().
  virtual std::shared_ptr<Ad> makeAd(const AdRequest& request) = 0;
};

// How each call is written down, by the stand-in and the recording fake
// alike. `network` names the client ("ads.slot", "ads.placement").
struct AdNetworkCalls {
  static Call registerAppId(const std::string& network, const std::string& appId);
  static Call load(const Ad& ad);
  static Call show(const Ad& ad);
};

// Registration is local to the client, so it succeeds without a network;
// every load fails with "no network", so nothing is ever shown.
class StandInAdNetworkClient final : public AdNetworkClient {
 public:
  static constexpr const char* kNoNetwork = "no network";
  explicit StandInAdNetworkClient(std::string network, Deliver deliver = {})
      : network_(std::move(network)), deliver_(std::move(deliver)) {}
  void registerAppId(const std::string& appId, RegisterCompletion completion) override;
  std::shared_ptr<Ad> makeAd(const AdRequest& request) override;

 private:
  std::string network_;
  Deliver deliver_;
};

}  // namespace qvb::sdk
