/*
 * Drives two map providers' location clients in the same way: configure once, attach as delegate,
 * start, and pass positions on as result text. Both share one delivery step, where the keepGPS
 * flag decides whether updates go on or the first one ends the run. A run needs its result
 * callback set beforehand, or the position is dropped. They differ in how permission is asked for
 * and in what a failure does.
 */
#include "core/AppContext.h"
#include "core/Config.h"
#include "device/LocationManager.h"
#include "foundation/Log.h"
#include "services/location/BaiduLocation.h"
#include "services/location/LocationCommon.h"
#include "services/location/TencentLocation.h"
#include "ui/Screen.h"

namespace qvb {

namespace {

// A position of either provider: stop first when it was a single fix.
void deliverPosition(sdk::LocationClient& client, bool keep, const std::optional<sdk::Position>& position,
                     const std::function<void(const std::string&)>& finish) {
  // Detaching comes before stopping, so nothing the stop brings about reaches the delegate. This
  // runs ahead of the position check, so an update without a position also ends a single fix.
  if (!keep) {
    client.setDelegate({});
    client.stopUpdatingLocation();
  }
  if (!position || !finish) return;
  // Called last, after the client has been stopped, so a callback that starts a new run does not
  // have it stopped again here.
  finish(locationResultText(position->latitude, position->longitude));
}

}  // namespace

// ---- The first provider ----

BaiduLocation::BaiduLocation(AppContext& ctx) : ctx_(ctx) {
  // Coordinate type 0: the provider's own (BD-09) latitude and longitude.
  client().configure(fnd::Value{{"coordinateType", 0},
                                {"desiredAccuracy", "best"},
                                {"distanceFilter", "none"},
                                {"locationTimeout", 10},
                                {"reGeocodeTimeout", 10}});
}

// The instance belongs to the current context, which creates and shares it, rather than being a
// static of this class.
BaiduLocation& BaiduLocation::baiduLocation() { return AppContext::current().shared<BaiduLocation>(); }

// Looked up on each use, not stored; the constructor already relies on it, so the context's
// clients must exist by then.
sdk::LocationClient& BaiduLocation::client() const { return *ctx_.clients().firstLocation; }

// Background updates are requested only when the bundle declares the location mode; automatic
// pausing is turned off whichever value is passed.
void BaiduLocation::setKeepGPS(bool keep) {
  keepGPS_ = keep;
  if (keep && backgroundLocationMode(ctx_)) client().setAllowsBackgroundLocationUpdates(true);
  client().setPausesLocationUpdatesAutomatically(false);
}

void BaiduLocation::setDistance(double metres) {
  distance_ = metres;
  client().setDistanceFilter(metres == 0 ? 0 : metres);
}

void BaiduLocation::startBaiduLocation() {
  // The client locates through the platform's manager and asks for its
  // permission when it starts without one.
  client().setAuthorizationManager(ctx_.devices().locationManager);
  // Needed on every start, because both a stop and a finished single fix clear the delegate.
  client().setDelegate(weak_from_this());
  client().startUpdatingLocation();
}

// Detaches first, so a position still on its way is not delivered after the caller has stopped.
void BaiduLocation::stopBaiduLocation() {
  client().setDelegate({});
  client().stopUpdatingLocation();
}

// Reached through the delegate set at the start; the manager passed in is used rather than looked
// up again.
void BaiduLocation::locationClientNeedsAuthorization(sdk::LocationClient&, dev::LocationManager& manager) {
  manager.requestAlwaysAuthorization();
}

void BaiduLocation::didUpdateLocation(sdk::LocationClient& c, const std::optional<sdk::Position>& position) {
  deliverPosition(c, keepGPS_, position, BaiduLocationFinishi);
}

// ---- The second provider ----

TencentLocation::TencentLocation(AppContext& ctx) : ctx_(ctx) {
  // The key is read from the settings once, at construction, so a setting changed later does not
  // reach this client.
  client().configure(fnd::Value{{"pausesLocationUpdatesAutomatically", false},
                                {"apiKey", ctx.settings().tencentLocationKey},
                                {"requestLevel", 1}});
}

TencentLocation& TencentLocation::location() { return AppContext::current().shared<TencentLocation>(); }

sdk::LocationClient& TencentLocation::client() const { return *ctx_.clients().secondLocation; }

// False only records the flag, which makes the next update the last. True also asks for
// always-authorisation at once, through the platform's manager and not through the client.
void TencentLocation::setKeepGPS(bool keep) {
  keepGPS_ = keep;
  if (!keep) return;
  ctx_.devices().locationManager->requestAlwaysAuthorization();
  // Holds from major version 10 on; the bundle must list the location mode as well.
  if (ctx_.ui().screen().profile().systemMajorVersion() > 9 && backgroundLocationMode(ctx_))
    client().setAllowsBackgroundLocationUpdates(true);
  client().setPausesLocationUpdatesAutomatically(false);
}

void TencentLocation::setDistance(double metres) {
  distance_ = metres;
  client().setDistanceFilter(metres == 0 ? 0 : metres);
}

void TencentLocation::startTencentWorking() {
  // Attached before the start so that the first update already has a receiver; as with the other
  // provider, each start must do it again.
  client().setDelegate(weak_from_this());
  client().startUpdatingLocation();
}

void TencentLocation::stopTentcentWorking() {
  client().setDelegate({});
  client().stopUpdatingLocation();
}

// The flag is read when the update arrives, so changing it during a run takes effect from the next
// position.
void TencentLocation::didUpdateLocation(sdk::LocationClient& c,
                                        const std::optional<sdk::Position>& position) {
  deliverPosition(c, keepGPS_, position, TencentLocationFinishi);
}

void TencentLocation::didFailWithError(sdk::LocationClient&, const std::string& error) {
  using A = dev::LocationAuthorization;
  // The permission is read afresh from the platform's manager, so the choice does not depend on
  // the client's error text.
  auto status = ctx_.devices().locationManager->authorizationStatus();
  if (status != A::Denied && status != A::Restricted) {
    fnd::log("second location client failed: " + error);
    return;
  }
  // The button marked true comes first here and opens the settings; the other one only closes the
  // alert.
  showLocationAlert(configText("startlocationtext"), configText("startlocationmessage"),
                    {configText("startlocationyeah"), ui::AlertAction::Style::Default, true},
                    {configText("startlocationnoo"), ui::AlertAction::Style::Default, false});
}

}  // namespace qvb
