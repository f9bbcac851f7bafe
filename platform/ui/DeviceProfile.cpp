/*
 * Holds the fixed table of device profiles and finds them by exact name. The table is built on the
 * first call of all() and lasts until the program ends, so references into it stay valid, while
 * named() hands out a copy.
 */
#include "ui/DeviceProfile.h"

namespace qvb::ui {

const std::vector<DeviceProfile>& DeviceProfile::all() {
  static const std::vector<DeviceProfile> profiles = {
      {"375x667@2x", {375, 667}, 2, 20, "iPhone10,1", "15.0", true},
      {"375x812@3x", {375, 812}, 3, 44, "iPhone10,3", "15.0", true},
      {"320x568@2x", {320, 568}, 2, 20, "iPhone8,4", "15.0", true},
      {"414x736@3x", {414, 736}, 3, 20, "iPhone10,2", "15.0", true},
      {"414x896@2x", {414, 896}, 2, 48, "iPhone12,1", "15.0", true},
      {"414x896@3x", {414, 896}, 3, 44, "iPhone12,5", "15.0", true},
      {"390x844@3x", {390, 844}, 3, 47, "iPhone14,5", "15.0", true},
      {"428x926@3x", {428, 926}, 3, 47, "iPhone14,3", "15.0", true},
      {"393x852@3x", {393, 852}, 3, 54, "iPhone15,4", "17.0", true},
      {"430x932@3x", {430, 932}, 3, 54, "iPhone15,5", "17.0", true},
      {"360x780@3x", {360, 780}, 3, 50, "iPhone13,1", "15.0", true},
      // A notch-sized screen on a platform that cannot report its mode.
      {"375x812@3x-nomode", {375, 812}, 3, 44, "iPhone10,3", "15.0", false},
  };
  return profiles;
}

int DeviceProfile::systemMajorVersion() const {
  int major = 0;
  for (char c : systemVersion) {
    // The bound is tested before each digit is added, so major stays at or below 100009 and cannot
    // overflow. "15.0" gives 1, then 15, and stops at the dot.
    if (c < '0' || c > '9' || major > 10000) break;
    major = major * 10 + (c - '0');
  }
  return major;
}

// Depends on the table's order: a new first row changes the default.
const DeviceProfile& DeviceProfile::defaultProfile() { return all().front(); }

std::optional<DeviceProfile> DeviceProfile::named(std::string_view name) {
  for (const auto& p : all())
    if (p.name == name) return p;
  return std::nullopt;
}

}  // namespace qvb::ui
