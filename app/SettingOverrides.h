#pragma once
// qvb-app's --setting NAME=VALUE: one run with a build setting of Settings
// changed, named by its CMake cache name (cmake/Settings.cmake) and checked
// by the same rule CMake checks the cache value with.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/Settings.h"

namespace qvb::app {

struct SettingEntry {
  std::string_view name;
  std::string Settings::*member;
  // What CMake requires of the value ("exactly 16 ASCII letters and
  // digits"); empty: anything, as CMake takes any host.
  std::string_view rule;
  bool (*accepts)(std::string_view value);
  // A secret: a fault does not repeat the value.
  bool secret;
};

// Every setting --setting can change.
const std::vector<SettingEntry>& settingEntries();

// Applies "NAME=VALUE" to `settings`. The fault, naming the setting, when
// the text has no "=", the name is unknown or the value breaks the rule.
std::optional<std::string> applySetting(std::string_view assignment, Settings& settings);

}  // namespace qvb::app
