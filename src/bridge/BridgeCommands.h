#pragma once
// The bridge's command table: every command a page may post, in dispatch
// order, with its family, its configuration gate and disabled alert, and its
// handler. Dispatch, the gate alerts and the list of commands without a
// handler (a test keeps it empty) are all read from this one table.

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/Value.h"
#include "web/WebTypes.h"

namespace qvb {

class BridgeHost;
struct BridgeCommand;

// How a disabled command tells the user.
enum class AlertForm {
  // The older standalone alert, shown by itself over the key window.
  AlertView,
  // An alert controller presented from the root of the wrapper's window.
  AlertController,
};

// Who builds a command's behaviour.
enum class CommandFamily {
  Chrome,
  Device,
  LocationMap,
  AppWindowCache,
  PushMotion,
  Share,
  Login,
  Payment,
  QR,
  Ads,
  Face,
  SpeechRecording,
  DownloadFile,
  Chat,
};
std::string_view familyName(CommandFamily family);

// A configuration switch that must be on for the command to run.
struct CommandGate {
  const char* key;
  // The disabled alert's message; nullptr for a silent gate.
  const char* alertText;
  AlertForm form;
};

// The web view and frame that posted a command, as the engine told them.
struct CommandSource {
  std::weak_ptr<const web::WebView> webView;
  std::optional<web::FrameInfo> frame;
};

// One command message being run: the host it reached and its body (a
// dictionary). Handlers read body values with the shared reading rules. A
// call holds copies and weak handles only, so a family that answers later
// keeps the call itself: its reply never reaches a host or web view that is
// gone, nor one that took the address of a gone one.
struct CommandCall {
  std::weak_ptr<BridgeHost> host;
  fnd::Value body;
  // An entry of the command table, which lives as long as the program.
  const BridgeCommand* command = nullptr;
  // Unknown (no frame) for a command run without a message.
  CommandSource source = {};

  // The host, or null once it is gone.
  std::shared_ptr<BridgeHost> lockHost() const { return host.lock(); }

  // A body key's text; any other kind of value counts as missing.
  std::optional<std::string> text(std::string_view key) const;
  // The text form, where a command asks for it: a number is also taken, as
  // its decimal text.
  std::optional<std::string> textForm(std::string_view key) const;
  // The page function that receives the reply: "callbackMethod", or
  // "callback" for the commands that name it so; "" when missing.
  std::string callbackMethod() const;
  // Replies through the reply path to the host's current web view, in the
  // frame that posted the command while that web view is the one it posted
  // from. Nothing when the host is gone.
  void reply(const std::optional<std::string>& param) const;
  // The same for a parameter that carries a secret: the trace shows
  // `traceText` in place of the script.
  void replyAs(const std::optional<std::string>& param, const std::string& traceText) const;
  // The same to another page function, for commands that reply later to a
  // name kept on the host; an empty name replies nothing.
  void replyTo(const std::string& callbackName, const std::optional<std::string>& param) const;

 private:
  void replyTraced(const std::string& callbackName, const std::optional<std::string>& param,
                   const std::optional<std::string>& traceText) const;
};

using CommandHandler = void (*)(const CommandCall& call);

struct BridgeCommand {
  const char* name;
  CommandFamily family;
  std::optional<CommandGate> gate;
  // Every command has one (a test checks it); the dispatcher logs and drops
  // an entry without.
  CommandHandler handler = nullptr;
  // The body key of the reply's callback name.
  const char* callbackKey = "callbackMethod";
};

// All commands, in dispatch order.
std::span<const BridgeCommand> bridgeCommands();
// The first command of that exact name (case counts), or nullptr.
const BridgeCommand* findBridgeCommand(std::string_view name);
// Commands with no handler yet, in table order.
std::vector<std::string> notBuiltBridgeCommands();

}  // namespace qvb
