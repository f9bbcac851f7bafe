/*
 * Replaces a web view's edge swipes with pans that can start anywhere, and hides the engine's
 * full-screen player page when the app plays videos itself. install sets the two hooks; the load
 * hook runs checkGestureIsAdded, which copies each edge pan's target onto a new pan and then
 * disables the edge one. Both new pans share one delegate, which decides at the start of a drag
 * whether its direction fits the pan and the web view's history.
 */
#include "web/FullscreenPopGesture.h"

#include <cmath>
#include <typeinfo>

#include "core/Config.h"
#include "foundation/Log.h"
#include "shell/SliderViewController.h"
#include "ui/ScreenEdgePanGestureRecognizer.h"

namespace qvb {

QWFullScreenPanGestureRecognizer::QWFullScreenPanGestureRecognizer(
    bool forward, std::shared_ptr<_QWFullScreenPopGestureDelegate> delegate)
    : forward_(forward), keptDelegate_(std::move(delegate)) {
  setMaximumNumberOfTouches(1);
}

bool _QWFullScreenPopGestureDelegate::gestureRecognizerShouldBegin(ui::GestureRecognizer& recognizer) {
  auto view = webView.lock();
  auto* pan = dynamic_cast<QWFullScreenPanGestureRecognizer*>(&recognizer);
  if (!view || !pan) return false;
  ui::Point t = pan->translationInView(view.get());
  double x = std::fabs(t.x), y = std::fabs(t.y);
  if (x < y) return false;
  if (x > y) {
    // Leftward movement belongs to the forward pan and rightward to the back pan. A translation of
    // (-30, 10) passes only on the forward pan with canGoForward true; (30, 10) passes only on the
    // back pan with canGoBack true.
    if (t.x < 0 && (!pan->isForward() || !view->canGoForward())) return false;
    if (t.x > 0 && (pan->isForward() || !view->canGoBack())) return false;
  }
  return t.x != 0 && SliderViewController::sharedSliderController().swipeFun == 1;
}

void FullscreenPopGesture::install(web::WebViewFactory& factory) {
  factory.setLoadHook(&checkGestureIsAdded);
  web::FullScreenPlayerViewController::setAppearanceHook(&pViewWillAppear);
}

void FullscreenPopGesture::pViewWillAppear(web::FullScreenPlayerViewController& player) {
  if (!configOn("interceptVideo")) return;
  // The app's own player shows the video; the engine's page is not seen.
  player.view()->setHidden(true);
  fnd::log("video: the engine's full-screen player page is hidden, the app plays page videos");
}

namespace {

template <bool Forward>
QWFullScreenPanGestureRecognizer* fullscreenPan(const web::WebView& webView) {
  for (const auto& recognizer : webView.gestureRecognizers())
    if (auto* pan = dynamic_cast<QWFullScreenPanGestureRecognizer*>(recognizer.get());
        pan && pan->isForward() == Forward)
      return pan;
  return nullptr;
}

}  // namespace

QWFullScreenPanGestureRecognizer* FullscreenPopGesture::qw_fullscreenPopGestureRecognizer(
    const web::WebView& webView) {
  return fullscreenPan<false>(webView);
}

QWFullScreenPanGestureRecognizer* FullscreenPopGesture::qw_fullscreenPushGestureRecognizer(
    const web::WebView& webView) {
  return fullscreenPan<true>(webView);
}

void FullscreenPopGesture::checkGestureIsAdded(web::WebView& webView) {
  // The hook runs at every load, so an existing back pan marks the work as done and keeps a second
  // pair from being added.
  if (qw_fullscreenPopGestureRecognizer(webView)) return;
  // Collected before anything changes, because adding pans inside the loop over
  // gestureRecognizers() could alter the list being walked.
  std::vector<std::shared_ptr<ui::GestureRecognizer>> edges;
  for (const auto& recognizer : webView.gestureRecognizers()) {
    const ui::GestureRecognizer& r = *recognizer;
    if (typeid(r) == typeid(ui::ScreenEdgePanGestureRecognizer)) edges.push_back(recognizer);
  }
  if (edges.empty()) return;

  auto delegate = std::make_shared<_QWFullScreenPopGestureDelegate>();
  // The delegate refers to the web view weakly, so the pans that keep the delegate do not keep the
  // web view alive.
  delegate->webView = std::static_pointer_cast<web::WebView>(webView.shared_from_this());
  for (std::size_t i = 0; i < edges.size() && i < 2; ++i) {
    auto& edge = *edges[i];
    ui::View* view = edge.view();
    if (!view || edge.targets().empty()) continue;
    // Position decides the role: the first edge pan found becomes the back pan, the second the
    // forward one, and further ones are left as they are.
    auto pan = std::make_shared<QWFullScreenPanGestureRecognizer>(i == 1, delegate);
    // The edge pan's own target and action drive the same transition.
    const auto& target = edge.targets().front();
    pan->addTarget(target.fn, target.action);
    if (edge.delegate()) pan->setDelegate(delegate);
    view->addGestureRecognizer(pan);
    // Done last, and only for an edge pan that was replaced: one skipped above for lacking a view
    // or target stays enabled.
    edge.setEnabled(false);
  }
}

}  // namespace qvb
