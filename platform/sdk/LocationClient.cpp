/*
 * Keeps the state of a location client and decides which provider updates reach its delegate.
 * Between start and stop, deliver passes positions through the distance filter and deliverFailure
 * passes errors on; outside that span both are ignored. The delegate and the authorization manager
 * are held weakly and looked up at each use, so either may disappear first.
 */
#include "sdk/LocationClient.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "foundation/Text.h"

namespace qvb::sdk {

namespace {

// Great-circle distance by the haversine formula, in metres; one degree of latitude comes to about
// 111.2 km.
double metresBetween(const Position& a, const Position& b) {
  constexpr double kEarthRadius = 6371008.8;
  auto rad = [](double deg) { return deg * std::numbers::pi / 180; };
  double dLat = rad(b.latitude - a.latitude), dLon = rad(b.longitude - a.longitude);
  double h = std::sin(dLat / 2) * std::sin(dLat / 2) +
             std::cos(rad(a.latitude)) * std::cos(rad(b.latitude)) * std::sin(dLon / 2) * std::sin(dLon / 2);
  // Rounding can lift the root slightly above 1 for opposite points, where asin would give NaN.
  return 2 * kEarthRadius * std::asin(std::min(1.0, std::sqrt(h)));
}

}  // namespace

Call LocationClient::configureCall(const std::string& client, const fnd::Value& options) {
  Call call(client, "configure");
  for (auto it = options.begin(); it != options.end(); ++it) {
    std::string text = it->is_string() ? it->get<std::string>() : fnd::toJson(*it);
    if (it.key() == "apiKey")
      call.secret(it.key(), text);
    else
      call.arg(it.key(), text);
  }
  return call;
}

void LocationClient::configure(const fnd::Value& options) {
  // Options merge: a key given again replaces its old value, and keys not mentioned stay.
  if (options.is_object())
    for (auto it = options.begin(); it != options.end(); ++it) options_[it.key()] = it.value();
  announce(configureCall(name_, options));
}

void LocationClient::setDistanceFilter(double metres) { distanceFilter_ = metres; }

void LocationClient::startUpdatingLocation() {
  updating_ = true;
  announce(Call(name_, "start").arg("distanceFilter", fnd::formatFixed(distanceFilter_, 1)));
  auto manager = authorizationManager_.lock();
  if (!manager || manager->authorizationStatus() != dev::LocationAuthorization::NotDetermined) return;
  // The client already counts as updating here; asking for permission does not hold the start
  // back.
  if (auto d = delegate()) {
    announce(Call(name_, "needsAuthorization"));
    d->locationClientNeedsAuthorization(*this, *manager);
  }
}

void LocationClient::stopUpdatingLocation() {
  if (updating_) announce(Call(name_, "stop"));
  updating_ = false;
  // Forgotten so that the first position after a restart is reported however near it is.
  lastReported_.reset();
}

void LocationClient::deliver(const std::optional<Position>& position) {
  if (!updating_) return;
  // Distance is measured from the last reported position, not the last received one. With a filter
  // of 10, positions at 4 and 8 metres are held back and one at 12 is reported, so slow movement
  // still adds up.
  if (position && distanceFilter_ > 0 && lastReported_ &&
      metresBetween(*lastReported_, *position) < distanceFilter_)
    return;
  // Stored before the delegate runs, so a stop from inside the callback leaves it cleared. An
  // update without a position skips the filter and changes nothing here.
  if (position) lastReported_ = position;
  if (auto d = delegate()) d->didUpdateLocation(*this, position);
}

void LocationClient::deliverFailure(const std::string& error) {
  if (!updating_) return;
  if (auto d = delegate()) d->didFailWithError(*this, error);
}

}  // namespace qvb::sdk
