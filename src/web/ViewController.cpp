// The page controller's scene, set-up, appearance, layout and teardown.

#include "web/ViewController.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <utility>

#include "core/AppContext.h"
#include "core/Config.h"
#include "foundation/AddressRules.h"
#include "foundation/Log.h"
#include "foundation/Url.h"
#include "foundation/Value.h"
#include "shell/SliderViewController.h"
#include "ui/Application.h"
#include "ui/NavigationController.h"
#include "ui/Screen.h"
#include "ui/Storyboard.h"
#include "ui/TabBarController.h"
#include "web/CacheManager.h"

namespace qvb {

namespace {}  // namespace

void ViewController::registerScene() {
  // The factory returns a controller with no address or styling. Its outlets already exist, so the
  // caller can set beginUrl and the bar's look before anything asks for the view, whose loading
  // reads them.
  ui::Storyboard::registerFactory(kStoryboard, kSceneId, [] { return std::make_shared<ViewController>(); });
}

ViewController::ViewController()
    : navView_(std::make_shared<CustomNavBar>()),
      titleLabel_(std::make_shared<ui::Label>()),
      leftButton_(std::make_shared<ui::Button>(ui::ButtonType::Custom)),
      rightBtn_(std::make_shared<ui::Button>(ui::ButtonType::Custom)),
      navBarLineView_(std::make_shared<ui::View>()),
      myWebView_(HVKWebView::initWithCoder()),
      bottomView_(std::make_shared<ui::View>()),
      showMenuView_(std::make_shared<ui::View>()) {
  navView_->setTraceName("navbar");
  titleLabel_->setTextAlignment(ui::TextAlignment::Center);
  navView_->addSubview(titleLabel_);
  navView_->addSubview(leftButton_);
  navView_->addSubview(rightBtn_);
  // What scripts and a person's tap name them by.
  leftButton_->setAccessibilityIdentifier("nav-left");
  rightBtn_->setAccessibilityIdentifier("nav-right");
  // The buttons live no longer than the controller: the destructor drops
  // these actions.
  leftButton_->addTarget(
      ui::ControlEvent::TouchUpInside, [this](ui::Control&) { showLetfView(); }, "showLetfView");
  rightBtn_->addTarget(
      ui::ControlEvent::TouchUpInside, [this](ui::Control&) { showMenu(); }, "showMenu:");
}

ViewController::~ViewController() {
  // notifications_ is null when the view never loaded, and then there are no tokens to give back.
  // The stored centre is used rather than the current context's, so each token returns to the
  // centre that issued it.
  if (notifications_)
    for (auto token : observers_) notifications_->removeObserver(token);
  leftButton_->removeTargets(ui::ControlEvent::TouchUpInside);
  rightBtn_->removeTargets(ui::ControlEvent::TouchUpInside);
  if (copyrightBtn_) copyrightBtn_->removeTargets(ui::ControlEvent::TouchUpInside);
  // The failure web view holds this controller as a raw UI delegate pointer. Clearing it keeps a
  // web view that someone else still owns from calling into a destroyed object.
  if (errorWebView_) {
    errorWebView_->setUIDelegate(nullptr);
    errorWebView_->removeObserver(failurePageObserver_);
  }
}

void ViewController::setNavBgColor(const ui::Color& color) { navBgColor_ = color; }

ui::ImagePtr ViewController::imageByApplyingAlpha(double alpha, const ui::ImagePtr& image) const {
  return image ? image->withAlpha(alpha) : nullptr;
}

void ViewController::loadView() {
  auto root = std::make_shared<ui::View>(ui::Screen::main().bounds());
  // Later subviews draw over earlier ones, so the order matters: the bar and its line come last
  // and stay above the wrapper where they overlap.
  root->addSubview(myWebView_);
  root->addSubview(bottomView_);
  root->addSubview(showMenuView_);
  root->addSubview(navView_);
  root->addSubview(navBarLineView_);
  // The constraints are tied to the local root because the controller's own view is set only in
  // the last step. A layout constant added to the class belongs in this list too.
  for (auto* c : {&navHight, &webViewTop, &webViewBottom, &leftBtnTop, &rightBtnTop, &titleLabelTop,
                  &leftBtnL, &rightBtnR})
    c->setView(root);
  setView(std::move(root));
}

// The order of steps carries meaning. The notification centre is stored before anything registers
// with it, isLocalHTML is known before the start page is chosen, and the bar heights are computed
// before the bar is set up.
void ViewController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  AppContext& ctx = AppContext::current();
  notifications_ = &ctx.notificationCenter();

  // Runs ahead of loadStartPage, so a clearing due after an update happens before the first page
  // is requested.
  checkResourceVersion();
  isLocalHTML = getIsLocalHTML();
  iphonexBottom = configOn("iphonexBottom") || configOn("is_bottom_menu");

  view()->setBackgroundColor(ui::Color::white());
  bottomView_->setBackgroundColor(colorNumber("iPhoneXColor", 1));

  observeNotifications();

  scorllHiddenNavbar = configOn("SlideHideNavLayout");
  scorllHiddenTabbar = configOn("SlideHideTabLayout");

  double statusBar = ui::Application::shared().statusBarFrame().height();
  // The height is cut to whole points for the bar, while the buttons' offset keeps the fraction. A
  // status bar of 20 gives a bar of 20 + 44 = 64; one of 20.5 also gives 64, with leftBtnTop at
  // 20.5.
  statusBarHeight = static_cast<std::int32_t>(statusBar);
  navBarHeight = static_cast<float>(statusBarHeight + 44);
  leftBtnTop.setConstant(statusBar);

  navBarAlpha = static_cast<float>(configFloat("NavBarAlpha"));

  if (configOn("is_nav_menu"))
    setUpNavBar();
  else
    setUpStatusBarOnly();

  setUpBottomSpace();
  showMenuView_->setHidden(true);
  setUpErrorWebView();

  myWebView_->myWebView()->scrollView().setShowsVerticalScrollIndicator(false);
  // Both hosts are set before the first load, so its callbacks find them. They are handed over as
  // weak pointers because the controller owns the wrapper, and a strong one back would keep both
  // alive for good.
  myWebView_->setDelegate(std::weak_ptr<HVKWebViewDelegate>(self()));
  myWebView_->setJsDelegate(std::weak_ptr<HVKJSDelegate>(self()));

  loadStartPage();
  loadSavedCookies();

  // A fully see-through bar lets touches on its empty area reach the page.
  if (navBarAlpha == 0) {
    navView_->setCanTouch(false);
    titleLabel_->setHidden(true);
  }

  isObserver = false;
  reloadTimes = 0;

  hostReach_ = std::make_unique<fnd::Reachability>(ctx.settings().reachabilityHost);
  startHostReachNotifier();
  view()->setNeedsLayout();
}

// After an update that ships new local resources, the caches are cleared
// once.
void ViewController::checkResourceVersion() {
  if (!configOn("isReadResource")) return;
  AppContext& ctx = AppContext::current();
  std::string build = fnd::textOrEmpty(fnd::member(ctx.bundle().infoDictionary(), "CFBundleVersion"));
  if (ctx.userDefaults().stringForKey("myBundleVersion") == build) return;
  // The build is stored before the clearing, so a clearing that fails is not tried again until the
  // build changes. With "11" stored and build "12" the caches are cleared; the next launch finds
  // "12" and returns above.
  ctx.userDefaults().setObject("myBundleVersion", build);
  // Nobody is shown this clearing; a failure is logged item by item.
  (void)CacheManager::cleanCache();
}

void ViewController::observe(const std::string& name,
                             void (ViewController::*handler)(const fnd::Notification&)) {
  // The centre's closure holds the controller weakly, so registering does not extend its life.
  // Locking it for the call keeps it alive until the handler returns, even if the handler drops
  // the last other owner.
  std::weak_ptr<ViewController> weak = self();
  observers_.push_back(notifications_->addObserver(name, [weak, handler](const fnd::Notification& note) {
    if (auto strong = weak.lock()) ((*strong).*handler)(note);
  }));
}

// Every page controller whose view has loaded registers for itself, so one post reaches the pages
// of several tabs at once. A handler meant for a single page has to work out whether the post
// concerns it.
void ViewController::observeNotifications() {
  observe(ui::Application::kDidChangeStatusBarOrientationNotification,
          &ViewController::statusBarOrientationChange);
  observe("TabBarClick", &ViewController::tabBarClick);
  observe("TabBarFunctionClick", &ViewController::tabBarFunctionClick);
  observe("QRCodeResult", &ViewController::QRCodeResult);
  observe("QRCodeResult12", &ViewController::QRCodeResult12);
  observe("functionHVKWebview", &ViewController::functionHVKWebview);
  observe("tabbarcolor", &ViewController::changeTabbarBgColor);
  observe("StatusBarHidden", &ViewController::statusBarHidden);
  observe("SuspersionBtnClick", &ViewController::suspersionBtnClick);
  observe("setCopyrightBtn", &ViewController::setCopyrightBtn);
  // These lambdas convert to plain function pointers and so pick the overload without a
  // notification argument. One that captures anything would no longer convert.
  observe(kKeyboardWillShowNotification, [](ViewController& vc) { vc.keyboardWillShow(); });
  observe(kKeyboardWillHideNotification, [](ViewController& vc) { vc.keyboardWillHide(); });
}

void ViewController::observe(const std::string& name, void (*handler)(ViewController&)) {
  std::weak_ptr<ViewController> weak = self();
  observers_.push_back(notifications_->addObserver(name, [weak, handler](const fnd::Notification&) {
    if (auto strong = weak.lock()) handler(*strong);
  }));
}

void ViewController::setUpBottomSpace() {
  const ui::Rect& bounds = view()->bounds();
  if (configOn("is_bottom_menu")) tabbarAlpha = static_cast<float>(configFloat("TabbarAlpha"));
  // Portrait means strictly taller than wide, so a square view takes the landscape values.
  BottomSpace space = bottomSpace(bounds.height() > bounds.width());
  tabBarHiddenHeight = space.hidden;
  tabBarNotHiddenHeight = space.shown;
  // With a bottom menu the page keeps the shown bar's room and set-up ends here, so the promotion
  // button is made only without that menu. In the other case the page keeps the hidden bar's room.
  if (configOn("is_bottom_menu")) {
    webViewBottom.setConstant(tabBarNotHiddenHeight);
    return;
  }
  if (configOn("is_copyrightBtn")) {
    copyrightBtn_ = std::make_shared<ui::Button>(ui::ButtonType::Custom);
    copyrightBtn_->setTraceName("copyrightBtn");
    copyrightBtn_->setBackgroundColor(ui::Color::white().withAlpha(configFloat("TabbarAlpha")));
    copyrightBtn_->titleLabel().setFont(ui::Font::systemFont(13));
    // For any other value the button starts without a title.
    if (fnd::textValue(config("WebAppCodeVersion")) == "3")
      copyrightBtn_->setTitle(configText("copyrightTitle"));
    copyrightBtn_->setTitleColor(ui::Color::black());
    copyrightBtn_->addTarget(
        ui::ControlEvent::TouchUpInside, [this](ui::Control&) { jumpToWUVO(); }, "jumpToWUVO");
    view()->addSubview(copyrightBtn_);
  }
  webViewBottom.setConstant(tabBarHiddenHeight);
}

void ViewController::setUpErrorWebView() {
  web::Configuration configuration;
  std::weak_ptr<ViewController> weak = self();
  // One handler serves both message names. It holds the controller weakly because the controller
  // owns the web view and the web view's configuration owns the handler; a strong capture would
  // close a cycle.
  auto handler = [weak](const web::ScriptMessage& message) {
    if (auto strong = weak.lock()) strong->failurePageMessage(message);
  };
  configuration.userContentController->addScriptMessageHandler(handler, kFailureHandler);
  configuration.userContentController->addScriptMessageHandler(handler, kFailureUniHandler);
  errorWebView_ = AppContext::current().webViewFactory().makeWebView(configuration);
  errorWebView_->setFrame(view()->bounds());
  errorWebView_->setUIDelegate(this);
  // Texts for the failure page wait until it has loaded: a load that fails
  // at once (no network, a closed port) can beat the bundle file.
  failurePageObserver_ =
      errorWebView_->addObserver([weak](web::WebView& view, web::WebViewProperty property) {
        auto strong = weak.lock();
        if (!strong || property != web::WebViewProperty::Loading || view.isLoading()) return;
        // The list is emptied before its scripts run, so each waiting script runs once, and a
        // script queued meanwhile lands in the fresh list instead of disturbing this loop.
        for (std::string& script : std::exchange(strong->pendingFailureScripts_, {}))
          view.evaluateJavaScript(script);
      });
  // Under the wrapper: seen only while the wrapper is hidden.
  view()->insertSubviewBelow(errorWebView_, myWebView_.get());
}

// The failure page loads once the page's first load has ended, either way:
// loading it beside the first would start a second web process while the
// page a person waits for is still coming.
void ViewController::loadFailurePage() {
  if (failurePageRequested_ || !errorWebView_) return;
  // Set before the file is looked up, so a failure page that cannot be found is not looked for
  // again. A call made before set-up returns above and leaves the flag clear.
  failurePageRequested_ = true;
  if (auto path = readLoadFail()) errorWebView_->loadRequest(web::Request("file://" + *path));
}

// A tab's page other than the first loads when its tab is first selected.
void ViewController::loadStartPage() {
  // Only a remote page under a bottom menu whose creator left loadUrl false waits. A local page,
  // or an app without that menu, loads at once.
  if (!isLocalHTML && configOn("is_bottom_menu") && !loadUrl) return;
  loadStartAddress();
}

void ViewController::loadStartAddress() {
  if (isLocalHTML) {
    // When no local file is found, nothing loads: there is no fall back to beginUrl.
    if (auto path = getHtmlPathWithLocalHtml())
      myWebView_->myWebView()->loadRequest(web::Request("file://" + *path));
    return;
  }
  std::string encoded = encodedUrl(beginUrl_);
  if (!fnd::Url::parse(encoded)) {
    fnd::log("web page: start address " + fnd::addressForLog(beginUrl_) +
             " is not an address; nothing loaded");
    return;
  }
  // The wrapper keeps no current address of its own yet: its web view's is it.
  myWebView_->myWebView()->loadRequest(web::Request(encoded));
}

void ViewController::reloadHomePage() {
  // The failure view lies under the wrapper, so showing the wrapper covers it again.
  myWebView_->setHidden(false);
  AppContext& ctx = AppContext::current();
  std::error_code ignored;
  // The error code overload does not throw on file system errors, so a missing or locked folder
  // does not stop the reload. The call below goes to loadStartAddress and so skips the rule that
  // makes an unselected tab wait.
  std::filesystem::remove_all(ctx.sandbox().library() / "WebKit", ignored);
  std::filesystem::remove_all(ctx.sandbox().library() / "Caches" / ctx.bundle().bundleIdentifier() / "WebKit",
                              ignored);
  loadStartAddress();
}

void ViewController::viewWillAppear(bool animated) {
  ui::ViewController::viewWillAppear(animated);
  if (!tabBarController()) return;
  // A tab's first page shows the tab bar; a page pushed above it hides it.
  bool tabItem = isTabItemVC();
  // With one controller on the stack the bar is wanted and shown; with two, this page was pushed
  // and the bar hides. The shared slider controller is given the same answer.
  SliderViewController::sharedSliderController().showTabBar = tabItem;
  tabBarHidden(!tabItem);
}

void ViewController::viewWillDisappear(bool animated) {
  ui::ViewController::viewWillDisappear(animated);
  hiddenNavFunctionList();
}

bool ViewController::isTabItemVC() const {
  ui::NavigationController* nav = navigationController();
  // Without a navigation controller the answer is false, so viewWillAppear then hides the tab bar.
  return nav && nav->viewControllers().size() == 1;
}

bool ViewController::isHaveNet() const {
  // The connection as a whole, not the probe host: any state other than
  // not reachable counts as a network.
  return AppContext::current().internetReachability().currentStatus() !=
         fnd::Reachability::Status::NotReachable;
}

// The scene's layout: the bar on top, the wrapper between the bar and the
// space kept under the page, the failure view pinned to the wrapper.
void ViewController::viewDidLayoutSubviews() {
  ui::ViewController::viewDidLayoutSubviews();
  const ui::Rect bounds = view()->bounds();
  double w = bounds.width(), h = bounds.height();
  double barHeight = navHight.constant();
  navView_->setFrame({0, 0, w, barHeight});
  constexpr double kButton = 44;
  leftButton_->setFrame({leftBtnL.constant(), leftBtnTop.constant(), kButton, kButton});
  // rightBtnTop and titleLabelTop are offsets added to leftBtnTop, so changing leftBtnTop moves
  // both buttons and the title together.
  rightBtn_->setFrame(
      {w - rightBtnR.constant() - kButton, leftBtnTop.constant() + rightBtnTop.constant(), kButton, kButton});
  // The left inset is mirrored on the right to keep the title centred. With leftBtnL at 8 the
  // inset is 8 + 44 + 8 = 60, so a view 390 wide leaves the title 270.
  double titleInset = leftBtnL.constant() + kButton + 8;
  titleLabel_->setFrame({titleInset, leftBtnTop.constant() + titleLabelTop.constant(),
                         std::max(0.0, w - 2 * titleInset), kButton});
  navBarLineView_->setFrame({0, barHeight, w, 0.5});
  double top = barHeight + webViewTop.constant();
  double bottom = h - webViewBottom.constant();
  // For a view 844 high, a bar of 88, webViewTop 0 and webViewBottom 83, the page runs from 88 to
  // 761, 673 high, and the strip below takes the remaining 83. The lower limit of 0 avoids a
  // negative height when the bar and bottom space exceed the view.
  ui::Rect page{0, top, w, std::max(0.0, bottom - top)};
  myWebView_->setFrame(page);
  if (errorWebView_) errorWebView_->setFrame(page);
  bottomView_->setFrame({0, bottom, w, std::max(0.0, h - bottom)});
  if (copyrightBtn_) copyrightBtn_->setFrame({0, bottom, w, 20});
  layoutFunctionLists();
}

}  // namespace qvb
