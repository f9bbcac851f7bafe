// The secondary web page: its scene, set-up, bar, back and scroll hiding,
// and the opener every part of the app shares.

#include "web/QRCodeResultController.h"

#include <algorithm>

#include "core/AppContext.h"
#include "core/ColorCategories.h"
#include "core/Config.h"
#include "foundation/AddressRules.h"
#include "foundation/Log.h"
#include "foundation/Url.h"
#include "ui/Animation.h"
#include "ui/Application.h"
#include "ui/NavigationController.h"
#include "ui/Screen.h"
#include "ui/Storyboard.h"
#include "ui/SwipeGestureRecognizer.h"
#include "ui/Window.h"
#include "web/NavTitle.h"

namespace qvb {

namespace {

// The side of the square back button, and the height of the row it shares with the title.
constexpr double kButton = 44;
// Pages this little taller than their view never fold the bar.
constexpr double kTravel = 44;

// Null for an empty name, which lets an unset configuration key mean "no image";
// imageByApplyingAlpha passes that null on.
ui::ImagePtr bundleImage(const std::string& name) {
  if (name.empty()) return nullptr;
  return ui::Image::named(AppContext::current().bundle(), name, ui::Screen::main().scale());
}

ui::ImagePtr navBackgroundImage(double alpha) {
  return QRCodeResultController::imageByApplyingAlpha(alpha,
                                                      bundleImage(configText("navBackgroundImageiOS")));
}

}  // namespace

// ---- Openers ----

std::shared_ptr<QRCodeResultController> makeSecondaryPage(const std::string& url,
                                                          const std::optional<std::string>& title) {
  // The scene is registered on first use, so no start-up step has to come before an opener. If the
  // storyboard still gives no page of this class, one is built directly below.
  if (!ui::Storyboard::hasScene(QRCodeResultController::kStoryboard, QRCodeResultController::kSceneId))
    QRCodeResultController::registerScene();
  auto page = std::dynamic_pointer_cast<QRCodeResultController>(
      ui::Storyboard::instantiate(QRCodeResultController::kStoryboard, QRCodeResultController::kSceneId));
  if (!page) page = std::make_shared<QRCodeResultController>();
  page->beginUrl = url;
  if (title) page->setTitle(*title);
  // The colours and the title must be set before the view loads, since viewDidLoad copies them
  // into the bar. The bar itself exists from the constructor on, so its layer can take an image
  // already here.
  const double alpha = configFloat("NavBarAlpha");
  if (configOn("is_nav_menu")) {
    const std::string type = configText("navBackgroundType");
    if (type == "1")
      page->navView()->layer().contents = navBackgroundImage(alpha);
    else if (type == "0")
      page->navBgColor = configColor("NavBarBgColor", alpha);
  } else {
    page->navBgColor = configColor("StatusBarColor", alpha);
  }
  page->titleColor = configColor("NavBarTitleColor", 1);
  page->setModalPresentationStyle(ui::ModalPresentationStyle::FullScreen);
  return page;
}

std::shared_ptr<QRCodeResultController> openSecondaryPage(const std::string& url,
                                                          const SecondaryPageOptions& options) {
  // An empty address passes, and viewDidLoad checks beginUrl again before it loads anything. Null
  // comes back for a refused address, for no window, or when the presentation did not take place.
  if (!url.empty() && !fnd::loadableAddress(url, options.who)) return nullptr;
  auto page = makeSecondaryPage(url, options.title);
  page->showNavView = options.showNavView;
  // A page without a tab bar has no navigation stack: it presents instead.
  if (options.from)
    if (ui::NavigationController* nav = options.from->navigationController()) {
      nav->pushViewController(page, true);
      return page;
    }
  std::shared_ptr<ui::Window> window = ui::Application::shared().keyWindow();
  ui::ViewControllerPtr root = window ? window->rootViewController() : nullptr;
  if (!root) {
    fnd::log("secondary page: no window to show " + fnd::addressForLog(url) + " on");
    return nullptr;
  }
  root->presentViewController(page, true);
  // The page counts as opened only if the root really became its presenter; otherwise the caller
  // would hold a page that is not on screen.
  if (page->presentingViewController() != root) return nullptr;
  return page;
}

// ---- Scene ----

void QRCodeResultController::registerScene() {
  ui::Storyboard::registerFactory(kStoryboard, kSceneId,
                                  [] { return std::make_shared<QRCodeResultController>(); });
}

QRCodeResultController::QRCodeResultController()
    : navView_(std::make_shared<CustomNavBar>()),
      titleLabel_(std::make_shared<ui::Label>()),
      leftButton_(std::make_shared<ui::Button>(ui::ButtonType::Custom)),
      navBarLineView_(std::make_shared<ui::View>()),
      myWebView_(HVKWebView::initWithCoder()) {
  navView_->setTraceName("secondary navbar");
  titleLabel_->setTextAlignment(ui::TextAlignment::Center);
  navView_->addSubview(titleLabel_);
  navView_->addSubview(leftButton_);
  leftButton_->setAccessibilityIdentifier("secondaryBack");
  // The button lives no longer than the controller: the destructor drops it.
  leftButton_->addTarget(
      ui::ControlEvent::TouchUpInside, [this](ui::Control&) { back(); }, "back:");
}

QRCodeResultController::~QRCodeResultController() {
  // The observer is added in viewDidLoad, so `notifications_` tells whether there is one to
  // remove; a page whose view never loaded has none.
  if (notifications_) notifications_->removeObserver(orientationToken_);
  // The target captures a plain `this`. The button is shared, so another owner could keep it after
  // the controller is gone, and a tap would then call into freed memory.
  leftButton_->removeTargets(ui::ControlEvent::TouchUpInside);
}

ui::ImagePtr QRCodeResultController::imageByApplyingAlpha(double alpha, const ui::ImagePtr& image) {
  return image ? image->withAlpha(alpha) : nullptr;
}

// The web view goes in first so that the bar and its line are drawn over it. This matters when
// NavBarAlpha is below 1 and the page runs beneath the bar.
void QRCodeResultController::loadView() {
  auto root = std::make_shared<ui::View>(ui::Screen::main().bounds());
  root->setBackgroundColor(ui::Color::white());
  root->addSubview(myWebView_);
  root->addSubview(navView_);
  root->addSubview(navBarLineView_);
  for (auto* c : {&navHight, &navBtnTop, &leftBtnL, &webViewTop, &webViewBottom}) c->setView(root);
  setView(std::move(root));
}

// Turns the configuration and the opener's choices into bar sizes, colours and images, then loads
// the page. The bar's background is set several times and the last colour wins: navBgColor, then
// NavBarBgColor for type "0", then StatusBarColor without a nav menu, and finally the showNavView
// choice. Keep that order when adding a case.
void QRCodeResultController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  notifications_ = &AppContext::current().notificationCenter();
  // The notification centre and the swipe recognizer keep their callbacks, so these hold the page
  // weakly and do nothing once it is gone.
  std::weak_ptr<QRCodeResultController> weak = self();
  orientationToken_ = notifications_->addObserver(ui::Application::kDidChangeStatusBarOrientationNotification,
                                                  [weak](const fnd::Notification& note) {
                                                    if (auto page = weak.lock())
                                                      page->statusBarOrientationChange(note);
                                                  });

  if (ui::isNotchedScreen()) {
    navHight.setConstant(88);
    navBtnTop.setConstant(44);
    webViewBottom.setConstant(34);
  } else {
    navHight.setConstant(64);
    navBtnTop.setConstant(20);
  }
  const double alpha = configFloat("NavBarAlpha");
  // This is an offset from the bar's bottom edge, added to the bar's height at layout. With a bar
  // of 64, an alpha of 0.5 gives -64 and the page starts at 0, under the bar; an alpha of 1 gives
  // 0 and it starts at 64.
  webViewTop.setConstant(alpha < 1 ? -navHight.constant() : 0);
  scorllHiddenNavbar = configOn("SlideHideNavLayout");
  // navBarHeight is the full height for the current orientation, while navHight holds the height
  // right now, which shrinks as the bar folds. The folding code measures one against the other.
  navBarHeight = navHight.constant();

  titleLabel_->setTextColor(titleColor);
  if (navBgColor) navView_->setBackgroundColor(*navBgColor);
  const std::string type = configText("navBackgroundType");
  if (type == "1")
    navView_->layer().contents = navBackgroundImage(alpha);
  else if (type == "0")
    navView_->setBackgroundColor(configColor("NavBarBgColor", alpha));

  setNavTitle(*titleLabel_, title());
  leftButton_->setImage(bundleImage(configText("BackBtn")));

  if (configOn("is_nav_menu")) {
    navBarLineView_->setBackgroundColor(configColor("NavBarLineColor", alpha));
  } else {
    navBarLineView_->setHidden(true);
    navView_->setBackgroundColor(configColor("StatusBarColor", alpha));
  }

  if (showNavView) {
    // Undoes the hiding just above: a page opened with showNavView has its line even without a nav
    // menu.
    navBarLineView_->setHidden(false);
    // An unfilled configuration placeholder still names its key.
    if (configText("StatusBarColor").find("_StatusBarColor") != std::string::npos)
      navView_->setBackgroundColor(colorFromConfigText("0x0099FF", 1));
    else
      navView_->setBackgroundColor(configColor("NavBarBgColor", alpha));
    // Takes the place of the BackBtn image set earlier.
    leftButton_->setImage(bundleImage("qrcodClose"));
  }

  // Openers that build the page themselves (the tab bar's) meet the rule here.
  if (fnd::loadableAddress(beginUrl, "secondary page"))
    myWebView_->myWebView()->loadRequest(web::Request(beginUrl));
  myWebView_->myWebView()->scrollView().setShowsVerticalScrollIndicator(false);
  myWebView_->setDelegate(std::weak_ptr<HVKWebViewDelegate>(self()));
  myWebView_->setJsDelegate(std::weak_ptr<HVKJSDelegate>(self()));
  auto swipe = std::make_shared<ui::SwipeGestureRecognizer>(
      [weak](ui::GestureRecognizer&) {
        if (auto page = weak.lock()) page->handleSwipeFrom();
      },
      "handleSwipeFrom:");
  swipe->setDirection(ui::SwipeDirection::Right);
  view()->addGestureRecognizer(swipe);
  view()->setNeedsLayout();
}

// Places every view from the five constants, so a change to one of them shows only after the next
// layout pass.
void QRCodeResultController::viewDidLayoutSubviews() {
  ui::ViewController::viewDidLayoutSubviews();
  const ui::Rect bounds = view()->bounds();
  const double w = bounds.width(), h = bounds.height();
  const double bar = navHight.constant();
  navView_->setFrame({0, 0, w, bar});
  leftButton_->setFrame({leftBtnL.constant(), navBtnTop.constant(), kButton, kButton});
  // The same inset is used on both sides, which keeps the title centred in the bar although only
  // the left has a button. At a width of 375 with leftBtnL at 0, the inset is 52 and the title is
  // 271 wide.
  const double inset = leftBtnL.constant() + kButton + 8;
  titleLabel_->setFrame({inset, navBtnTop.constant(), std::max(0.0, w - 2 * inset), kButton});
  navBarLineView_->setFrame({0, bar, w, 0.5});
  // webViewTop is relative to the bar, so the page's top edge follows the bar as its height
  // changes.
  const double top = bar + webViewTop.constant();
  const double bottom = h - webViewBottom.constant();
  myWebView_->setFrame({0, top, w, std::max(0.0, bottom - top)});
}

// ---- Leaving ----

void QRCodeResultController::back() {
  // The page's own history comes first; the controller is left only when there is nothing to go
  // back to.
  const std::shared_ptr<web::WebView>& page = myWebView_->myWebView();
  if (page->canGoBack()) {
    page->goBack();
    return;
  }
  ui::NavigationController* nav = navigationController();
  // With no stack, or as its only page, there is nothing to pop to, so the page is dismissed as a
  // presented one.
  if (!nav || nav->viewControllers().size() < 2) {
    dismissViewControllerAnimated(true);
    return;
  }
  // Popping removes whatever is on top, so it is done only while that is this page; a second tap
  // during the transition must not take another page with it.
  if (nav->topViewController().get() == this) nav->popViewControllerAnimated(true);
}

// Follows the page's history first, as back() does, but then only pops: a page presented without a
// navigation controller stays open.
void QRCodeResultController::handleSwipeFrom() {
  const std::shared_ptr<web::WebView>& page = myWebView_->myWebView();
  if (page->canGoBack()) {
    page->goBack();
    return;
  }
  if (ui::NavigationController* nav = navigationController()) nav->popViewControllerAnimated(true);
}

// Loads the address the page was opened with, not the one it shows now.
void QRCodeResultController::reloadHomePage() {
  if (fnd::loadableAddress(beginUrl, "secondary page"))
    myWebView_->myWebView()->loadRequest(web::Request(beginUrl));
}

// ---- Orientation ----

void QRCodeResultController::statusBarOrientationChange(const fnd::Notification&) {
  // In each case the bar's height less navBtnTop is 44: 88 - 44, 64 - 20 and 44 - 0. The button
  // row therefore always ends at the bar's bottom edge; change the two values together.
  const bool notched = ui::isNotchedScreen();
  if (ui::isLandscape(ui::Application::shared().statusBarOrientation())) {
    navBarHeight = 44;
    navBtnTop.setConstant(0);
    webViewBottom.setConstant(0);
    if (notched) {
      leftBtnL.setConstant(25);
      webViewBottom.setConstant(20);
    }
  } else {
    navBarHeight = notched ? 88 : 64;
    navBtnTop.setConstant(notched ? 44 : 20);
    leftBtnL.setConstant(0);
    webViewBottom.setConstant(notched ? 34 : 0);
  }
  // Uses the navBarHeight chosen just above, so it has to come after the branches.
  webViewTop.setConstant(configFloat("NavBarAlpha") < 1 ? -navBarHeight : 0);
  // Sets the full height, so a folded bar is open again after a rotation.
  navHight.setConstant(navBarHeight);
  view()->setNeedsLayout();
}

// ---- Title ----

bool QRCodeResultController::implements(HVKWebViewDelegate::Member member) const {
  using M = HVKWebViewDelegate::Member;
  // The web view asks this before calling a delegate method, so a new handler must be listed here
  // too. WebViewTitle and SetVCTitle are not listed: pushing or closing a window neither asks this
  // page for a title nor hands one back.
  return member == M::DidEndDragging || member == M::DidEndDecelerating || member == M::DidScroll ||
         member == M::DidFinishLoad || member == M::Loading;
}

void QRCodeResultController::showPageTitle(HVKWebView& webView) {
  // A title given by the opener stays. Otherwise only the label takes the web page's title;
  // title() remains empty, so the next page's title is shown as well.
  if (title().empty()) setNavTitle(*titleLabel_, webView.myWebView()->title());
}

void QRCodeResultController::webViewLoading(HVKWebView& webView) { showPageTitle(webView); }
void QRCodeResultController::webViewDidFinishLoad(HVKWebView& webView) { showPageTitle(webView); }

// ---- Bar hiding ----

bool QRCodeResultController::implements(HVKJSDelegate::Member member) const {
  return member == HVKJSDelegate::Member::JsHiddenNavBar ||
         member == HVKJSDelegate::Member::JsHiddenNavBarNonParametric;
}

// Folds or unfolds the bar with an animation whose length follows the distance left, at half a
// second per 44 points. A bar of 64 folding to 20 takes 0.5 s, and one already at 42 takes 0.25 s.
// The maximum with 0 keeps the duration from going negative.
void QRCodeResultController::jsHiddenNavBar(bool hidden) {
  navBarHidden = hidden;
  // With SlideHideNavLayout on, hiding the bar also stops scrolling from moving it, until it is
  // shown again.
  if (configOn("SlideHideNavLayout")) scorllHiddenNavbar = !hidden;
  std::weak_ptr<QRCodeResultController> weak = self();
  if (hidden) {
    // The status bar strip stays.
    ui::Animation::animate(std::max(0.0, (navHight.constant() - 20) / 44 * 0.5), [weak] {
      auto page = weak.lock();
      if (!page) return;
      page->navHight.setConstant(ui::isNotchedScreen() ? 44 : 20);
      // In portrait this puts the page's top edge at 0 once the bar is folded: 20 + (44 - 64)
      // without a notch, 44 + (44 - 88) with one.
      page->webViewTop.setConstant(44 - page->navBarHeight);
      page->view()->layoutIfNeeded();
    });
    return;
  }
  ui::Animation::animate(std::max(0.0, (navBarHeight - navHight.constant()) / 44 * 0.5), [weak] {
    auto page = weak.lock();
    if (!page) return;
    page->navHight.setConstant(page->navBarHeight);
    page->webViewTop.setConstant(configFloat("NavBarAlpha") < 1 ? -page->navBarHeight : 0);
    page->view()->layoutIfNeeded();
  });
}

void QRCodeResultController::jsHiddenNavBarNonParametric() {
  if (!configOn("is_nav_menu")) return;
  jsHiddenNavBar(navHight.constant() > 20);
}

// How far the content can move: 1000 points of content in a view of 600 gives 400. It is zero or
// negative when the content fits.
double QRCodeResultController::scrollableHeight(HVKWebView& webView) {
  const std::shared_ptr<web::WebView>& page = webView.myWebView();
  return page->scrollView().contentSize().height - page->frame().height();
}

// startY is the offset seen at the previous call, and a negative value switches this handler off.
// Each call compares the new offset with it, spends the difference on the bar or leaves it to the
// content, and stores the offset for the next call.
void QRCodeResultController::webViewDidScroll(HVKWebView& webView) {
  if (webView.startY() < 0 || scrollableHeight(webView) <= kTravel) return;
  ui::ScrollView& scroll = webView.myWebView()->scrollView();
  const double y = scroll.contentOffset().y;
  // Past either end the content is bouncing, and its movement says nothing about the finger's
  // direction. Tracking stops by way of the negative startY, and the bar opens fully.
  if (y < 0 || y > scrollableHeight(webView)) {
    webView.setStartY(-10);
    if (scorllHiddenNavbar) jsHiddenNavBar(false);
    return;
  }
  const double d = y - webView.startY();
  if (scorllHiddenNavbar) {
    // The content holds still while the bar folds or unfolds.
    if (d > 0 && navHight.constant() > navBarHeight - 44) {
      // With a full bar of 64 and startY at 100, an offset of 110 gives d = 10: the bar shrinks to
      // 54 and the content is put back to 100. The lower bound is 20, so a larger step cannot fold
      // it further.
      navHight.setConstant(std::max(navBarHeight - 44, navHight.constant() - d));
      scroll.setContentOffset({0, webView.startY()});
    } else if (d < 0 && navHight.constant() < navBarHeight) {
      // Here d is negative, so subtracting it makes the bar grow, up to navBarHeight at most.
      navHight.setConstant(std::min(navBarHeight, navHight.constant() - d));
      scroll.setContentOffset({0, webView.startY()});
    }
    view()->setNeedsLayout();
  }
  // Read from the scroll view again instead of using `y`, because the offset may just have been
  // put back; storing `y` would lose that part of the movement.
  webView.setStartY(scroll.contentOffset().y);
}

// Finishes a bar left half folded when scrolling stops. The middle of the 44 points decides: a
// full bar of 64 opens from above 42 and folds at 42 or below.
void QRCodeResultController::snapBar(HVKWebView& webView) {
  if (webView.startY() < 0 || scrollableHeight(webView) <= kTravel || !scorllHiddenNavbar) return;
  if (navHight.constant() > navBarHeight - 22) {
    jsHiddenNavBar(false);
  } else {
    jsHiddenNavBar(true);
    // jsHiddenNavBar(true) may have turned scroll folding off. It is turned on again here, or
    // scrolling back could not bring the bar out.
    scorllHiddenNavbar = true;
  }
}

void QRCodeResultController::webViewDidEndDragging(HVKWebView& webView, bool willDecelerate) {
  // If the content is still gliding, the bar waits for webViewDidEndDecelerating, so that it does
  // not snap while scrolling still moves it.
  if (!willDecelerate) snapBar(webView);
}

void QRCodeResultController::webViewDidEndDecelerating(HVKWebView& webView) { snapBar(webView); }

}  // namespace qvb
