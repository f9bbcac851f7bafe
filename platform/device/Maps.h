#pragma once
// The phone's own maps app, as its map framework opens it: on the user's
// position, or with a route between two named places. Every phone has it;
// the opens are traced. Main thread.

#include <mutex>
#include <string>

namespace qvb::dev {

struct MapItem {
  double latitude = 0;
  double longitude = 0;
  std::string name;
};

struct DirectionsOptions {
  std::string directionsMode = "driving";
  int mapType = 0;  // standard
  bool showsTraffic = true;
};

class Maps {
 public:
  // Opens on the user's position; whether it opened.
  bool openCurrentLocation();
  bool openDirections(const MapItem& from, const MapItem& to, const DirectionsOptions& options);
  // A phone whose maps app was removed: every open fails.
  void setAvailable(bool available);

 private:
  mutable std::mutex mutex_;
  bool available_ = true;
};

}  // namespace qvb::dev
