#pragma once
// The view that shows the customer's pages. It owns one web view per open
// window (a stack; the base window never closes), builds and configures each
// of them, and is their navigation, UI and scroll delegate and the handler of
// their script messages. It reports to its host through HVKWebViewDelegate
// and HVKJSDelegate. The bridge's dispatcher is a collaborator it owns
// (src/bridge); the wrapper is its BridgeHost, and the dispatcher keeps its
// callback names and flags in bridgeState().
//
// Main thread only.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bridge/AppWindowHost.h"
#include "bridge/BridgeHost.h"
#include "bridge/BridgeState.h"
#include "bridge/HVKJSDelegate.h"
#include "foundation/Timer.h"
#include "foundation/Value.h"
#include "ui/Geometry.h"
#include "ui/GestureRecognizer.h"
#include "ui/Image.h"
#include "ui/ProgressHUD.h"
#include "ui/ProgressView.h"
#include "ui/ScrollView.h"
#include "ui/View.h"
#include "web/HVKWebViewDelegate.h"
#include "web/WebView.h"
#include "web/WebViewFactory.h"

namespace qvb {

class AppContext;
class Dispatcher;
class MyDIYHeader;
struct LongPressPicture;
namespace ui {
class AlertController;
}

// What lies under a long press, as the page's hit test answers it: the
// picture's source and the link of the element or its nearest ancestor with
// one; either may be empty.
struct LongPressTarget {
  std::string imgUrl;
  std::string hrefUrl;
  // Texts of the answer's "imgUrl" and "hrefUrl"; anything else is empty.
  static LongPressTarget fromScriptResult(const fnd::Value& value);
};

// The web view that the app loads a web payment's return address into; the
// navigation policy sets it when it sends a payment page back to the app.
struct PaymentReturnWebView {
  std::weak_ptr<web::WebView> webview;
};

class HVKWebView : public ui::View,
                   public BridgeHost,
                   public AppWindowHost,
                   public web::NavigationDelegate,
                   public web::UIDelegate,
                   public ui::ScrollViewDelegate,
                   public ui::GestureRecognizerDelegate {
  struct Passkey {};

 public:
  // The agent's product suffix.
  static constexpr const char* kProductSuffix = "qvb/1.0";

  // Storyboard construction (initWithCoder:): builds the base web view and
  // its user agent, then adds the swipe-back pan recognizer.
  static std::shared_ptr<HVKWebView> initWithCoder(ui::Rect frame = {});
  // Made in code (the side menu's page): no agent suffix, no swipe-back; the
  // base web view is built on the first read of myWebView().
  static std::shared_ptr<HVKWebView> create(ui::Rect frame = {});

  HVKWebView(Passkey, ui::Rect frame);
  ~HVKWebView() override;
  std::string className() const override { return "HVKWebView"; }
  // Every window fills the wrapper; the progress bar spans the top one.
  void layoutSubviews() override;

  // ---- Windows ----
  // The top web view of the window stack; the first read builds the base one.
  const std::shared_ptr<web::WebView>& myWebView() override;
  struct WebWindow {
    std::shared_ptr<web::WebView> webView;
    // The host's title of this window when a window was pushed over it.
    std::optional<std::string> title;
    // Its pull-to-refresh header, the refresh header of its scroll view.
    std::shared_ptr<MyDIYHeader> header;
  };
  // Bottom first; entry i's web view has tag i.
  const std::vector<WebWindow>& webArray() const { return webArray_; }
  // Pushes a window that loads `url`. While a close or a return home slides
  // a window out, the push waits until that ends.
  void openNewWindowWithUrl(const std::string& url);
  // Pops the top window (reloading the uncovered one when `refresh`);
  // nothing on the base window, nothing while another window slides out.
  void closeWindowWithRefresh(bool refresh) override;
  // Back in the top window's history, else closes it.
  void webviewBack();
  // Drops every pushed window and loads `url` in the base window; nothing
  // while another window slides out.
  void backtToHome(const std::string& url);
  // Goes to the oldest page of the top window's history, when it has one.
  void webViewGoBackHome();
  // A close or a return home is sliding a window out (0.3 s).
  bool isWindowLeaving() const { return windowLeaving_; }
  // Reloads the top web view; also the refresh header's action.
  void reload();

  // The first view controller up the superview chain; null when none.
  ui::ViewController* viewController() const override;
  // BridgeHost: the window the wrapper is on.
  ui::Window* hostWindow() const override { return window(); }
  std::weak_ptr<BridgeHost> weakBridgeHost() override;

  // ---- Host ----
  std::shared_ptr<HVKWebViewDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<HVKWebViewDelegate> delegate) { delegate_ = std::move(delegate); }
  std::shared_ptr<HVKJSDelegate> jsDelegate() const override { return jsDelegate_.lock(); }
  void setJsDelegate(std::weak_ptr<HVKJSDelegate> delegate) { jsDelegate_ = std::move(delegate); }

  // ---- State the container reads and writes ----
  // Vertical content offset at the last drag start; -10 when none.
  double startY() const { return startY_; }
  void setStartY(double y) { startY_ = y; }
  bool loadFail() const { return loadFail_; }
  void setLoadFail(bool f) { loadFail_ = f; }
  std::int64_t errorCode() const { return errorCode_; }
  void setErrorCode(std::int64_t c) { errorCode_ = c; }
  const std::string& beforeNavlineColor() const { return beforeNavlineColor_; }
  void setBeforeNavlineColor(std::string c) { beforeNavlineColor_ = std::move(c); }
  // The page preset in force, or null.
  const fnd::Value& preloadDic() const { return preloadDic_; }
  void setPreloadDic(fnd::Value d) { preloadDic_ = std::move(d); }
  bool isNewWindows() const { return isNewWindows_; }
  void setIsNewWindows(bool v) { isNewWindows_ = v; }
  bool isPopupPrompt() const { return isPopupPrompt_; }
  void setIsPopupPrompt(bool v) { isPopupPrompt_ = v; }
  float hiddenHudPro() const { return hiddenHudPro_; }
  float hiddeLunchImgPro() const { return hiddeLunchImgPro_; }
  bool isWKRegisterScheme() const { return isWKRegisterScheme_; }
  // The one progress bar, always on the top web view; null before the base
  // web view is built.
  const std::shared_ptr<ui::ProgressView>& progressView() const { return progressView_; }

  // Callback names and flags of the bridge, with the wrapper's own flags
  // that commands share: navAlpha, changeNavBarColor, canRefresh, refState,
  // changeRefresh, isOpenOtherApp, the bar colour texts, controlQRCodeResult.
  BridgeState& bridgeState() override { return bridge_; }
  const BridgeState& bridgeState() const { return bridge_; }

  // ---- Script messages ----
  // userContentController:didReceiveScriptMessage: of every web view: all
  // go to the dispatcher, which decides what each handler's messages do.
  void didReceiveScriptMessage(const web::ScriptMessage& message);
  Dispatcher& dispatcher();

  // ---- User agent ----
  // Reads the top web view's agent and sets it, with the configured token and
  // the product suffix, on that web view once the engine answers.
  void creatUserAgent();
  // The agent built from the engine's agent A: A, the token of
  // "userAgentType" (if any) and the suffix, each after one space; the
  // suffix is not added twice.
  static std::string userAgentFrom(const std::string& engineAgent);

  // ---- Scroll forwarding (the wrapper is every web view's scroll delegate) ----
  void scrollViewWillBeginDragging(ui::ScrollView& scrollView) override;
  void scrollViewDidEndDragging(ui::ScrollView& scrollView, bool willDecelerate) override;
  void scrollViewDidEndDecelerating(ui::ScrollView& scrollView) override;
  // Holds the offset at the top while pull-down is off.
  void scrollViewDidScroll(ui::ScrollView& scrollView) override;

  // ---- Utilities for the bridge and hosts ----
  bool isExistenceNetwork() const;
  // "NotReachable", "WiFi" or "2G,3G,4G网络"; nullopt for another state.
  std::optional<std::string> resultExistenceNetwork() const override;
  // Percent escapes removed, the bytes read as GB 18030; nullopt when they
  // do not decode.
  static std::optional<std::string> stringFromGBK(const std::string& text);
  // Pretty JSON with every "'" written "\'"; nullopt when not writable.
  static std::optional<std::string> dataTOjsonString(const fnd::Value& object);
  // Parsed JSON object, top-level nulls as empty texts; nullopt for none,
  // a parse error or another kind of value.
  static std::optional<fnd::Value> dictionaryWithJsonString(const std::optional<std::string>& text);
  static std::optional<fnd::Value> arrayWithJsonString(const std::optional<std::string>& text);
  // Writes a present picture into the photo album; the album's answer is
  // not reported (the long-press menu's save).
  static void saveImage(const ui::ImagePtr& image);
  // Camera permission: false (after an alert) when restricted or denied.
  bool checkAuthStatus() override;
  // A text-only heads-up over the wrapper, shown animated, hidden after 3
  // seconds and then removed.
  void showMessage(const std::string& text) override;

  // ---- Outside browsers, page windows, caches (HVKWebViewOutside.cpp) ----
  AppWindowHost* appWindowHost() override { return this; }
  // The address, escaped as a URL string, in the browser of configuration
  // "BrowserType" ("0" when missing or empty; another value opens nothing).
  // Used by "awakeOtherWebview", the long-press menu and the share panel.
  void openWithUrl(const std::string& url) override;
  void openUrlWithBrowser(const std::string& url, int code, std::function<void(int)> done) override;
  void openWindowFromPage(const std::string& url) override;
  std::string cacheSizeText() override;
  std::function<bool()> cacheCleaner() override;

  // ---- Local resources (HVKWebViewLocalResource.cpp) ----
  // The replace list as [all keys, all values] in matching order; nullopt
  // when "isReadResource" is off, the list is missing or not a JSON object.
  using ReplaceList = std::pair<std::vector<std::string>, std::vector<std::string>>;
  static std::optional<ReplaceList> readFile();
  // The JSON value of the text, or nullopt when it is not JSON.
  static std::optional<fnd::Value> jsonStringToKeyValues(const std::string& text);
  // Registers "http" and "https" for the app's URL protocols.
  void wkRegisterScheme() override;
  void wkUNRegisterScheme() override;
  // Nothing unless "isReadResource" is on; registers or unregisters when the
  // state differs.
  void openAndCloseWKRegisterSchemeWithSwitch(bool on);

  // ---- Navigation policy (HVKWebViewNavigation.cpp) ----
  // Selects tab `num` of the tab bar holding the host, then pops a pushed
  // page stack to its root.
  void jumpTabNum(std::int64_t num);
  // The host's navigation controller holds exactly one controller.
  bool isTabItemVC() const;

  // ---- Load events, progress and time-out (HVKWebViewLoading.cpp) ----
  // The loading heads-up, made at the first start that shows one.
  const std::shared_ptr<ui::ProgressHUD>& hud() const { return hud_; }
  // The load time-out: the timer's ticks so far and the tick that fires it.
  bool hasReloadTimer() const { return reloadTimer_ != nullptr; }
  int timerCount() const { return timerCount_; }
  int timerCountJudge() const { return timerCountJudge_; }
  // A tick of the time-out timer.
  void isReloadView();
  void reloadTimerRemove();
  // The platform's version check (after every finished load, every failure
  // that reaches the host and every time-out).
  void checkVersionAndStoreVersion();

  // ---- Page presets (HVKWebViewPresets.cpp) ----
  // Applies the first preset whose "Url" matches `url` as a load starts;
  // false (and no preset in force) when none does.
  bool handleDataFromUrl(const std::string& url);
  // Applies the last preset matching the web view's address again, or
  // restores the default chrome when none does.
  void resetLastPage(web::WebView& webView);

  // ---- System volume ----
  // The slider ("MPVolumeSlider") of a volume view made on the first call
  // (frame 100, 0, 10, 4; the slider at 50, 50, 10, 4) and kept for the
  // process; every wrapper adds it to its own view.
  static std::shared_ptr<ui::View> getSystemVolumSlider();
  // Sets the slider's value, and so the system volume (0 to 1).
  static void setSysVolumWith(double volume);
  void setSystemVolume(double volume) override { setSysVolumWith(volume); }

  // On a turn of the device: hides the status bar in landscape, and on a
  // notched screen keeps the page clear of the notch on both sides.
  void statusBarOrientationChange();
  // The long-press menu (HVKWebViewLongPress.cpp): at the press's beginning,
  // unless "ShieldLongPress", asks the top web view what lies under the
  // press and shows the image or link menu for it.
  void handleLongPress(ui::GestureRecognizer& recognizer);
  // The picture of the last long press that gave one, with its bytes.
  const std::shared_ptr<LongPressPicture>& saveImage() const { return saveImage_; }
  // A code read from a picture: "qrCallbackType" "0" replies it to the page
  // function "qrResult"; otherwise an "http" text loads in the top web view
  // and any other shows in an alert.
  void handleQRCodeResult(const std::string& code);
  // The swipe-back of pushed windows (the wrapper's pan).
  void swipeBack(ui::GestureRecognizer& recognizer);

  // web::NavigationDelegate
  void decidePolicyForNavigationAction(web::WebView& webView, const web::NavigationAction& action,
                                       web::DecisionHandler decisionHandler) override;
  void decidePolicyForNavigationResponse(web::WebView& webView, const web::NavigationResponse& response,
                                         web::ResponseDecisionHandler decisionHandler) override;
  void didStartProvisionalNavigation(web::WebView& webView) override;
  void didFailProvisionalNavigation(web::WebView& webView, const web::Error& error) override;
  void didFinishNavigation(web::WebView& webView) override;
  void didFailNavigation(web::WebView& webView, const web::Error& error) override;
  // web::UIDelegate
  std::shared_ptr<web::WebView> createWebView(web::WebView& webView, const web::Configuration& configuration,
                                              const web::NavigationAction& action,
                                              const web::WindowFeatures& features) override;
  // Page panels (HVKWebViewPanels.cpp): alert, confirm and prompt as native
  // alerts, texts "alert_sure_ios" and "alert_cancel_ios" (trimmed; "确定",
  // "取消" when empty), presented from the host.
  void runJavaScriptAlertPanel(web::WebView& webView, const std::string& message, const web::FrameInfo& frame,
                               std::function<void()> completionHandler) override;
  void runJavaScriptConfirmPanel(web::WebView& webView, const std::string& message,
                                 const web::FrameInfo& frame,
                                 std::function<void(bool)> completionHandler) override;
  void runJavaScriptTextInputPanel(
      web::WebView& webView, const std::string& prompt, const std::string& defaultText,
      const web::FrameInfo& frame,
      std::function<void(std::optional<std::string>)> completionHandler) override;
  // ui::GestureRecognizerDelegate
  bool gestureRecognizerShouldBegin(ui::GestureRecognizer& recognizer) override;
  bool shouldRecognizeSimultaneously(ui::GestureRecognizer&, ui::GestureRecognizer&) override { return true; }

 private:
  // What differs between the base window and a pushed one.
  enum class WindowKind { Base, Pushed };
  web::Configuration makeConfiguration(WindowKind kind);
  std::shared_ptr<web::WebView> buildWebView(WindowKind kind);
  void buildBaseWebView();
  void observe(web::WebView& webView);
  void unobserve(const web::WebView& webView);
  void webViewPropertyChanged(web::WebView& webView, web::WebViewProperty property);
  void installRefreshHeader(WebWindow& window);
  void installLongPress(web::WebView& webView);
  void moveProgressViewTo(web::WebView& webView);
  WebWindow* windowOf(const ui::ScrollView& scrollView);
  AppContext& context() const { return *context_; }
  void sendTitleBack(std::size_t index);
  void dropWindow(const std::shared_ptr<web::WebView>& webView);
  void finishWindowLeaving();

  // Navigation policy steps.
  bool openNativePage(const std::string& link);
  bool replacePage(web::WebView& webView, const web::Request& request);
  bool returnToAppAfterPayment(web::WebView& webView, const web::Request& request, const std::string& link,
                               web::DecisionHandler& decisionHandler);
  bool openOutsideApp(const std::string& url);
  void openWithSystem(const std::string& url);
  bool isBundleFileUrl(const std::string& url) const;

  // Long-press steps.
  void longPressOn(const LongPressTarget& target);
  void showImageMenu(const LongPressTarget& target, bool fixedTexts,
                     const std::shared_ptr<LongPressPicture>& picture);
  void showLinkMenu(const std::string& hrefUrl);
  void presentLongPressMenu(const std::shared_ptr<ui::AlertController>& sheet,
                            const std::string& cancelTitle);
  void saveLongPressedImage();

  // Panel steps.
  ui::ViewController* panelPresenter() const;
  void answerOpenPanels();

  // Load steps.
  void progressChanged(web::WebView& webView);
  void showLoadingIndicator(web::WebView& webView);
  void endLoadingIndicators();
  void fadeProgressView();
  void injectServerStyleAndScript(web::WebView& webView);
  void tellTodayOpenNumber(web::WebView& webView);
  void showTimeoutAlert();
  std::shared_ptr<ui::ProgressHUD> makeLoadingHud();
  void setUpOneKeyLogin();

  // Preset steps.
  void applyPresetAtStart(const fnd::Value& preset);
  void applyPresetAgain(const fnd::Value& preset);
  void restoreDefaultChrome(bool fromResetLastPage);
  void postTabbarColor(const fnd::Value& preset);

  AppContext* context_;
  std::weak_ptr<HVKWebViewDelegate> delegate_;
  std::weak_ptr<HVKJSDelegate> jsDelegate_;

  std::shared_ptr<web::WebView> myWebView_;
  std::vector<WebWindow> webArray_;
  std::vector<std::pair<web::WebView*, int>> observers_;
  std::shared_ptr<ui::ProgressView> progressView_;
  std::unique_ptr<Dispatcher> dispatcher_;
  BridgeState bridge_;

  double startY_ = -10;
  bool loadFail_ = false;
  std::int64_t errorCode_ = 0;
  std::string beforeNavlineColor_;
  fnd::Value preloadDic_;
  bool isNewWindows_ = false;
  bool isPopupPrompt_ = false;
  float hiddenHudPro_ = 0;
  float hiddeLunchImgPro_ = 0;
  bool isWKRegisterScheme_ = false;
  std::shared_ptr<ui::ProgressHUD> hud_;
  std::shared_ptr<fnd::Timer> reloadTimer_;
  int timerCount_ = 0;
  int timerCountJudge_ = 0;
  // A close or return home is sliding a window out; pushes asked meanwhile.
  bool windowLeaving_ = false;
  std::vector<std::string> pendingPushes_;
  // Long presses so far: only the newest one's menu shows.
  unsigned longPressGeneration_ = 0;
  std::shared_ptr<LongPressPicture> saveImage_;
  // The address each web view's policy last allowed, until its load starts.
  std::map<const web::WebView*, std::string> startingUrls_;
  std::uint64_t orientationObserver_ = 0;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  // Answers, as dismissed, each page panel still open.
  // Each with the answer it dismisses, so answered ones can be dropped.
  std::vector<std::pair<std::weak_ptr<void>, std::function<void()>>> openPanels_;
};

}  // namespace qvb
