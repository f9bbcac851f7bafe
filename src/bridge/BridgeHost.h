#pragma once
// What the bridge needs of the view that hosts it (the web view wrapper):
// its top web view, its place on screen, the bridge's state and the small
// services commands call. The wrapper implements it, so the bridge never
// names the wrapper. Main thread only.

#include <memory>
#include <optional>
#include <string>

#include "bridge/BridgeState.h"
#include "bridge/HVKJSDelegate.h"
#include "web/WebView.h"

namespace qvb::ui {
class ViewController;
class Window;
}  // namespace qvb::ui

namespace qvb {

class AppWindowHost;

class BridgeHost {
 public:
  virtual ~BridgeHost() = default;

  // The top web view of the host's window stack (built on first use); a
  // reply goes to the one on top when it is sent.
  virtual const std::shared_ptr<web::WebView>& myWebView() = 0;
  // The window the host is on, or null.
  virtual ui::Window* hostWindow() const = 0;
  // The first view controller above the host, or null.
  virtual ui::ViewController* viewController() const = 0;
  // The receiver of bar and drawer operations, or null.
  virtual std::shared_ptr<HVKJSDelegate> jsDelegate() const = 0;
  // Callback names and flags kept between a command and its later replies.
  virtual BridgeState& bridgeState() = 0;
  // The web container's windows, browsers and caches; null for a host
  // without them.
  virtual AppWindowHost* appWindowHost() { return nullptr; }
  // A text-only heads-up over the host for 3 seconds.
  virtual void showMessage(const std::string& text) = 0;
  // The network as the wrapper names it: "NotReachable", "WiFi" or
  // "2G,3G,4G网络".
  virtual std::optional<std::string> resultExistenceNetwork() const = 0;
  // Sets the system volume through the process-wide volume slider.
  virtual void setSystemVolume(double volume) = 0;
  // Camera permission: false, after an alert, when restricted or denied.
  virtual bool checkAuthStatus() = 0;
  // A handle that does not keep the host alive: what a command that answers
  // later keeps.
  virtual std::weak_ptr<BridgeHost> weakBridgeHost() = 0;
};

}  // namespace qvb
