/*
 * Builds the one-button alert in either of two forms. The older form shows itself, while the
 * controller form goes through presentFromWindowRoot, which other controllers can use too.
 */
#include "bridge/BridgeAlerts.h"

#include "bridge/BridgeHost.h"
#include "foundation/Log.h"
#include "ui/AlertController.h"
#include "ui/AlertView.h"
#include "ui/Window.h"

namespace qvb {
namespace {
constexpr const char* kTitle = "提示";
constexpr const char* kButton = "确定";
}  // namespace

void showBridgeAlert(BridgeHost& host, const std::string& message, AlertForm form) {
  if (form == AlertForm::AlertView) {
    std::make_shared<ui::AlertView>(kTitle, message, kButton)->show();
    return;
  }
  auto alert = ui::AlertController::make(kTitle, message, ui::AlertController::Style::Alert);
  alert->addAction({kButton, ui::AlertAction::Style::Default, nullptr});
  presentFromWindowRoot(host, alert);
}

void presentFromWindowRoot(BridgeHost& host, const std::shared_ptr<ui::ViewController>& controller) {
  ui::Window* window = host.hostWindow();
  // Two cases give no root: the host has no window, or its window has no root controller. Both end
  // in the log line below.
  ui::ViewControllerPtr root = window ? window->rootViewController() : nullptr;
  if (!root) {
    fnd::log("bridge alert not shown, the web view is on no window: " + controller->title());
    return;
  }
  root->presentViewController(controller, true);
}

}  // namespace qvb
