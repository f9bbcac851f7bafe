#pragma once
// The page's end of the bridge: the scripts every web view of the wrapper
// receives, and the reply path, the one operation by which the system calls
// a page's callback. Class operations only; no state.

#include <memory>
#include <optional>
#include <string>

#include "web/UserContentController.h"
#include "web/WebView.h"

namespace qvb {

class BridgeHost;

class JSSDKManager {
 public:
  JSSDKManager() = delete;

  // Adds the bridge functions, the bundle scripts and the page-show hook to
  // the controller of a web view being built, every one for all frames. A
  // bundle script that is missing is left out; the rest still go in.
  // `messageHandler` is the host; it is not used. Main thread.
  static void loadJSSDK(web::UserContentController& userContentController,
                        BridgeHost* messageHandler = nullptr);

  // Calls the page function `jsMathodName` (a global name, or an inline
  // function source starting "function" and holding "{") with `param` as a
  // string; a missing param is the text "(null)", an empty name calls
  // nothing. Any thread: the call always happens later on the main queue, in
  // the order asked for; the queued reply holds the web view until then, so
  // it is evaluated there even when the view has left the screen meanwhile.
  //
  // `targetFrame`, a frame of `webView` that posted the command being
  // answered: the reply runs in that frame's document (its own function of
  // that name), and nowhere when the frame has gone or moved on to another
  // document. Without one (or without its frameId) the page's iframeOJB
  // decides: the frame that called the bridge last, else the top window.
  //
  // `traceText`, for a parameter that carries a secret (a token, a login
  // result): the trace shows "reply NAME (TRACETEXT)" in place of the script.
  static void callBackWebView(const std::shared_ptr<web::WebView>& webView, const std::string& jsMathodName,
                              const std::optional<std::string>& param,
                              const std::optional<web::FrameInfo>& targetFrame = std::nullopt,
                              const std::optional<std::string>& traceText = std::nullopt);

  // The script that callBackWebView evaluates, or "" for an empty name;
  // `inTargetFrame`: the one it evaluates in a target frame.
  static std::string replyScript(const std::string& jsMathodName, const std::optional<std::string>& param,
                                 bool inTargetFrame = false);

  // The bundle scripts "uni", "obq", "video_play_messenger" and "add_js_css"
  // (type "js"), read as UTF-8; nullopt when missing or unreadable.
  static std::optional<std::string> getUNIStr();
  static std::optional<std::string> getSDKStr();
  static std::optional<std::string> getVStr();
  static std::optional<std::string> getJCStr();

  // The page functions QVBJSBridge and UNIJSBridge, one declaration each,
  // from what every app ships only (a customer bundle cannot replace or drop
  // them); nullopt when missing, which the launch treats as fatal.
  static std::optional<std::string> bridgeFunction(const std::string& name);
  static constexpr const char* kBridgeFunctions[] = {"QVBJSBridge", "UNIJSBridge"};

  // The hook that tells a page it is shown, also from the back-forward cache.
  static constexpr const char* kPageShowHook =
      "window.onpageshow = function (e) {if(typeof(appFinishiLoad) == 'function')appFinishiLoad()}";
};

}  // namespace qvb
