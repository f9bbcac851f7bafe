#pragma once
// Where every script message of the wrapper's web views goes: bridge
// commands ("local_tarvex_obj", "local_uni_obj") are found in the command
// table, gated by the configuration and run; "VideoIsPlaying" opens the
// native player. Anything else, and any malformed message, is ignored.
// Owned by the wrapper, which has already checked the sending frame.
// Main thread.

#include "bridge/BridgeCommands.h"
#include "web/WebTypes.h"

namespace qvb {

class HVKWebView;

class Dispatcher {
 public:
  static constexpr const char* kBridgeHandler = "local_tarvex_obj";
  static constexpr const char* kUniBridgeHandler = "local_uni_obj";
  static constexpr const char* kVideoHandler = "VideoIsPlaying";

  explicit Dispatcher(HVKWebView& webView) : webView_(webView) {}

  void didReceiveScriptMessage(const web::ScriptMessage& message);

  // A command message body: {"methodName": text, ...}. Its reply goes to the
  // source's frame when there is one.
  void dispatchCommand(const fnd::Value& body, const CommandSource& source = {});
  // Plays the body's "url" in the native player, titled with the page's title.
  void videoIsPlaying(const fnd::Value& body);

 private:
  // False (after its alert, unless silent) when the command's switch is off.
  bool passesGate(const BridgeCommand& command);

  HVKWebView& webView_;
};

}  // namespace qvb
