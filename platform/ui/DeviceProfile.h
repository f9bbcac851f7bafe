#pragma once
// What a device looks like to the app: the screen in points and its scale,
// the status bar's height, the machine name and the system version. The
// running app picks one by name; tests pick the one they need.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/Geometry.h"

namespace qvb::ui {

struct DeviceProfile {
  std::string name;
  Size points;  // portrait
  double scale = 2;
  double statusBarHeight = 20;  // portrait, when shown
  std::string machine;          // the hardware model identifier
  std::string systemVersion = "15.0";
  // Some platforms report no current display mode; the screen then has none.
  bool reportsMode = true;

  // The leading number of the system version ("15.0" -> 15), 0 when none.
  int systemMajorVersion() const;

  // The current display mode's size: points times scale.
  Size pixels() const { return {points.width * scale, points.height * scale}; }

  // Every known profile; the first one is the default.
  static const std::vector<DeviceProfile>& all();
  static const DeviceProfile& defaultProfile();
  static std::optional<DeviceProfile> named(std::string_view name);
};

}  // namespace qvb::ui
