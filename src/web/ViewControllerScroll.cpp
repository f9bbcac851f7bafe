// The bars follow the finger: scrolling the page up folds the navigation
// bar into the status bar area and slides the tab bar down, point for point;
// scrolling back brings them back; when the finger lifts each bar snaps
// fully open or closed.

#include <algorithm>

#include "core/Config.h"
#include "shell/GXViewController.h"
#include "ui/Application.h"
#include "ui/Screen.h"
#include "web/ViewController.h"

namespace qvb {

namespace {

// Pages this little taller than their view never move the bars.
constexpr double kTravel = 44;

}  // namespace

double ViewController::fullNavBarHeight() const {
  ui::Application& app = ui::Application::shared();
  if (ui::isLandscape(app.statusBarOrientation())) return 44;
  if (!ui::isNotchedScreen() && app.isStatusBarHidden()) return navBarHeight - 20;
  return navBarHeight;
}

double ViewController::scrollableHeight(HVKWebView& webView) const {
  const std::shared_ptr<web::WebView>& page = webView.myWebView();
  return page->scrollView().contentSize().height - page->frame().height();
}

void ViewController::webViewWillBeginDragging(HVKWebView&) { dragScrol = true; }

void ViewController::webViewDidScroll(HVKWebView& webView) {
  if (!dragScrol || webView.startY() < 0 || scrollableHeight(webView) <= kTravel) return;
  followScroll(webView);
}

void ViewController::webViewDidEndDragging(HVKWebView& webView, bool willDecelerate) {
  if (willDecelerate) return;
  dragScrol = false;
  snapBars(webView);
}

void ViewController::webViewDidEndDecelerating(HVKWebView& webView) {
  dragScrol = false;
  snapBars(webView);
}

void ViewController::followScroll(HVKWebView& webView) {
  ui::ScrollView& scroll = webView.myWebView()->scrollView();
  const double y = scroll.contentOffset().y;
  // Past either end (a bounce): both bars come back and the drag is done.
  if (y < 0 || y > scrollableHeight(webView)) {
    webView.setStartY(-10);
    if (scorllHiddenNavbar) jsHiddenNavBar(false);
    if (scorllHiddenTabbar) jsHiddenTabbar(false);
    return;
  }
  const double delta = y - webView.startY();
  const double full = fullNavBarHeight();
  const bool foldNav = configOn("is_nav_menu") && scorllHiddenNavbar;
  GXViewController* tabs = configOn("is_bottom_menu") && scorllHiddenTabbar ? tabBar() : nullptr;
  ui::View* bar = tabs ? tabs->tabBarView.get() : nullptr;
  const double viewHeight = view()->bounds().height();

  if (delta > 0) {
    if (foldNav && navHight.constant() > full - 44)
      navHight.setConstant(std::max(full - 44, navHight.constant() - delta));
    if (bar && bar->frame().minY() < viewHeight) {
      const double barHeight = bar->frame().height();
      const double top = std::min(viewHeight, bar->frame().minY() + barHeight * delta / kTravel);
      bar->setY(top);
      tabs->changeCopyrightBtnFrame();
      if (tabbarAlpha >= 1 && webViewBottom.constant() >= tabBarHiddenHeight)
        webViewBottom.setConstant(
            std::max<double>(tabBarHiddenHeight, viewHeight - top + tabBarNotHiddenHeight - barHeight));
    }
  } else if (delta < 0) {
    if (foldNav && navHight.constant() < full) {
      // The page holds still while the bar grows.
      scroll.setContentOffset({0, webView.startY()});
      navHight.setConstant(std::min(full, navHight.constant() - delta));
    }
    if (bar && bar->frame().maxY() > viewHeight) {
      const double barHeight = bar->frame().height();
      const double top = std::max(viewHeight - barHeight, bar->frame().minY() + barHeight * delta / kTravel);
      bar->setHidden(false);
      bar->setY(top);
      if (tabbarAlpha == 1) webViewBottom.setConstant(viewHeight - top + tabBarNotHiddenHeight - barHeight);
      tabs->changeCopyrightBtnFrame();
    }
  }
  webView.setStartY(scroll.contentOffset().y);
  view()->setNeedsLayout();
}

void ViewController::snapBars(HVKWebView& webView) {
  if (webView.startY() < 0 || scrollableHeight(webView) <= kTravel) return;
  if (scorllHiddenNavbar) {
    if (navHight.constant() > fullNavBarHeight() - 22) {
      jsHiddenNavBar(false);
    } else {
      jsHiddenNavBar(true);
      scrolHiddenNav = true;
    }
  }
  if (scorllHiddenTabbar) {
    ui::View* bar = tabBarView();
    if (!bar) return;
    const double visible = view()->bounds().height() - bar->frame().minY();
    if (visible > bar->frame().height() / 2) {
      jsHiddenTabbar(false);
    } else {
      jsHiddenTabbar(true);
      // Hidden by position: the bar stays visible to slide back.
      bar->setHidden(false);
      scrolHiddenTab = true;
    }
  }
}

}  // namespace qvb
