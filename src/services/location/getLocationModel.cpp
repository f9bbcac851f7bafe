/*
 * Runs the platform's location manager and reports through one text callback. A start attaches the
 * delegate, checks that the service is on and permitted, and either shows an alert or begins
 * updates after a short delay. The manager then calls back with positions, failures or permission
 * changes, and unless keepGPS is set the first positions end the run. The callback should be set
 * before starting.
 */
#include "services/location/getLocationModel.h"

#include "core/AppContext.h"
#include "core/Config.h"
#include "foundation/Log.h"
#include "services/location/LocationCommon.h"
#include "ui/Screen.h"

namespace qvb {

getLocationModel::getLocationModel(AppContext& ctx) : ctx_(ctx) {
  manager().setDesiredAccuracy(dev::LocationManager::kAccuracyBest);
  manager().setDistanceFilter(dev::LocationManager::kDistanceFilterNone);
}

getLocationModel& getLocationModel::location() { return AppContext::current().shared<getLocationModel>(); }

dev::LocationManager& getLocationModel::manager() const { return *ctx_.devices().locationManager; }

// False only records the flag. True asks for permission first, then adjusts the manager for long
// runs, with background updates only from major version 10 and when the bundle declares them.
void getLocationModel::setKeepGPS(bool keep) {
  keepGPS_ = keep;
  if (!keep) return;
  manager().requestAlwaysAuthorization();
  if (ctx_.ui().screen().profile().systemMajorVersion() > 9 && backgroundLocationMode(ctx_))
    manager().setAllowsBackgroundLocationUpdates(true);
  manager().setPausesLocationUpdatesAutomatically(false);
}

void getLocationModel::setDistance(double metres) {
  distance_ = metres;
  // Zero means every movement counts, for which the manager has its own constant; 10 is passed on
  // as 10 metres.
  manager().setDistanceFilter(metres == 0 ? dev::LocationManager::kDistanceFilterNone : metres);
}

void getLocationModel::startWorking() {
  auto& m = manager();
  // Attached before the checks, so a permission change is heard even when this start ends in an
  // alert.
  m.setDelegate(weak_from_this());
  if (!m.locationServicesEnabled()) {
    showLocationAlert("定位服务未开启", "请在手机设置中开启定位服务",
                      {"取消", ui::AlertAction::Style::Cancel, false},
                      {"去开启", ui::AlertAction::Style::Default, true});
    // Ends with the alert alone; the result callback is not called on this path.
    return;
  }
  using A = dev::LocationAuthorization;
  switch (m.authorizationStatus()) {
    case A::AuthorizedWhenInUse:
    case A::AuthorizedAlways:
    // An undecided permission starts like a granted one; the question to the user is put by
    // didChangeAuthorization.
    case A::NotDetermined: {
      // The delayed task holds only a weak pointer, so it does not keep the object alive and does
      // nothing if it is gone by then.
      std::weak_ptr<getLocationModel> weak = weak_from_this();
      ctx_.runLoop().postAfter(0.05, [weak] {
        if (auto self = weak.lock()) self->manager().startUpdatingLocation();
      });
      return;
    }
    case A::Denied:
    case A::Restricted:
      // The settings button is second here, and the cancel-style one only closes the alert.
      showLocationAlert(configText("startlocationtext"), configText("startlocationmessage"),
                        {configText("startlocationnoo"), ui::AlertAction::Style::Cancel, false},
                        {configText("startlocationyeah"), ui::AlertAction::Style::Default, true});
      return;
  }
}

void getLocationModel::stopWorking() {
  manager().setDelegate({});
  manager().stopUpdatingLocation();
}

void getLocationModel::didUpdateLocations(dev::LocationManager& m,
                                          const std::vector<dev::Location>& locations) {
  // Detach, then stop, before anything is reported, so a callback may start a new run without its
  // being undone here.
  if (!keepGPS_) {
    m.setDelegate({});
    m.stopUpdatingLocation();
  }
  if (locations.empty()) return;
  std::string list;
  for (const auto& l : locations)
    list += (list.empty() ? "" : ", ") + locationResultText(l.latitude, l.longitude);
  fnd::log("经纬度:" + list);
  // The list was not empty, so there is a last entry; it alone reaches the callback, while the
  // whole batch is only logged.
  const auto& last = locations.back();
  if (getLocationFinishi) getLocationFinishi(locationResultText(last.latitude, last.longitude));
}

void getLocationModel::didFailWithError(dev::LocationManager&, const std::string& error) {
  fnd::log("location failed: " + error);
  // Failures share the callback with results, so a receiver must tell this fixed text from the
  // JSON text.
  if (getLocationFinishi) getLocationFinishi("定位失败");
}

// Asks for when-in-use permission only while the user has not decided; other changes need nothing
// here.
void getLocationModel::didChangeAuthorization(dev::LocationManager& m, dev::LocationAuthorization status) {
  if (status == dev::LocationAuthorization::NotDetermined) m.requestWhenInUseAuthorization();
}

}  // namespace qvb
