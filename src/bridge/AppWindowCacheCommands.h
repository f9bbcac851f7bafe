#pragma once
// Commands by which a page checks and opens other apps and outside
// browsers, opens and closes windows of the wrapper's stack, shows videos
// and pictures natively, switches the local resource replacement, and reads
// or clears the caches. The web container's side goes through the host's
// AppWindowHost; a host without one ignores them.

#include "bridge/BridgeCommands.h"

namespace qvb {

class AppWindowCacheCommands {
 public:
  AppWindowCacheCommands() = delete;

  // Behind "JSControlCleanCache": the clearing display on the wrapper's
  // window while the caches go.
  static void cleanCache(const CommandCall& call);
  // "webviewUrl", else the current page's address, in the configured browser.
  static void awakeOtherWebview(const CommandCall& call);
  // {code:1,app:S} when the platform can open "urlScheme" S, else code 0.
  static void checkAppInstalled(const CommandCall& call);
  // Opens "urlScheme" when it may and can be opened; the same reply.
  static void openApp(const CommandCall& call);
  // "1" or "0": can "wechat://" / "alipay://" be opened.
  static void checkWX(const CommandCall& call);
  static void checkZFB(const CommandCall& call);
  // The size of every cache with its unit.
  static void getCacheSize(const CommandCall& call);
  // "url" in the browser "type" names; the outcome "0", "1" or "2".
  static void openBrowser(const CommandCall& call);
  // The video player page for "videoUrl", titled "title".
  static void playVideo(const CommandCall& call);
  // The photo browser on "imgs" (one page per entry), titled by "title",
  // turned by "orientation"; nothing without a non-empty list.
  static void OpenImages(const CommandCall& call);
  static void OpenWindow(const CommandCall& call);
  static void CloseTopWindow(const CommandCall& call);
  static void CloseTopWindowRefresh(const CommandCall& call);
  static void UNReplacementResource(const CommandCall& call);
  static void ReplacementResource(const CommandCall& call);
  // Unless "WebAppCodeVersion" is "3": "type" allows opening other apps.
  static void ControlOpenApp(const CommandCall& call);

  // The pseudo-object a page gets about an app: "{code:1,app:weixin://}".
  static std::string appReply(bool code, const std::optional<std::string>& scheme);
  // "openBrowser"'s "type": "UC" 1, "QQ" 2, "Google" 3, anything else 0.
  static int browserCode(const std::optional<std::string>& type);
};

}  // namespace qvb
