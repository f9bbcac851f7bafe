#pragma once
// Swipe navigation anywhere on a page. The web view's own back and forward
// swipes start at a screen edge; at its first load of any kind each web
// view of the app gets two pans that may start anywhere, driving the same
// transition, and the edge ones are turned off. The root container's
// swipeFun turns the pans off. Main thread.

#include <memory>

#include "ui/GestureRecognizer.h"
#include "ui/PanGestureRecognizer.h"
#include "web/FullScreenPlayer.h"
#include "web/WebView.h"
#include "web/WebViewFactory.h"

namespace qvb {

// The delegate of both full-screen pans: the begin rule.
class _QWFullScreenPopGestureDelegate : public ui::GestureRecognizerDelegate {
 public:
  std::weak_ptr<web::WebView> webView;
  // Horizontal only, toward history there is, and only while swipeFun is 1.
  bool gestureRecognizerShouldBegin(ui::GestureRecognizer& recognizer) override;
};

// qw_fullscreenPopGestureRecognizer (back) and
// qw_fullscreenPushGestureRecognizer (forward): one touch at most.
class QWFullScreenPanGestureRecognizer : public ui::PanGestureRecognizer {
 public:
  QWFullScreenPanGestureRecognizer(bool forward, std::shared_ptr<_QWFullScreenPopGestureDelegate> delegate);
  bool isForward() const { return forward_; }

 private:
  bool forward_;
  // The delegate is held weakly by the recogniser's base: kept here.
  std::shared_ptr<_QWFullScreenPopGestureDelegate> keptDelegate_;
};

class FullscreenPopGesture {
 public:
  FullscreenPopGesture() = delete;

  // Makes every load of the factory's web views run checkGestureIsAdded
  // first, and the platform's full-screen player page run pViewWillAppear
  // as it appears; once per factory is enough, more does no harm.
  static void install(web::WebViewFactory& factory);
  // Installs the full-screen pans once, in place of the web view's edge
  // pans (exactly that class: subclasses are someone else's). A web view
  // without edge pans gets none.
  static void checkGestureIsAdded(web::WebView& webView);
  // With "interceptVideo" on, the page's videos play in the app's player:
  // the engine's full-screen player page is hidden once it is on screen.
  static void pViewWillAppear(web::FullScreenPlayerViewController& player);
  // The web view's full-screen pan, or null.
  static QWFullScreenPanGestureRecognizer* qw_fullscreenPopGestureRecognizer(const web::WebView& webView);
  static QWFullScreenPanGestureRecognizer* qw_fullscreenPushGestureRecognizer(const web::WebView& webView);
};

}  // namespace qvb
