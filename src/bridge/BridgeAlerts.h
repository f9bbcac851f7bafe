#pragma once
// The alert a command shows when its feature is off: title "提示", the
// message, one button "确定" that only closes it.

#include <string>

#include "bridge/BridgeCommands.h"

namespace qvb {

class HVKWebView;

// The older form shows itself over the key window; the alert-controller
// form is presented, animated, from the root controller of the wrapper's
// window (logged and dropped when the wrapper is on no window). Main thread.
void showBridgeAlert(HVKWebView& webView, const std::string& message, AlertForm form);

}  // namespace qvb
