#pragma once
// Web views on WebKitGTK, offscreen: each is a WebKitWebView in a
// GtkOffscreenWindow, so it needs a display (Xvfb will do) but shows nothing.
// Events arrive on GLib's default main context, which fnd::makeMainRunLoop()
// runs. Only the app names this header; it includes no GTK header itself.
//
// What the engine tells differently from the interface's ideal:
// - Script messages carry frame facts read natively in the web process
//   (extension/QvbWebExtension.cpp); a page cannot choose them.
// - The committed address (url()) comes from the commit and, for moves
//   within a document, from the extension: the engine's own address moves to
//   a requested one as soon as a load is asked for.
// - The scroll view follows the page through the extension's reports, a
//   little after the page moved; the user's scrolling is GTK's scroll events
//   on the view (a drag from the first to a touchpad's stop or a pause).
// - A navigation action does not say which frame it targets: frame
//   navigations reach the policy too, all with the main frame as target
//   (new-window actions have none). Responses do say (isForMainFrame).
// - Responses come without their Set-Cookie fields (the engine keeps them
//   from the page's process); the cookies are in the pool's store by the time
//   the response is decided.
// - JavaScript panels do not name their frame: they read as the main frame.
// - loadRequest() loads with GET; a method or body is logged and dropped.
// - Media needing a gesture is the engine's autoplay policy, which has no
//   video-only form: video alone asks a gesture for all media.
// - Website data kept in folders is cleared by removing the folders: the
//   pool clears what the engine holds in memory before the next navigation,
//   and the next page the system loads in a view starts in a new web process
//   (a page the user reaches by a link before that stays in its process).

#include <filesystem>
#include <memory>
#include <string>

#include "foundation/RunLoop.h"
#include "web/WebViewFactory.h"

namespace qvb::web::engine {

class EngineWebViewFactory final : public WebViewFactory {
 public:
  struct Options {
    // Where the default pool keeps cookies and storage, and its caches (other
    // pools in numbered folders below); empty: kept in memory only. Removing
    // a folder clears its data, for the pages loaded after.
    std::filesystem::path dataDirectory;
    std::filesystem::path cacheDirectory;
    // The default pool's cookie file; empty: in the data folder. Removing
    // the data folder then leaves the cookies.
    std::filesystem::path cookieFile;
    // The folder of the web-process extension that carries script messages;
    // empty: $QVB_WEB_EXTENSION_DIR, else the one built with this library.
    std::filesystem::path extensionDirectory;
    // The offscreen window's size in pixels.
    int width = 390;
    int height = 844;
    // A wheel has no end event: a pause this long in the user's scrolling
    // ends the drag. Tests that end their drags themselves make it long, so
    // a slow machine never ends one for them.
    double scrollGesturePause = 0.25;

    // An app's folders, as the phone's engine keeps them: the sandbox's
    // Library/WebKit and Library/Caches/<bundle identifier>/WebKit, and the
    // cookies in Library/Cookies, which clearing the caches spares.
    static Options forApp(const std::filesystem::path& library, const std::string& bundleIdentifier) {
      Options options;
      options.dataDirectory = library / "WebKit";
      options.cacheDirectory = library / "Caches" / bundleIdentifier / "WebKit";
      options.cookieFile = library / "Cookies" / "Cookies.sqlite";
      return options;
    }
  };

  // Null when the engine cannot run here (no display, no extension), with
  // the reason in `error`. On the main thread, before the run loop runs.
  static std::unique_ptr<EngineWebViewFactory> create(fnd::RunLoop& loop, Options options,
                                                      std::string* error = nullptr);
  // True when a display can be opened.
  static bool displayAvailable();

  ~EngineWebViewFactory() override;

  std::shared_ptr<ProcessPool> makeProcessPool() override;
  std::shared_ptr<ProcessPool> defaultProcessPool() override;
  std::shared_ptr<WebView> makeWebView(const Configuration& configuration) override;

  struct Impl;

 private:
  explicit EngineWebViewFactory(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

// For tests and tools: a scroll of the pointer's wheel or touchpad, `dx` and
// `dy` in the device's units (down the page positive), delivered to the web
// view through GTK as the device would; `stop` is the touchpad's lift. False
// when `view` is not an engine web view.
bool deliverScroll(WebView& view, double dx, double dy, bool stop = false);
// For tests and tools: a click of the pointer's primary button at (x, y) in
// the view, through GTK, so the page sees a user's gesture; two clicks make
// a double click. False when `view` is not an engine web view.
bool deliverClick(WebView& view, double x, double y, int clicks = 1);

}  // namespace qvb::web::engine
