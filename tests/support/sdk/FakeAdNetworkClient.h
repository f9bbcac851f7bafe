#pragma once
// An advertising network's client that records its registrations and
// advertisements and holds their completions and events for the test to fire.

#include <memory>
#include <string>
#include <vector>

#include "sdk/AdNetworkClient.h"
#include "support/sdk/CallLog.h"

namespace qvb::sdk {

// An advertisement whose events the test fires, at once, on its own thread.
class FakeAd final : public Ad {
 public:
  FakeAd(std::string network, AdRequest request, std::shared_ptr<CallLog> log)
      : Ad(std::move(network), std::move(request)), log_(std::move(log)) {}
  void load() override;
  void show(ui::ViewController* presenter) override;

  int loads = 0;
  int shows = 0;
  ui::ViewController* presenter = nullptr;

  void fireLoaded();
  void fireLoadFailed(const std::string& error);
  void fireRendered();
  void fireRenderFailed(long code, const std::string& message);
  void fireReward(bool verify);
  void fireRewardFailed(const std::string& error);
  void fireClosed();

 private:
  std::shared_ptr<CallLog> log_;
};

class FakeAdNetworkClient final : public AdNetworkClient {
 public:
  FakeAdNetworkClient(std::string network, std::shared_ptr<CallLog> log)
      : network_(std::move(network)), log_(std::move(log)) {}
  void registerAppId(const std::string& appId, RegisterCompletion completion) override;
  std::shared_ptr<Ad> makeAd(const AdRequest& request) override;
  // Fires the oldest waiting registration; false when none waits.
  bool fireRegistered(bool success);

  // Every advertisement made, oldest first.
  const std::vector<std::shared_ptr<FakeAd>>& ads() const { return ads_; }
  std::shared_ptr<FakeAd> lastAd() const { return ads_.empty() ? nullptr : ads_.back(); }

 private:
  std::string network_;
  std::shared_ptr<CallLog> log_;
  Pending<RegisterCompletion> pending_;
  std::vector<std::shared_ptr<FakeAd>> ads_;
};

}  // namespace qvb::sdk
