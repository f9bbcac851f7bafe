/*
 * Passes position fixes, failures and authorisation changes on to a weakly held delegate. A fix
 * goes through deliver, which drops it unless updating is on and the distance filter lets it by;
 * lastReported_ is the filter's reference point. In the fake, a request with a prepared answer
 * goes through setAuthorizationStatus, so the delegate hears of it before the request returns.
 */
#include "device/LocationManager.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "foundation/Log.h"

namespace qvb::dev {

double distanceBetween(const Location& a, const Location& b) {
  constexpr double kEarthRadius = 6371008.8;
  auto rad = [](double deg) { return deg * std::numbers::pi / 180; };
  double dLat = rad(b.latitude - a.latitude), dLon = rad(b.longitude - a.longitude);
  // Haversine formula: h runs from 0 for equal points to 1 for opposite ones. One degree of
  // latitude alone comes to about 111195 metres.
  double h = std::sin(dLat / 2) * std::sin(dLat / 2) +
             std::cos(rad(a.latitude)) * std::cos(rad(b.latitude)) * std::sin(dLon / 2) * std::sin(dLon / 2);
  // Rounding can lift the root just above 1, where asin would give NaN, hence the cap.
  return 2 * kEarthRadius * std::asin(std::min(1.0, std::sqrt(h)));
}

void LocationManager::setDelegate(std::weak_ptr<LocationManagerDelegate> delegate) {
  delegate_ = std::move(delegate);
  if (auto d = this->delegate()) d->didChangeAuthorization(*this, authorizationStatus());
}

void LocationManager::startUpdatingLocation() {
  if (!updating_) fnd::trace("location start");
  updating_ = true;
}

void LocationManager::stopUpdatingLocation() {
  if (updating_) fnd::trace("location stop");
  updating_ = false;
  // A new start reports its first fix whatever the filter.
  lastReported_.reset();
}

void LocationManager::deliver(const Location& location) {
  if (!updating_) return;
  // Measured from the last reported fix, not the last received. With a filter of 10 and a walk in
  // 4 metre steps, the fixes at 4 and 8 are dropped and the one at 12 is reported.
  if (distanceFilter_ > 0 && lastReported_ && distanceBetween(*lastReported_, location) < distanceFilter_)
    return;
  lastReported_ = location;
  if (auto d = delegate()) d->didUpdateLocations(*this, {location});
}

void LocationManager::deliverFailure(const std::string& error) {
  if (!updating_) return;
  if (auto d = delegate()) d->didFailWithError(*this, error);
}

void FakeLocationManager::requestAlwaysAuthorization() { request("always"); }

void FakeLocationManager::requestWhenInUseAuthorization() { request("when-in-use"); }

void FakeLocationManager::request(const char* kind) {
  ++requests_;
  fnd::trace(std::string("location authorization request ") + kind);
  if (status_ == LocationAuthorization::NotDetermined && answer_) setAuthorizationStatus(*answer_);
}

void FakeLocationManager::setAuthorizationStatus(LocationAuthorization status) {
  status_ = status;
  if (auto d = delegate()) d->didChangeAuthorization(*this, status);
}

}  // namespace qvb::dev
