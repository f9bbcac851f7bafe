/*
 * Turns script messages from a page into native actions. A message has to pass the checks on its
 * handler name, its body and its sending frame, in that order. After that it either opens the
 * video player or goes through the command table and the configuration gate to a handler. A
 * message that fails a check ends there, and the page gets no reply from this code.
 */
#include "bridge/Dispatcher.h"

#include <cstring>

#include "bridge/BridgeAlerts.h"
#include "bridge/BridgeCommands.h"
#include "bridge/BridgeHost.h"
#include "bridge/HandlerNames.h"
#include "core/Config.h"
#include "foundation/Log.h"
#include "services/media/PlayerVC.h"
#include "ui/Window.h"

namespace qvb {

namespace {

bool isBridgeHandler(const std::string& name) {
  return name == handler_names::kBridge || name == handler_names::kUniBridge;
}

}  // namespace

// The main frame passes whatever its origin. A child frame is compared with the address the web
// view shows at the time of the call, so its rights change when the page navigates.
bool Dispatcher::mayDriveBridge(const web::WebView& webView, const web::FrameInfo& frame) {
  if (frame.isMainFrame) return true;
  return frame.securityOrigin == web::SecurityOrigin::ofUrl(webView.url());
}

void Dispatcher::didReceiveScriptMessage(const web::ScriptMessage& message) {
  bool bridge = isBridgeHandler(message.name);
  if (!bridge && message.name != handler_names::kVideo) return;  // "ATagNewWindows" and the rest
  if (!message.body.is_object()) return;
  // A message that names no web view is judged against the host's own one.
  const web::WebView* source = message.webView ? message.webView : host_.myWebView().get();
  if (!source || !mayDriveBridge(*source, message.frameInfo)) {
    fnd::log("bridge: ignored a \"" + message.name + "\" message from a frame of " +
             message.frameInfo.securityOrigin.toString() + ", not the main frame's origin");
    return;
  }
  if (!bridge) {
    videoIsPlaying(message.body);
    return;
  }
  // Stays empty when the message names no web view. Being weak, it lets a command that is still
  // running outlive its web view without holding it.
  std::weak_ptr<const web::WebView> sender;
  if (message.webView)
    sender = std::static_pointer_cast<const web::WebView>(message.webView->shared_from_this());
  dispatchCommand(message.body, CommandSource{sender, message.frameInfo});
}

void Dispatcher::dispatchCommand(const fnd::Value& body, const CommandSource& source) {
  if (!body.is_object()) return;
  const fnd::Value* methodName = fnd::member(body, "methodName");
  if (!methodName || !methodName->is_string()) return;
  const BridgeCommand* command = findBridgeCommand(methodName->get_ref<const std::string&>());
  if (!command || !passesGate(*command)) return;
  // Tested after the gate, so a switched-off command shows its alert instead of reaching this log.
  if (!command->handler) {
    fnd::log(std::string("bridge command without a handler: ") + command->name + " (" +
             std::string(familyName(command->family)) + " commands)");
    return;
  }
  command->handler(CommandCall{host_.weakBridgeHost(), body, command, source});
}

// A command without a gate always runs. With the switch off, a gate without alert text refuses
// silently.
bool Dispatcher::passesGate(const BridgeCommand& command) {
  if (!command.gate) return true;
  if (configOn(command.gate->key)) return true;
  if (command.gate->alertText) showBridgeAlert(host_, command.gate->alertText, command.gate->form);
  return false;
}

void Dispatcher::videoIsPlaying(const fnd::Value& body) {
  const fnd::Value* url = fnd::member(body, "url");
  if (!url || !url->is_string() || url->get_ref<const std::string&>().empty()) return;
  auto player = std::make_shared<PlayerVC>();
  player->setVideoUrl(url->get<std::string>());
  // The script answer may come after the host is gone, so the callback holds the host weakly. It
  // owns the player, which nothing else holds until it is presented.
  std::weak_ptr<BridgeHost> weakHost = host_.weakBridgeHost();
  // The title is read once the page has answered, whatever it answered.
  host_.myWebView()->evaluateJavaScript("document.title", [weakHost, player](const web::ScriptResult&) {
    auto host = weakHost.lock();
    if (!host) return;
    player->setVideoTitle(host->myWebView()->title());
    player->setModalPresentationStyle(ui::ModalPresentationStyle::FullScreen);
    ui::Window* window = host->hostWindow();
    ui::ViewControllerPtr root = window ? window->rootViewController() : nullptr;
    if (!root) {
      fnd::log("video player not shown, the web view is on no window");
      return;
    }
    root->presentViewController(player, true);
  });
}

}  // namespace qvb
