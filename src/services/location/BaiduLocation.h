#pragma once
// Position from the first map provider's location client (its coordinates,
// BD-09). Process-wide; main thread.

#include <functional>
#include <memory>
#include <string>

#include "sdk/LocationClient.h"

namespace qvb {

class AppContext;

class BaiduLocation : public sdk::LocationClientDelegate, public std::enable_shared_from_this<BaiduLocation> {
 public:
  explicit BaiduLocation(AppContext& ctx);
  static BaiduLocation& baiduLocation();

  bool keepGPS() const { return keepGPS_; }
  void setKeepGPS(bool keep);
  double distance() const { return distance_; }
  void setDistance(double metres);
  std::function<void(const std::string& text)> BaiduLocationFinishi;

  void startBaiduLocation();
  void stopBaiduLocation();

  void didUpdateLocation(sdk::LocationClient& client, const std::optional<sdk::Position>& position) override;
  // Failures deliver nothing and show nothing.
  void didFailWithError(sdk::LocationClient& client, const std::string& error) override {}
  // Asks the manager the client passes for always-authorisation.
  void locationClientNeedsAuthorization(sdk::LocationClient& client, dev::LocationManager& manager) override;

 private:
  sdk::LocationClient& client() const;
  AppContext& ctx_;
  bool keepGPS_ = false;
  double distance_ = 0;
};

}  // namespace qvb
