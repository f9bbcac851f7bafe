#pragma once
// What the three location services share: their result text, the
// background-mode test and the alert that sends the user to the settings.

#include <string>

#include "ui/AlertAction.h"

namespace qvb {

class AppContext;

// {"Latitude":"39.915000","Longitude":"116.404000"}: six decimals, a point
// whatever the locale.
std::string locationResultText(double latitude, double longitude);
// Info.plist's "UIBackgroundModes" lists "location".
bool backgroundLocationMode(AppContext& ctx);
// An alert over the key window's root controller with two actions; the one
// marked `opensSettings` opens the app's settings page.
struct LocationAlertAction {
  std::string title;
  ui::AlertAction::Style style;
  bool opensSettings;
};
void showLocationAlert(const std::string& title, const std::string& message, const LocationAlertAction& first,
                       const LocationAlertAction& second);

}  // namespace qvb
