#pragma once
// The alert a command shows when its feature is off: title "提示", the
// message, one button "确定" that only closes it.

#include <memory>
#include <string>

#include "bridge/BridgeCommands.h"

namespace qvb {

class BridgeHost;
namespace ui {
class ViewController;
}

// The older form shows itself over the key window; the alert-controller
// form is presented, animated, from the root controller of the host's
// window (logged and dropped when the host is on no window). Main thread.
void showBridgeAlert(BridgeHost& host, const std::string& message, AlertForm form);

// Presents a controller, animated, from the root controller of the host's
// window; logged and dropped when the host is on no window. Main thread.
void presentFromWindowRoot(BridgeHost& host, const std::shared_ptr<ui::ViewController>& controller);

}  // namespace qvb
