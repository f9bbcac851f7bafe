#pragma once
// Where every script message of the host's web views goes: bridge commands
// (handler_names::kBridge, kUniBridge) are found in the command table, gated
// by the configuration and run; handler_names::kVideo opens the native
// player. Anything else, any message from a frame that may not drive the
// bridge, and any malformed message is ignored. Owned by its host, which
// outlives it. Main thread.

#include "bridge/BridgeCommands.h"
#include "web/WebTypes.h"

namespace qvb {

class BridgeHost;

class Dispatcher {
 public:
  explicit Dispatcher(BridgeHost& host) : host_(host) {}

  void didReceiveScriptMessage(const web::ScriptMessage& message);

  // A message drives the bridge only from the main frame or from a frame of
  // the main frame's origin, the origin of `webView`'s committed address.
  static bool mayDriveBridge(const web::WebView& webView, const web::FrameInfo& frame);

  // A command message body: {"methodName": text, ...}. Its reply goes to the
  // source's frame when there is one.
  void dispatchCommand(const fnd::Value& body, const CommandSource& source = {});
  // Plays the body's "url" in the native player, titled with the page's title.
  void videoIsPlaying(const fnd::Value& body);

 private:
  // False (after its alert, unless silent) when the command's switch is off.
  bool passesGate(const BridgeCommand& command);

  BridgeHost& host_;
};

}  // namespace qvb
