#pragma once
// The web page controller: every web page the app shows with its native
// chrome (the main page without a tab bar, each web tab, web pages that
// native pages push) is one of these. Its scene holds the navigation bar
// with a title and two buttons, the web view wrapper, a line under the bar,
// the strip under the page and, made at set-up, the failure page's plain web
// view and (when configured) the promotion button. It is the host of its
// wrapper (HVKWebViewDelegate, HVKJSDelegate) and the UI delegate of the
// failure web view.
//
// This file holds its fields, its creation, set-up, appearance, bar layout,
// button wiring, share data and teardown.
//
// Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bridge/HVKJSDelegate.h"
#include "device/CellularData.h"
#include "device/WiFi.h"
#include "foundation/NotificationCenter.h"
#include "foundation/Reachability.h"
#include "services/social/ShareMsg.h"
#include "ui/Button.h"
#include "ui/Color.h"
#include "ui/Geometry.h"
#include "ui/Image.h"
#include "ui/Label.h"
#include "ui/LayoutConstraint.h"
#include "ui/ProgressHUD.h"
#include "ui/TableView.h"
#include "ui/View.h"
#include "ui/ViewController.h"
#include "views/CustomNavBar.h"
#include "web/HVKWebView.h"
#include "web/HVKWebViewDelegate.h"
#include "web/WebView.h"

namespace qvb {

class GXViewController;

class ViewController : public ui::ViewController,
                       public HVKWebViewDelegate,
                       public HVKJSDelegate,
                       public web::UIDelegate,
                       public ui::TableViewDataSource,
                       public ui::TableViewDelegate {
 public:
  // Storyboard "Main", scene "myView".
  static constexpr const char* kStoryboard = "Main";
  static constexpr const char* kSceneId = "myView";
  // Registers the scene's factory; start-up calls it before instantiating.
  static void registerScene();

  // The failure page's message handlers.
  static constexpr const char* kFailureHandler = "local_tarvex_obj";
  static constexpr const char* kFailureUniHandler = "local_uni_obj";
  // The platform's keyboard notifications.
  static constexpr const char* kKeyboardWillShowNotification = "UIKeyboardWillShowNotification";
  static constexpr const char* kKeyboardWillHideNotification = "UIKeyboardWillHideNotification";
  // The script whose result is the last "description" meta's content.
  static const char* const kDescriptionScript;

  // Builds the scene as the storyboard does: every outlet exists before the
  // view loads, so a creator can style the bar first.
  ViewController();
  ~ViewController() override;
  std::string className() const override { return "ViewController"; }

  // ---- Set by creators ----
  const std::string& beginUrl() const { return beginUrl_; }
  void setBeginUrl(std::string url) { beginUrl_ = std::move(url); }
  // Load beginUrl at set-up even under a tab bar.
  bool loadUrl = false;
  const ui::Color& titleColor() const { return titleColor_; }
  void setTitleColor(const ui::Color& color) { titleColor_ = color; }
  const ui::Color& navBgColor() const { return navBgColor_; }
  // Stored; set-up gives it to the bar when "navBackgroundType" is "0".
  void setNavBgColor(const ui::Color& color);
  // A page-set title (tab button rewrite).
  std::string jsTitle;

  // The image drawn at `alpha`; none stays none.
  ui::ImagePtr imageByApplyingAlpha(double alpha, const ui::ImagePtr& image) const;

  // ---- Outlets ----
  const std::shared_ptr<CustomNavBar>& navView() const { return navView_; }
  const std::shared_ptr<ui::Label>& titleLabel() const { return titleLabel_; }
  const std::shared_ptr<ui::Button>& leftButton() const { return leftButton_; }
  const std::shared_ptr<ui::Button>& rightBtn() const { return rightBtn_; }
  const ui::ViewPtr& navBarLineView() const { return navBarLineView_; }
  const std::shared_ptr<HVKWebView>& myWebView() const { return myWebView_; }
  const ui::ViewPtr& bottomView() const { return bottomView_; }
  const ui::ViewPtr& showMenuView() const { return showMenuView_; }
  // Layout constants read by the scene's layout.
  ui::LayoutConstraint navHight;       // height of navView
  ui::LayoutConstraint webViewTop;     // wrapper's top under navView's bottom
  ui::LayoutConstraint webViewBottom;  // wrapper's bottom above the view's bottom
  ui::LayoutConstraint leftBtnTop, rightBtnTop, titleLabelTop;
  ui::LayoutConstraint leftBtnL{8}, rightBtnR{8};

  // ---- Owned by the controller ----
  const std::shared_ptr<web::WebView>& errorWebView() const { return errorWebView_; }
  // The promotion button under the page, when set-up made it.
  const std::shared_ptr<ui::Button>& copyrightBtn() const { return copyrightBtn_; }
  std::optional<ui::Color> navForeverColor;
  bool changeNavColor = false;
  bool navBarHideen = false;
  bool isReachable = false;
  fnd::Reachability* hostReach() const { return hostReach_.get(); }
  const std::string& leftBtnStrFunction() const { return leftBtnStrFunction_; }
  const std::string& rightBtnStrFunction() const { return rightBtnStrFunction_; }
  ui::Point keyBoardPoint;

  // ---- State the web container's behaviours share ----
  std::int32_t statusBarHeight = 0;
  float navBarHeight = 0;
  float navBarAlpha = 0;
  float tabbarAlpha = 0;
  std::int32_t tabBarNotHiddenHeight = 0;
  std::int32_t tabBarHiddenHeight = 0;
  bool iphonexBottom = false;
  bool scorllHiddenNavbar = false, scorllHiddenTabbar = false;
  bool scrolHiddenNav = false, scrolHiddenTab = false, dragScrol = false;
  std::int32_t firstLoadState = 0;
  std::int32_t reloadTimes = 0;
  bool isLocalHTML = false;
  bool changeLaftBtn = false, changeRightBtn = false;
  bool isObserver = false;

  // ---- Operations ----
  void loadView() override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void viewDidLayoutSubviews() override;

  // True when the controller's navigation stack holds exactly one controller.
  bool isTabItemVC() const;
  // Stores a button's code; the button is hidden for "", "-1" or none.
  void setLeftBtnStrFunction(const std::optional<std::string>& code);
  void setRightBtnStrFunction(const std::optional<std::string>& code);
  // Left button: tag 0 runs its code, any other tag goes back in the wrapper.
  void showLetfView();
  // Right button: runs its code.
  void showMenu();
  // Shows the wrapper, drops the engine's data folders and loads the start
  // address again.
  void reloadHomePage();
  // Collects the shown page's share data and calls `block` once, later, on
  // the main thread.
  void getshareMsg(std::function<void(const ShareMsg&)> block);
  void keyboardWillShow();
  void keyboardWillHide();
  // The internet connection state (not the probe host's): false only when
  // not reachable.
  bool isHaveNet() const;

  // The start address as a web view loads it: the host in its IDNA form,
  // path, query and fragment percent-encoded (escapes already there kept).
  static std::string encodedUrl(const std::string& text);
  // A configuration colour number at `alpha`: clear for an empty text.
  static ui::Color colorNumber(const std::string& key, double alpha);

  // web::UIDelegate (the failure web view): its page's alerts.
  void runJavaScriptAlertPanel(web::WebView& webView, const std::string& message, const web::FrameInfo& frame,
                               std::function<void()> completionHandler) override;

  // ---- Load callbacks (ViewControllerLoading.cpp) ----
  bool implements(HVKWebViewDelegate::Member member) const override;
  // Vetoes nothing.
  bool webView(HVKWebView& webView, const web::Request& shouldStartLoadWithRequest) override;
  // Applies or undoes the page preset's bar, buttons and orientation, and
  // shows the wrapper again.
  void webViewDidStartLoad(HVKWebView& webView) override;
  // The title, the see-through tab bar's inset, and bars hidden by scrolling
  // back.
  void webViewLoading(HVKWebView& webView) override;
  void webViewDidFinishLoad(HVKWebView& webView) override;
  // A silent retry on the first launch, else the failure page.
  void webViewDidFailLoad(HVKWebView& webView, const web::Error& error) override;
  // The title label's text, "" when it has none.
  std::optional<std::string> webViewTitle() override;
  void setVCTitle(const std::string& title) override;
  // The script that gives the failure page its title for `error`.
  static std::string errorTitleScript(const web::Error& error);

  // ---- Page-driven chrome (ViewControllerChrome.cpp) ----
  bool implements(HVKJSDelegate::Member member) const override;
  void jsHiddenTabbar(bool hidden) override;
  void jsHiddenTabbarNonParametric() override;
  void jsHiddenNavBar(bool hidden) override;
  void jsHiddenNavBarNonParametric() override;
  void jsShowLeftView(bool show) override;
  void jsCtrlNavLeftBtnFun(const std::string& fun, const std::string& btnImageUrl, bool forever) override;
  void jsCtrlNavRightBtnFun(const std::string& fun, const std::string& btnImageUrl, bool forever) override;
  void jsChangeNabbarColor(const ui::Color& color, bool forever) override;
  void jsChangeTabbarBtnTitle(const std::string& title, const std::string& font,
                              const std::string& defaultColor, const std::string& selectedColor,
                              std::int64_t num, const std::string& imageDefault,
                              const std::string& imageSelect, const std::string& url,
                              const std::string& function, const std::string& refreshMode,
                              const std::string& navTitle, std::int64_t selectId,
                              const std::string& style) override;
  void jscontrolTabbarForeverHidden() override;
  void jscontrolNavbarForeverHidden() override;
  void jsChangeNavbarAlpha(const ui::Color& color, double alpha) override;
  void jsChangeNavbarString(const std::string& text, const std::optional<ui::Color>& color) override;
  void jsChangeBeforeLineNavcolor(const std::string& color, double alpha) override;
  void jsSlideHideTab(bool hide) override;
  void jsSlideHideNav(bool hide) override;
  // "tabbarcolor": the room kept under the page follows the bar's opacity.
  void changeTabbarBgColor(const fnd::Notification& note);
  // The tab bar is see-through: the page keeps the hidden bar's room.
  bool alphaHiddenTabbar = false;
  // The last status bar state a page asked for.
  bool isStatusBarHidden = false;

  // ---- Local start page and failure page (ViewControllerLocalPages.cpp) ----
  // The replace list as [keys, values], used when "isReadResource" is on, or
  // "isNoNetworkToReplace" is on and there is no network; else nullopt.
  std::optional<HVKWebView::ReplaceList> readFile();
  static std::optional<fnd::Value> jsonStringToKeyValues(const std::string& text);
  bool getIsLocalHTML();
  // The bundle path of the local start page for beginUrl, or nullopt.
  std::optional<std::string> getHtmlPathWithLocalHtml();
  // The failure page: the list's "loadFail" file, else the shipped one.
  std::optional<std::string> readLoadFail();
  // The failure page's "localReload".
  void failurePageMessage(const web::ScriptMessage& message);
  // Loads the start page: the local one when there is one, else beginUrl.
  void loadStartAddress();

  // ---- Cookie keeping (ViewControllerCookies.cpp) ----
  // The shared HTTP cookie storage into user defaults, written out at once.
  void saveCookies();
  // The saved copy back into the shared HTTP cookie storage.
  void loadSavedCookies();

  // ---- Outside browser (ViewControllerCache.cpp) ----
  // Page function "4": the shown page's address in the browser of
  // "BrowserType", or an alert when "JSControlOpenUrl" is off.
  void openURLWithBrowser();

  // ---- Cache clearing (ViewControllerCache.cpp) ----
  // Clears the caches behind a heads-up, or alerts when clearing is off.
  void cleanCache();
  // The heads-up's work: runs off the main thread, where no context is
  // current; true when nothing that should go is left (the display then
  // says "缓存已清除", else "缓存清除失败").
  static bool myMixedTask(AppContext& ctx);
  // The clearing display while it shows.
  const std::shared_ptr<ui::ProgressHUD>& cleanHud() const { return cleanHud_; }

  // ---- Network watch (ViewControllerNetwork.cpp) ----
  // The root container's "999" starts it; other page function codes come
  // with the page functions.
  void reachabilityChanged(const fnd::Notification& note);
  // Loads the start page when this is the page its tab bar shows.
  void reloadSelf();
  // The cellular-data check.
  void network();
  // The restriction state goes to `block` on a background queue.
  void startValidateNetworkAuthorization(std::function<void(dev::CellularRestriction)> block);
  // {"SSID": name} of the joined Wi-Fi network, or nullopt. The first asks
  // the current context's phone (main thread); the second any thread.
  static std::optional<fnd::Value> fetchWifiSSIDInfo();
  static std::optional<fnd::Value> fetchWifiSSIDInfo(const dev::WiFi& wifi);
  // This page is what its tab bar shows (always, without a tab bar).
  bool isShownTabPage() const;

  // ---- Page function codes (ViewControllerFunctions.cpp) ----
  // The page action of a code, read as an integer: 0 to 9 and 13 to 16 run
  // their function, every other value does nothing.
  void navBarFuntion(const std::string& code);
  // Run the code bound to a navigation button; "12" toggles its list.
  void leftCopyBtnAction();
  void rightCopyBtnAction();
  // The tab index this page last received in its own "TabBarClick"; "" until
  // then.
  std::string currentIndex;
  // The tab index of the most recent "TabBarClick", whichever tab it named.
  std::string SuspersionShowIndex;
  void tabBarClick(const fnd::Notification& note);
  void tabBarFunctionClick(const fnd::Notification& note);
  void functionHVKWebview(const fnd::Notification& note);
  void suspersionBtnClick(const fnd::Notification& note);
  // The position of the tab that holds this page; 0 without a tab bar.
  long long tabIndex() const;

  // ---- Function lists (ViewControllerLists.cpp) ----
  // Toggle the button's selected state and open or close its list to match.
  void showLeftNavBarTable(ui::Button& button);
  void showRightNavBarTable(ui::Button& button);
  // Closes whichever list is open.
  void hiddenNavFunctionList();
  // Made on first opening, then kept.
  std::shared_ptr<ui::TableView> leftNavBarTable, rightNavBarTable;
  // The rows, read when the list is made.
  fnd::Value leftNavBarFunArray = fnd::Value::array(), rightNavBarFunArray = fnd::Value::array();
  // The dimming layer both lists share; its tag counts the open lists.
  ui::ViewPtr navBarFunCBGView;
  // Each list's inset from its side of the view (44 beside a notch).
  double leftListInset = 0, rightListInset = 0;
  std::int64_t tableViewNumberOfRowsInSection(ui::TableView& tableView, std::int64_t section) override;
  ui::TableViewCellPtr tableViewCellForRowAtIndexPath(ui::TableView& tableView,
                                                      const ui::IndexPath& indexPath) override;
  double tableViewHeightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
  void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

  // Code "2": the About page, pushed on the page's stack.
  void gotoAbout();

  // ---- Orientation and status bar (ViewControllerLayout.cpp) ----
  // Lays the bar, buttons, lists and insets out for the status bar's
  // orientation; the same result however often it runs.
  void statusBarOrientationChange(const fnd::Notification& note);
  // "StatusBarHidden": the bar's height and the buttons' offset for the
  // status bar a page hid or showed.
  void statusBarHidden(const fnd::Notification& note);

  // ---- Scroll-driven bar hiding (ViewControllerScroll.cpp) ----
  void webViewWillBeginDragging(HVKWebView& webView) override;
  // Follows the finger: both bars travel their whole way over 44 points.
  void webViewDidScroll(HVKWebView& webView) override;
  void webViewDidEndDragging(HVKWebView& webView, bool willDecelerate) override;
  void webViewDidEndDecelerating(HVKWebView& webView) override;

  // Tells the tab bar to hide or show.
  void tabBarHidden(bool hidden);

  // ---- Red packet and promotion button (ViewControllerRedPacket.cpp) ----
  // The promotion this page keeps: "" until "setCopyrightBtn" or a report
  // reply fills them.
  std::string hongbaoTitle, hongbaoURL, redpacketID;
  // Code "13": the red-packet page in the secondary page when its address
  // is known, then the report.
  void openRedPacket();
  // "setCopyrightBtn": the promotion the launch received.
  void setCopyrightBtn(const fnd::Notification& note);
  // The promotion button's action.
  void jumpToWUVO();
  // The red-packet report ("99"); a "200" reply refreshes the promotion.
  void getHongBao();

  // ---- Share and scan codes, the network notifier, address notices ----
  // Code "0": the share panel.
  void share();
  // Code "1": the scanner.
  void gotoBarCode();
  // Network watch: the monitor's notifier.
  void startHostReachNotifier();
  // "QRCodeResult" (the side menu) and "QRCodeResult12" (the launch
  // advertisement's link).
  void QRCodeResult(const fnd::Notification& note);
  void QRCodeResult12(const fnd::Notification& note);

 private:
  std::shared_ptr<ViewController> self() {
    return std::static_pointer_cast<ViewController>(shared_from_this());
  }
  void checkResourceVersion();
  // The tab bar holding this page, its view and its lasting opacity (0
  // without a tab bar).
  GXViewController* tabBar() const;
  ui::View* tabBarView() const;
  double tabBarAlphaMemory() const;
  void rebindButton(const std::shared_ptr<ui::Button>& button, const std::string& code,
                    const std::string& imageUrl);
  // A tab button's image for `state`: downloaded for an "http" address, else
  // the bundle image of that name (none for "").
  void setTabImage(const std::shared_ptr<ui::Button>& button, const std::string& image,
                   ui::ControlState state);
  // The room kept under the page with the tab bar hidden and shown.
  struct BottomSpace {
    std::int32_t hidden = 0, shown = 0;
  };
  BottomSpace bottomSpace(bool portrait) const;
  // Function list steps.
  enum class Side { Left, Right };
  std::shared_ptr<ui::TableView>& functionList(Side side);
  ui::Rect functionListFrame(Side side, bool open);
  void toggleFunctionList(Side side, ui::Button& button);
  void layoutFunctionLists();
  const fnd::Value& functionRows(const ui::TableView& tableView) const;
  void runFunctionRow(const fnd::Value& row);
  // Scroll steps.
  double fullNavBarHeight() const;
  double scrollableHeight(HVKWebView& webView) const;
  void followScroll(HVKWebView& webView);
  void snapBars(HVKWebView& webView);
  // Page function steps.
  void goBackOrPop();
  void askToQuit();
  void showSideDrawer();
  void loadAddress(const std::string& address);
  // The tab a floating-menu tap acts on before any tab tap.
  long long homeTabIndex() const;
  void observeNotifications();
  void setUpNavBar();
  void setUpStatusBarOnly();
  void setUpBottomSpace();
  void setUpErrorWebView();
  void loadFailurePage();
  void loadStartPage();
  // Load start: the preset's bar and buttons, or the configured ones back.
  void applyPresetBar(const fnd::Value& preset);
  void restoreConfiguredBar();
  void applyStartOrientation(const fnd::Value* preset);
  // Shows button `button` with the configured image named by `imageKey`
  // when `code` is a code, else hides it.
  void showConfiguredButton(ui::Button& button, const std::string& code, const char* imageKey);
  void chooseTitle(HVKWebView& webView, bool loading);
  // "取消" and a button that opens the app's settings, from the page on
  // screen only.
  // Runs `script` in the failure page, once the page has loaded.
  void evaluateInFailurePage(std::string script);
  void showSettingsAlert(const std::string& title, const std::string& message,
                         const std::string& settingsButton);
  void observe(const std::string& name, void (ViewController::*handler)(const fnd::Notification&));
  void observe(const std::string& name, void (*handler)(ViewController&));
  // Share data, one step per script.
  void shareContentStep(std::string title, std::optional<std::string> image,
                        const std::shared_ptr<std::function<void(const ShareMsg&)>>& block);
  void shareDescriptionStep(std::string title, std::optional<std::string> image,
                            const std::shared_ptr<std::function<void(const ShareMsg&)>>& block);
  ShareMsg makeShareMsg(std::string title, std::optional<std::string> image, std::string content);

  std::string beginUrl_;
  ui::Color titleColor_ = ui::Color::black();
  ui::Color navBgColor_ = ui::Color::clear();

  std::shared_ptr<CustomNavBar> navView_;
  std::shared_ptr<ui::Label> titleLabel_;
  std::shared_ptr<ui::Button> leftButton_, rightBtn_;
  ui::ViewPtr navBarLineView_;
  std::shared_ptr<HVKWebView> myWebView_;
  ui::ViewPtr bottomView_;
  ui::ViewPtr showMenuView_;
  std::shared_ptr<web::WebView> errorWebView_;
  std::shared_ptr<ui::Button> copyrightBtn_;
  std::unique_ptr<fnd::Reachability> hostReach_;
  std::shared_ptr<ui::ProgressHUD> cleanHud_;
  bool failurePageRequested_ = false;
  // Scripts for the failure page that wait for it to finish loading.
  std::vector<std::string> pendingFailureScripts_;
  int failurePageObserver_ = 0;
  std::string leftBtnStrFunction_, rightBtnStrFunction_;

  fnd::NotificationCenter* notifications_ = nullptr;
  std::vector<fnd::NotificationCenter::Token> observers_;
};

}  // namespace qvb
