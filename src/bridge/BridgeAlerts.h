#pragma once
// The alert a command shows when its feature is off: title "提示", the
// message, one button "确定" that only closes it.

#include <string>

#include "bridge/BridgeCommands.h"

namespace qvb {

class BridgeHost;

// The older form shows itself over the key window; the alert-controller
// form is presented, animated, from the root controller of the host's
// window (logged and dropped when the host is on no window). Main thread.
void showBridgeAlert(BridgeHost& host, const std::string& message, AlertForm form);

}  // namespace qvb
