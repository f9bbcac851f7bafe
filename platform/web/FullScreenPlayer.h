#pragma once
// The platform's full-screen player page. When a video of a page goes full
// screen, the engine shows this page over the web view's window instead of
// turning the window itself full screen; when the video leaves full screen
// the page goes. What happens as the page appears can be hooked per UI
// context (the app hides it when it plays page videos itself). Main thread.

#include <functional>
#include <memory>
#include <string>

#include "ui/ViewController.h"

namespace qvb::web {

class WebView;

class FullScreenPlayerViewController : public ui::ViewController {
 public:
  std::string className() const override { return "AVPlayerViewController"; }

  // Runs as the page has appeared, before the page's own did-appear.
  using AppearanceHook = std::function<void(FullScreenPlayerViewController& player)>;
  // For the current UI context; empty: none.
  static void setAppearanceHook(AppearanceHook hook);

  // A video of `webView`'s page entered full screen: the page is presented,
  // full screen and animated, from the top controller of the web view's
  // window. Nothing (logged) when the web view is on no window or one is
  // shown for it already.
  static void enterFullScreen(WebView& webView);
  // The video left full screen: the page shown for it goes.
  static void leaveFullScreen(WebView& webView);

  // Runs the hook, then traces "full-screen player shown" (or "hidden",
  // when the hook hid its view).
  void viewDidAppear(bool animated) override;

  // The web view the page shows a video of.
  const WebView* webView() const { return webView_; }

 private:
  const WebView* webView_ = nullptr;
};

}  // namespace qvb::web
