/*
 * Stands in for opening the maps app: a successful open writes one trace line, and an unavailable
 * app writes none and returns false. The lock spans both test and return, so the trace and the
 * result agree.
 */
#include "device/Maps.h"

#include "foundation/Log.h"
#include "foundation/Text.h"
#include "foundation/Value.h"

namespace qvb::dev {

namespace {
std::string item(const MapItem& m) {
  // The name goes through JSON, so quotes or line breaks in it stay escaped within the trace line.
  return fnd::formatFixed(m.latitude) + "," + fnd::formatFixed(m.longitude) + " " +
         fnd::toJson(fnd::Value(m.name));
}
}  // namespace

bool Maps::openCurrentLocation() {
  std::lock_guard lock(mutex_);
  if (available_) fnd::trace("maps open current-location");
  return available_;
}

bool Maps::openDirections(const MapItem& from, const MapItem& to, const DirectionsOptions& options) {
  std::lock_guard lock(mutex_);
  if (available_)
    fnd::trace("maps open directions from " + item(from) + " to " + item(to) +
               " mode=" + options.directionsMode + " type=" + std::to_string(options.mapType) +
               " traffic=" + (options.showsTraffic ? "1" : "0"));
  return available_;
}

void Maps::setAvailable(bool available) {
  std::lock_guard lock(mutex_);
  available_ = available;
}

}  // namespace qvb::dev
