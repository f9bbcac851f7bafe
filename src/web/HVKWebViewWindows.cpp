// The window stack: pushing a window that slides in, closing the top one,
// going back home, and the swipe that closes a pushed window.
//
// A close or a return home changes the stack only when its 0.3 s slide ends.
// Until then another close or return home would act on a window that is
// already leaving, so it is ignored; a push waits and runs when the slide
// ends.

#include <cmath>
#include <string>
#include <utility>

#include "core/AppContext.h"
#include "core/Config.h"
#include "foundation/Log.h"
#include "foundation/Url.h"
#include "shell/SliderViewController.h"
#include "ui/PanGestureRecognizer.h"
#include "web/HVKWebView.h"

namespace qvb {

namespace {

constexpr double kSlideDuration = 0.3;
constexpr double kSpringBackDuration = 0.1;
// Points per second: a faster release closes whatever the distance.
constexpr double kCloseVelocity = 60;

bool progressBarShown() { return configText("LoadType") == "0" && configOn("is_hud"); }

}  // namespace

void HVKWebView::openNewWindowWithUrl(const std::string& url) {
  myWebView();
  if (windowLeaving_) {
    pendingPushes_.push_back(url);
    return;
  }
  isNewWindows_ = true;
  startY_ = -10;
  auto webView = buildWebView(WindowKind::Pushed);
  if (progressBarShown()) progressView_->setHidden(false);
  moveProgressViewTo(*webView);
  observe(*webView);

  webView->setTag(static_cast<int>(webArray_.size()));
  // Its slide in and out, and a finger's swipe, show in the trace.
  webView->setTraceName("window " + std::to_string(webView->tag()));
  addSubview(webView);
  if (auto host = delegate(); host && host->implements(HVKWebViewDelegate::Member::WebViewTitle))
    webArray_.back().title = host->webViewTitle();
  webArray_.push_back({webView, std::nullopt, nullptr});
  myWebView_ = webView;
  creatUserAgent();

  // It slides in from the wrapper's right edge.
  webView->setFrame(ui::Rect(width(), 0, width(), height()));
  webView->loadRequest(web::Request(url));
  installRefreshHeader(webArray_.back());
  installLongPress(*webView);
  std::weak_ptr<web::WebView> weakView = webView;
  ui::View::animate(kSlideDuration, [weakView, w = width(), h = height()] {
    if (auto view = weakView.lock()) view->setFrame(ui::Rect(0, 0, w, h));
  });
}

void HVKWebView::sendTitleBack(std::size_t index) {
  if (auto host = delegate(); host && host->implements(HVKWebViewDelegate::Member::SetVCTitle))
    host->setVCTitle(webArray_[index].title.value_or(""));
}

void HVKWebView::dropWindow(const std::shared_ptr<web::WebView>& webView) {
  startingUrls_.erase(webView.get());
  unobserve(*webView);
  webView->setNavigationDelegate(nullptr);
  webView->setUIDelegate(nullptr);
  webView->removeFromSuperview();
}

void HVKWebView::finishWindowLeaving() {
  windowLeaving_ = false;
  auto pushes = std::exchange(pendingPushes_, {});
  for (const auto& url : pushes) openNewWindowWithUrl(url);
}

void HVKWebView::closeWindowWithRefresh(bool refresh) {
  if (windowLeaving_) return;
  if (!myWebView_ || myWebView_->tag() == 0 || webArray_.size() < 2) return;
  isNewWindows_ = false;
  auto top = myWebView_;
  auto uncovered = webArray_[webArray_.size() - 2].webView;
  // Its chrome follows the page it shows, not an address a frame last asked for.
  startingUrls_.erase(uncovered.get());
  didStartProvisionalNavigation(*uncovered);
  windowLeaving_ = true;
  std::weak_ptr<HVKWebView> weak = std::static_pointer_cast<HVKWebView>(shared_from_this());
  ui::View::animate(
      kSlideDuration,
      [this, top, w = width(), h = height()] {
        if (hud_) hud_->removeFromSuperview();
        top->setFrame(ui::Rect(w, 0, w, h));
      },
      [weak, top, uncovered, refresh](bool) {
        auto self = weak.lock();
        if (!self) return;
        if (!self->webArray_.empty() && self->webArray_.back().webView == top) {
          self->sendTitleBack(self->webArray_.size() - 2);
          self->dropWindow(top);
          self->webArray_.pop_back();
          self->myWebView_ = uncovered;
          if (refresh) uncovered->reload();
          self->moveProgressViewTo(*uncovered);
        }
        self->finishWindowLeaving();
      });
}

void HVKWebView::webviewBack() {
  auto& webView = myWebView();
  if (webView->canGoBack())
    webView->goBack();
  else
    closeWindowWithRefresh(false);
}

void HVKWebView::backtToHome(const std::string& url) {
  if (windowLeaving_) return;
  auto& top = myWebView();
  bool valid = fnd::Url::parse(url).has_value();
  if (top->tag() == 0) {
    if (valid) top->loadRequest(web::Request(url));
    return;
  }
  auto base = webArray_.front().webView;
  startingUrls_.erase(base.get());
  didStartProvisionalNavigation(*base);
  sendTitleBack(0);
  while (webArray_.size() > 2) {
    dropWindow(webArray_[1].webView);
    webArray_.erase(webArray_.begin() + 1);
  }
  auto leaving = top;
  windowLeaving_ = true;
  std::weak_ptr<HVKWebView> weak = std::static_pointer_cast<HVKWebView>(shared_from_this());
  ui::View::animate(
      kSlideDuration, [leaving, w = width(), h = height()] { leaving->setFrame(ui::Rect(w, 0, w, h)); },
      [weak, leaving, base, url, valid](bool) {
        auto self = weak.lock();
        if (!self) return;
        if (!self->webArray_.empty() && self->webArray_.back().webView == leaving) {
          self->dropWindow(leaving);
          self->webArray_.pop_back();
          self->myWebView_ = base;
          self->moveProgressViewTo(*base);
          if (valid) base->loadRequest(web::Request(url));
        }
        self->finishWindowLeaving();
      });
}

void HVKWebView::webViewGoBackHome() {
  auto& webView = myWebView();
  if (!webView->canGoBack()) return;
  auto history = webView->backForwardList();
  if (!history.backList.empty()) webView->goToBackForwardListItem(history.backList.front());
}

void HVKWebView::swipeBack(ui::GestureRecognizer& recognizer) {
  auto* pan = dynamic_cast<ui::PanGestureRecognizer*>(&recognizer);
  if (!pan || !myWebView_) return;
  auto top = myWebView_;
  double x = std::max(0.0, pan->translationInView(top.get()).x);
  top->setX(x);
  setNeedsLayout();
  layoutIfNeeded();

  auto state = recognizer.state();
  if (state == ui::GestureState::Ended) {
    if (pan->velocityInView(top.get()).x > kCloseVelocity || top->centerX() >= width()) {
      closeWindowWithRefresh(configInt("isCloseNewWindowRefresh") != 0);
      return;
    }
  } else if (state != ui::GestureState::Cancelled) {
    return;
  }
  // Not far or fast enough, or taken away: the window springs back.
  std::weak_ptr<web::WebView> weakTop = top;
  ui::View::animate(kSpringBackDuration, [weakTop] {
    if (auto view = weakTop.lock()) view->setX(0);
  });
}

bool HVKWebView::gestureRecognizerShouldBegin(ui::GestureRecognizer& recognizer) {
  auto* pan = dynamic_cast<ui::PanGestureRecognizer*>(&recognizer);
  if (!pan) return true;
  if (!myWebView_) return false;
  ui::Point t = pan->translationInView(this);
  return std::abs(t.x) > std::abs(t.y) && !myWebView_->canGoBack() && myWebView_->tag() != 0 && t.x >= 0 &&
         SliderViewController::sharedSliderController().swipeFun == 1;
}

}  // namespace qvb
