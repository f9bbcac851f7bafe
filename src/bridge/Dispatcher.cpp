#include "bridge/Dispatcher.h"

#include "bridge/BridgeAlerts.h"
#include "bridge/BridgeCommands.h"
#include "foundation/Log.h"
#include "services/media/PlayerVC.h"
#include "shell/GetPlist.h"
#include "ui/Window.h"
#include "web/HVKWebView.h"

namespace qvb {

void Dispatcher::didReceiveScriptMessage(const web::ScriptMessage& message) {
  if (message.name == kBridgeHandler || message.name == kUniBridgeHandler)
    dispatchCommand(
        message.body,
        CommandSource{message.webView ? message.webView : webView_.myWebView().get(), message.frameInfo});
  else if (message.name == kVideoHandler)
    videoIsPlaying(message.body);
}

void Dispatcher::dispatchCommand(const fnd::Value& body, const CommandSource& source) {
  if (!body.is_object()) return;
  const fnd::Value* methodName = fnd::member(body, "methodName");
  if (!methodName || !methodName->is_string()) return;
  const BridgeCommand* command = findBridgeCommand(methodName->get_ref<const std::string&>());
  if (!command || !passesGate(*command)) return;
  if (!command->handler) {
    fnd::log(std::string("bridge command not built yet: ") + command->name + " (" +
             std::string(familyName(command->family)) + " commands)");
    return;
  }
  command->handler(CommandCall{webView_, body, *command, source});
}

bool Dispatcher::passesGate(const BridgeCommand& command) {
  if (!command.gate) return true;
  if (fnd::boolValue(GetPlist::getObjectFormKey(command.gate->key))) return true;
  if (command.gate->alertText) showBridgeAlert(webView_, command.gate->alertText, command.gate->form);
  return false;
}

void Dispatcher::videoIsPlaying(const fnd::Value& body) {
  const fnd::Value* url = fnd::member(body, "url");
  if (!url || !url->is_string() || url->get_ref<const std::string&>().empty()) return;
  auto player = std::make_shared<PlayerVC>();
  player->setVideoUrl(url->get<std::string>());
  std::weak_ptr<ui::View> wrapper = webView_.weak_from_this();
  // The title is read once the page has answered, whatever it answered.
  webView_.myWebView()->evaluateJavaScript("document.title", [wrapper, player](const web::ScriptResult&) {
    auto view = std::static_pointer_cast<HVKWebView>(wrapper.lock());
    if (!view) return;
    player->setVideoTitle(view->myWebView()->title());
    player->setModalPresentationStyle(ui::ModalPresentationStyle::FullScreen);
    ui::Window* window = view->window();
    ui::ViewControllerPtr root = window ? window->rootViewController() : nullptr;
    if (!root) {
      fnd::log("video player not shown, the web view is on no window");
      return;
    }
    root->presentViewController(player, true);
  });
}

}  // namespace qvb
