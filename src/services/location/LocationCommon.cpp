/*
 * Builds the result text, reads the bundle's background modes and puts up the two-button alert for
 * the location services. The functions keep no state of their own: each reads what it needs from
 * its arguments, the bundle or the current key window.
 */
#include "services/location/LocationCommon.h"

#include "core/AppContext.h"
#include "foundation/Log.h"
#include "foundation/Text.h"
#include "ui/AlertController.h"
#include "ui/Application.h"
#include "ui/Window.h"

namespace qvb {

std::string locationResultText(double latitude, double longitude) {
  return "{\"Latitude\":\"" + fnd::formatFixed(latitude) + "\",\"Longitude\":\"" +
         fnd::formatFixed(longitude) + "\"}";
}

bool backgroundLocationMode(AppContext& ctx) {
  // A missing key or a value that is not an array counts as no background mode.
  const fnd::Value* modes = fnd::member(ctx.bundle().infoDictionary(), "UIBackgroundModes");
  if (!modes || !modes->is_array()) return false;
  // The type test comes first, since a string reference can only be taken from a string entry;
  // other entries are passed over.
  for (const auto& m : *modes)
    if (m.is_string() && m.get_ref<const std::string&>() == "location") return true;
  return false;
}

void showLocationAlert(const std::string& title, const std::string& message, const LocationAlertAction& first,
                       const LocationAlertAction& second) {
  auto window = ui::Application::shared().keyWindow();
  ui::ViewControllerPtr root = window ? window->rootViewController() : nullptr;
  // Without a root controller there is nothing to present on, so the title goes to the log and the
  // caller is not told.
  if (!root) {
    fnd::log("location alert not shown, no window: " + title);
    return;
  }
  auto alert = ui::AlertController::make(title, message, ui::AlertController::Style::Alert);
  // Buttons are added in argument order; one that does not open the settings keeps a null handler.
  for (const auto* action : {&first, &second}) {
    ui::AlertAction a{action->title, action->style, nullptr};
    if (action->opensSettings)
      a.handler = [](const ui::AlertAction&) {
        auto& app = ui::Application::shared();
        if (app.canOpenURL(ui::Application::kOpenSettingsURLString))
          app.openURL(ui::Application::kOpenSettingsURLString);
      };
    alert->addAction(std::move(a));
  }
  root->presentViewController(alert, true);
}

}  // namespace qvb
