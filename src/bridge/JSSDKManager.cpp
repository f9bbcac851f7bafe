/*
 * Feeds a web view its page scripts and carries replies back into the page. Loading reads each
 * script as UTF-8 text from the bundle and hands it to the view's content controller, for the
 * start or the end of the document. A reply goes two steps: its script is built as text on the
 * caller's thread, then a task posted to the run loop evaluates it in the view. Both steps sort
 * callbacks the same way, as a function name or as inline function source, and that choice decides
 * the script's shape and what gets logged. Nothing is kept between calls.
 */
#include "bridge/JSSDKManager.h"

#include "bridge/ReplyEncoding.h"
#include "core/AppContext.h"
#include "core/Config.h"
#include "foundation/Files.h"
#include "foundation/Log.h"
#include "foundation/Text.h"

namespace qvb {
namespace {

// A file that is not valid UTF-8 counts as missing, so callers have one failure to handle.
std::optional<std::string> readScript(const std::optional<std::filesystem::path>& path) {
  if (!path) return std::nullopt;
  auto text = fnd::readFile(*path);
  if (!text || !fnd::isValidUtf8(*text)) return std::nullopt;
  return text;
}

std::optional<std::string> bundleScript(const char* name) {
  return readScript(AppContext::current().bundle().pathForResource(name, "js"));
}

// The search resumes behind the inserted text, so a replacement that contains the pattern, such as
// "function" to "function a", is not matched again. `from` must not be empty, or the loop would
// not end.
void replaceAll(std::string& text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

// Both tests are needed: a global function named "functionDone" has no brace and is still called
// by its name.
bool isFunctionSource(const std::string& name) {
  return name.rfind("function", 0) == 0 && name.find('{') != std::string::npos;
}

}  // namespace

std::optional<std::string> JSSDKManager::getUNIStr() { return bundleScript("uni"); }
std::optional<std::string> JSSDKManager::getSDKStr() { return bundleScript("obq"); }
std::optional<std::string> JSSDKManager::getVStr() { return bundleScript("video_play_messenger"); }
std::optional<std::string> JSSDKManager::getJCStr() { return bundleScript("add_js_css"); }

std::optional<std::string> JSSDKManager::bridgeFunction(const std::string& name) {
  return readScript(AppContext::current().bundle().pathForSharedResource(name, "js"));
}

void JSSDKManager::loadJSSDK(web::UserContentController& userContentController,
                             BridgeHost* /*messageHandler*/) {
  using web::UserScriptInjectionTime;
  auto add = [&](const std::optional<std::string>& source, UserScriptInjectionTime time, const char* what) {
    // A missing script costs one log line and the loop of additions goes on, so a customer bundle
    // without it still gets a working bridge.
    if (!source) {
      fnd::log(std::string("bridge script missing: ") + what);
      return;
    }
    userContentController.addUserScript({*source, time, /*forMainFrameOnly=*/false});
  };
  const auto start = UserScriptInjectionTime::AtDocumentStart;
  const auto end = UserScriptInjectionTime::AtDocumentEnd;

  // Each bridge function is read once and injected twice, so its declaration runs again once the
  // document has been parsed.
  auto uniBridge = bridgeFunction("UNIJSBridge");
  auto qvbBridge = bridgeFunction("QVBJSBridge");
  add(getUNIStr(), end, "uni");
  add(uniBridge, start, "UNIJSBridge");
  add(uniBridge, end, "UNIJSBridge");
  add(getSDKStr(), start, "obq");
  add(qvbBridge, start, "QVBJSBridge");
  add(qvbBridge, end, "QVBJSBridge");
  add(std::string(kPageShowHook), end, "page-show hook");
  // The file is read only with the switch on, so a bundle without it logs nothing while
  // interception is off.
  if (configOn("interceptVideo")) add(getVStr(), start, "video_play_messenger");
  add(getJCStr(), start, "add_js_css");
}

std::string JSSDKManager::replyScript(const std::string& jsMathodName,
                                      const std::optional<std::string>& param, bool inTargetFrame) {
  if (jsMathodName.empty()) return {};
  // The name is the page's own text; only the parameter needs guarding.
  std::string name = fnd::replaceInvalidUtf8(jsMathodName);
  // Every form below puts this value between single quotes, so the encoder must leave nothing in
  // it that could close them.
  std::string value = encodeReplyParameter(param ? *param : std::string("(null)"));
  if (isFunctionSource(name)) {
    // The source is evaluated from inside a double-quoted string, hence the escaped quotes. For
    // example function(x){f(x)} becomes (false || function a(x){f(x)}), an expression whose value
    // is the function; d then holds it and is called with the parameter. This form does not
    // consult iframeOJB.
    replaceAll(name, "function", "function a");
    replaceAll(name, "\"", "\\\"");
    return "var d = eval(\"(false || " + name + ")\");d('" + value + "');";
  }
  // In the frame that asked, its own function; iframeOJB may meanwhile name
  // another frame.
  if (inTargetFrame) return name + "('" + value + "')";
  // The page itself tests iframeOJB when the script runs, not when the reply is queued, so the
  // frame set at that later moment is the one called.
  return "if(self.iframeOJB!=null){self.iframeOJB." + name + "('" + value + "')}else{" + name + "('" + value +
         "')}";
}

void JSSDKManager::callBackWebView(const std::shared_ptr<web::WebView>& webView,
                                   const std::string& jsMathodName, const std::optional<std::string>& param,
                                   const std::optional<web::FrameInfo>& targetFrame,
                                   const std::optional<std::string>& traceText) {
  if (jsMathodName.empty() || !webView) return;
  bool functionForm = isFunctionSource(jsMathodName);
  // An empty id stands for "no target frame", whether no frame was given or the frame had no id;
  // the script's form and the evaluation call below both depend on it.
  std::string frameId = targetFrame ? targetFrame->frameId : std::string();
  // Built here, on the caller's thread, so the queued work holds only text.
  std::string script = replyScript(jsMathodName, param, !frameId.empty());
  std::optional<std::string> masked;
  if (traceText) masked = "reply " + fnd::replaceInvalidUtf8(jsMathodName) + " (" + *traceText + ")";
  AppContext::current().runLoop().post([target = webView, functionForm, frameId = std::move(frameId),
                                        name = jsMathodName, script = std::move(script),
                                        masked = std::move(masked)] {
    const auto& view = target;
    web::WebView::EvaluateCompletion completion;
    if (functionForm) {
      // This runs on success too and then logs "(null)" as the error, so the line alone does not
      // mean the callback failed.
      completion = [](const web::ScriptResult& result) {
        fnd::log("evaluateJavaScript error :" +
                 (result.error ? result.error->message : std::string("(null)")));
      };
    } else if (!frameId.empty()) {
      // The name form ignores the page's errors; a reply with no frame left
      // to take it is worth a line.
      completion = [name](const web::ScriptResult& result) {
        if (result.error && result.error->code == web::errors::kJavaScriptInvalidFrameTarget)
          fnd::log("bridge: reply to " + fnd::replaceInvalidUtf8(name) +
                   " dropped, the frame that asked is gone");
      };
    }
    // The traced call takes the frame id even when it is empty, so this one branch serves replies
    // with and without a target frame.
    if (masked)
      view->evaluateJavaScriptTraced(script, *masked, std::move(completion), frameId);
    else if (frameId.empty())
      view->evaluateJavaScript(script, std::move(completion));
    else
      view->evaluateJavaScriptInFrame(frameId, script, std::move(completion));
  });
}

}  // namespace qvb
