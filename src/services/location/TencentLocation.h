#pragma once
// Position from the second map provider's location client; its API key is
// a setting. Process-wide; main thread.

#include <functional>
#include <memory>
#include <string>

#include "sdk/LocationClient.h"

namespace qvb {

class AppContext;

class TencentLocation : public sdk::LocationClientDelegate,
                        public std::enable_shared_from_this<TencentLocation> {
 public:
  explicit TencentLocation(AppContext& ctx);
  static TencentLocation& location();

  bool keepGPS() const { return keepGPS_; }
  void setKeepGPS(bool keep);
  double distance() const { return distance_; }
  void setDistance(double metres);
  std::function<void(const std::string& text)> TencentLocationFinishi;

  void startTencentWorking();
  void stopTentcentWorking();

  void didUpdateLocation(sdk::LocationClient& client, const std::optional<sdk::Position>& position) override;
  // Denied or restricted: the configured alert; any other failure is ignored.
  void didFailWithError(sdk::LocationClient& client, const std::string& error) override;

 private:
  sdk::LocationClient& client() const;
  AppContext& ctx_;
  bool keepGPS_ = false;
  double distance_ = 0;
};

}  // namespace qvb
