#pragma once
// Position from the platform's location manager, with its permission
// alerts: one result block that receives the result text (or "定位失败").
// Process-wide; main thread.

#include <functional>
#include <memory>
#include <string>

#include "device/LocationManager.h"

namespace qvb {

class AppContext;

class getLocationModel : public dev::LocationManagerDelegate,
                         public std::enable_shared_from_this<getLocationModel> {
 public:
  explicit getLocationModel(AppContext& ctx);
  static getLocationModel& location();

  bool keepGPS() const { return keepGPS_; }
  void setKeepGPS(bool keep);
  double distance() const { return distance_; }
  void setDistance(double metres);
  std::function<void(const std::string& text)> getLocationFinishi;

  void startWorking();
  void stopWorking();

  // dev::LocationManagerDelegate
  void didUpdateLocations(dev::LocationManager& manager,
                          const std::vector<dev::Location>& locations) override;
  void didFailWithError(dev::LocationManager& manager, const std::string& error) override;
  void didChangeAuthorization(dev::LocationManager& manager, dev::LocationAuthorization status) override;

 private:
  dev::LocationManager& manager() const;

  AppContext& ctx_;
  bool keepGPS_ = false;
  double distance_ = 0;
};

}  // namespace qvb
