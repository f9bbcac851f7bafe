/*
 * Builds the wrapper's web views and connects them to configuration, script messages, scrolling,
 * gestures and the host. The base web view is built on the first myWebView() call, which needs the
 * wrapper to be owned by a shared_ptr already. Script messages go on to the dispatcher, scroll
 * events to the refresh header and the host, and property changes to the progress and preset code.
 * Callbacks hold the wrapper weakly, while the navigation and UI delegates are plain pointers that
 * the destructor clears. The window stack, the top web view and the bridge flags are the state
 * these steps share.
 */
#include "web/HVKWebView.h"

#include <utility>

#include "bridge/Dispatcher.h"
#include "bridge/HandlerNames.h"
#include "bridge/JSSDKManager.h"
#include "core/AppContext.h"
#include "core/ColorCategories.h"
#include "core/Config.h"
#include "device/Camera.h"
#include "foundation/Log.h"
#include "foundation/Url.h"
#include "services/media/WebImgBrowse.h"
#include "shell/DictionaryCategories.h"
#include "shell/SliderViewController.h"
#include "ui/AlertView.h"
#include "ui/Application.h"
#include "ui/LongPressGestureRecognizer.h"
#include "ui/PanGestureRecognizer.h"
#include "ui/ProgressHUD.h"
#include "ui/Screen.h"
#include "ui/ViewController.h"
#include "ui/VolumeView.h"
#include "views/MyDIYHeader.h"
#include "web/FullscreenPopGesture.h"
#include "web/WKCookieSyncManager.h"

namespace qvb {

namespace {

// Any of these turns the engine's own long-press callout off.
constexpr std::string_view kLongPressSwitches[] = {"is_qcode",           "ShieldLongPress",
                                                   "longClickSaveImage", "longClickCopyImageUrl",
                                                   "JSControlOpenUrl",   "longClickCopyUrl"};

bool anyLongPressSwitch() {
  for (auto key : kLongPressSwitches)
    if (configOn(key)) return true;
  return false;
}

// The script appends to document.body, so it has to run at document end; at document start there
// is no body yet.
std::string noSelectScript() {
  const std::string css = "body{-webkit-user-select:none;-webkit-user-drag:none;}";
  return std::string("var style = document.createElement('style');") + "style.type = 'text/css';" +
         "var cssContent = document.createTextNode('" + css + "');" + "style.appendChild(cssContent);" +
         "document.body.appendChild(style);";
}

// Both settings must agree: "LoadType" has to be "0" and "is_hud" on. Otherwise the bar still
// exists but stays hidden.
bool progressBarShown() { return configText("LoadType") == "0" && configOn("is_hud"); }

}  // namespace

// ---- Construction ----

HVKWebView::HVKWebView(Passkey, ui::Rect frame) : ui::View(frame), context_(&AppContext::current()) {}

// Building a web view calls shared_from_this(), which does not work inside a constructor. That is
// why the constructor builds nothing and objects are made through here.
std::shared_ptr<HVKWebView> HVKWebView::create(ui::Rect frame) {
  return std::make_shared<HVKWebView>(Passkey{}, frame);
}

std::shared_ptr<HVKWebView> HVKWebView::initWithCoder(ui::Rect frame) {
  auto wrapper = create(frame);
  wrapper->creatUserAgent();  // reads myWebView(), which builds the base web view
  // The recognizer is attached to the wrapper, so a strong capture could form a cycle that keeps
  // both alive.
  std::weak_ptr<HVKWebView> weak = wrapper;
  auto pan = std::make_shared<ui::PanGestureRecognizer>(
      [weak](ui::GestureRecognizer& recognizer) {
        if (auto self = weak.lock()) self->swipeBack(recognizer);
      },
      "swipeBack:");
  pan->setDelegate(std::static_pointer_cast<ui::GestureRecognizerDelegate>(wrapper));
  wrapper->addGestureRecognizer(pan);
  return wrapper;
}

// Weak references to the wrapper no longer lock at this point, so the callbacks made from them do
// nothing. What is left to undo by hand is what holds a plain pointer or a registration id.
HVKWebView::~HVKWebView() {
  *alive_ = false;
  reloadTimerRemove();
  answerOpenPanels();
  if (orientationObserver_) context_->notificationCenter().removeObserver(orientationObserver_);
  // A web view may outlive its wrapper (a reply in flight holds it): it must
  // not call back into a wrapper that is gone.
  for (auto& window : webArray_) {
    unobserve(*window.webView);
    window.webView->setNavigationDelegate(nullptr);
    window.webView->setUIDelegate(nullptr);
  }
}

// Returns a reference to the member, which changes with the top window; copy the pointer to hold
// on to one web view. Code that must not trigger a build, such as reload() and layoutSubviews(),
// tests myWebView_ directly instead.
const std::shared_ptr<web::WebView>& HVKWebView::myWebView() {
  if (!myWebView_) buildBaseWebView();
  return myWebView_;
}

web::Configuration HVKWebView::makeConfiguration(WindowKind kind) {
  web::Configuration configuration;
  bool autoPlay = configOn("playMusicauto");
  // A pushed window keeps the older all-media switch.
  if (autoPlay)
    configuration.mediaTypesRequiringUserActionForPlayback = web::MediaTypesRequiringUserAction::None;
  else
    configuration.mediaTypesRequiringUserActionForPlayback = kind == WindowKind::Base
                                                                 ? web::MediaTypesRequiringUserAction::Audio
                                                                 : web::MediaTypesRequiringUserAction::All;
  configuration.allowsInlineMediaPlayback = true;
  configuration.allowsAirPlayForMediaPlayback = true;
  // One pool for every web view of the app: one cookie store and session.
  configuration.processPool = WKCookieSyncManager::sharedWKCookieSyncManager().processPool();

  auto& controller = *configuration.userContentController;
  // The handlers are stored in the configuration and can outlast the wrapper, so each message
  // locks the weak pointer first and is dropped when that fails.
  std::weak_ptr<HVKWebView> weak = std::static_pointer_cast<HVKWebView>(shared_from_this());
  for (const char* name : handler_names::kAll) {
    controller.addScriptMessageHandler(
        [weak](const web::ScriptMessage& message) {
          if (auto self = weak.lock()) self->didReceiveScriptMessage(message);
        },
        name);
  }
  // This temporary is the only owner here, so the object outlives the statement only if the
  // registration keeps a reference.
  std::make_shared<WebImgBrowse>()->registImgBrowse(controller);
  JSSDKManager::loadJSSDK(controller, this);

  // Two levels: any one of the switches turns off the callout, and "ShieldLongPress" alone also
  // turns off text selection and dragging.
  if (anyLongPressSwitch())
    controller.addUserScript({"document.documentElement.style.webkitTouchCallout='none';",
                              web::UserScriptInjectionTime::AtDocumentStart, false});
  if (configOn("ShieldLongPress"))
    controller.addUserScript({noSelectScript(), web::UserScriptInjectionTime::AtDocumentEnd, false});
  return configuration;
}

std::shared_ptr<web::WebView> HVKWebView::buildWebView(WindowKind kind) {
  // Every web view of the app swipes from anywhere once it loads.
  FullscreenPopGesture::install(context().webViewFactory());
  auto webView = context().webViewFactory().makeWebView(makeConfiguration(kind));
  webView->setFrame(bounds());
  // These two setters take a plain pointer, which is why the destructor resets both on every
  // window.
  webView->setNavigationDelegate(this);
  webView->setUIDelegate(this);
  webView->setAllowsBackForwardNavigationGestures(true);
  auto& scroll = webView->scrollView();
  scroll.setDelegate(std::static_pointer_cast<ui::ScrollViewDelegate>(
      std::static_pointer_cast<HVKWebView>(shared_from_this())));
  // Automatic adjustment would add safe-area insets of its own on top of the side insets that
  // statusBarOrientationChange() sets.
  scroll.setContentInsetAdjustmentBehavior(ui::ContentInsetAdjustmentBehavior::Never);
  return webView;
}

// Runs while myWebView_ is still null. Nothing called before the assignment below may use
// myWebView(), because that would start a second build.
void HVKWebView::buildBaseWebView() {
  if (configOn("isReadResource")) wkRegisterScheme();
  bridge_.isOpenOtherApp = configOn("isOpenOtherApp");
  webArray_.clear();
  // Holds -1 until the web view exists; "NavBarAlpha" replaces it further down.
  bridge_.navAlpha = -1;
  // The slider is null when the volume view has no "MPVolumeSlider" subview.
  if (auto slider = getSystemVolumSlider()) addSubview(slider);
  hiddenHudPro_ = static_cast<float>(configFloat("HiddeHUDProgress"));
  hiddeLunchImgPro_ = static_cast<float>(configFloat("HiddeLunchImgProsess"));
  startY_ = -10;
  // An id of 0 means not registered yet; the destructor makes the same test before removing the
  // observer.
  if (!orientationObserver_) {
    std::weak_ptr<HVKWebView> weak = std::static_pointer_cast<HVKWebView>(shared_from_this());
    orientationObserver_ = context().notificationCenter().addObserver(
        ui::Application::kDidChangeStatusBarOrientationNotification, [weak](const fnd::Notification&) {
          if (auto self = weak.lock()) self->statusBarOrientationChange();
        });
  }

  myWebView_ = buildWebView(WindowKind::Base);
  auto& webView = *myWebView_;

  // Made even when the bar is not to be shown, because moveProgressViewTo() uses it without a null
  // check.
  progressView_ = std::make_shared<ui::ProgressView>(ui::Rect(0, 0, width(), 2));
  progressView_->setHidden(true);
  bridge_.navAlpha = configFloat("NavBarAlpha");
  if (progressBarShown()) {
    progressView_->setHidden(false);
    progressView_->setProgressTintColor(configColor("ProgressColor"));
    progressView_->setTrackTintColor(configColor("TrackColor"));
  }
  moveProgressViewTo(webView);
  observe(webView);

  webView.setTag(0);
  addSubview(myWebView_);
  // The entry goes in without a header and installRefreshHeader() fills it in place. The reference
  // from back() is good only until the vector next grows.
  webArray_.push_back({myWebView_, std::nullopt, nullptr});
  installRefreshHeader(webArray_.back());
  // One reading of "is_Refresh" starts both flags; scrollViewDidScroll() uses canRefresh to decide
  // whether the page may be pulled down.
  bridge_.canRefresh = bridge_.refState = configOn("is_Refresh");
  installLongPress(webView);
}

// Needs progressView_ to exist. Adding the bar last puts it above the web view's other subviews,
// and its width is taken from the new parent.
void HVKWebView::moveProgressViewTo(web::WebView& webView) {
  progressView_->removeFromSuperview();
  progressView_->setFrame(ui::Rect(0, 0, webView.width(), 2));
  webView.addSubview(progressView_);
}

void HVKWebView::installRefreshHeader(WebWindow& window) {
  std::weak_ptr<HVKWebView> weak = std::static_pointer_cast<HVKWebView>(shared_from_this());
  // The action reloads whichever web view is on top when it fires, not necessarily the one this
  // header belongs to.
  window.header = MyDIYHeader::headerWithRefreshingTarget([weak] {
    if (auto self = weak.lock()) self->reload();
  });
  window.webView->scrollView().setRefreshHeader(window.header);
}

void HVKWebView::installLongPress(web::WebView& webView) {
  // The same test turns off the page's own callout in makeConfiguration(), so the app's recognizer
  // is present exactly when that callout is off.
  if (!anyLongPressSwitch()) return;
  std::weak_ptr<HVKWebView> weak = std::static_pointer_cast<HVKWebView>(shared_from_this());
  auto press = std::make_shared<ui::LongPressGestureRecognizer>(
      [weak](ui::GestureRecognizer& recognizer) {
        if (auto self = weak.lock()) self->handleLongPress(recognizer);
      },
      "handleLongPress:");
  press->setMinimumPressDuration(1);
  press->setDelegate(std::static_pointer_cast<ui::GestureRecognizerDelegate>(
      std::static_pointer_cast<HVKWebView>(shared_from_this())));
  webView.addGestureRecognizer(press);
}

void HVKWebView::observe(web::WebView& webView) {
  std::weak_ptr<HVKWebView> weak = std::static_pointer_cast<HVKWebView>(shared_from_this());
  int id = webView.addObserver([weak](web::WebView& view, web::WebViewProperty property) {
    if (auto self = weak.lock()) self->webViewPropertyChanged(view, property);
  });
  // The id is kept with a plain pointer, and unobserve() calls through that pointer. A web view
  // must therefore be unobserved before it is released.
  observers_.emplace_back(&webView, id);
}

void HVKWebView::unobserve(const web::WebView& webView) {
  for (auto it = observers_.begin(); it != observers_.end();) {
    if (it->first == &webView) {
      it->first->removeObserver(it->second);
      // erase() returns the next entry, so the iterator moves on only in the other branch; every
      // registration of this web view is removed.
      it = observers_.erase(it);
    } else {
      ++it;
    }
  }
}

void HVKWebView::layoutSubviews() {
  for (auto& window : webArray_) {
    // Keeps the window's horizontal position, so a layout pass does not pull back one that is
    // shifted sideways; only the top edge and the size are reset.
    auto frame = window.webView->frame();
    window.webView->setFrame(ui::Rect(frame.x(), 0, width(), height()));
  }
  // Comes after the loop so that it reads the top web view's new width.
  if (progressView_ && myWebView_) progressView_->setWidth(myWebView_->width());
}

// Matches by object identity. The pointer leads into webArray_, so it must not be kept across a
// push or a close.
HVKWebView::WebWindow* HVKWebView::windowOf(const ui::ScrollView& scrollView) {
  for (auto& window : webArray_)
    if (&window.webView->scrollView() == &scrollView) return &window;
  return nullptr;
}

ui::ViewController* HVKWebView::viewController() const {
  // The search starts at the superview, so a controller attached to the wrapper itself is not
  // considered.
  for (ui::View* view = superview(); view; view = view->superview())
    if (auto* controller = view->viewController()) return controller;
  return nullptr;
}

void HVKWebView::reload() {
  if (myWebView_) myWebView_->reload();
}

// ---- Script messages ----

Dispatcher& HVKWebView::dispatcher() {
  if (!dispatcher_) dispatcher_ = std::make_unique<Dispatcher>(*this);
  return *dispatcher_;
}

void HVKWebView::didReceiveScriptMessage(const web::ScriptMessage& message) {
  dispatcher().didReceiveScriptMessage(message);
}

std::weak_ptr<BridgeHost> HVKWebView::weakBridgeHost() {
  return std::static_pointer_cast<HVKWebView>(shared_from_this());
}

// ---- User agent ----

std::string HVKWebView::userAgentFrom(const std::string& engineAgent) {
  // With type "2" and "CustomUA" set to "Shop/2", an engine agent "A" becomes "A Shop/2 qvb/1.0".
  // A type not listed adds no token. Pass the engine's own agent: only the suffix is guarded
  // against repeats, so a second pass would add the token again.
  std::string type = configText("userAgentType");
  std::string token;
  if (type == "0")
    token = "CriOS/47.0.2526.70 Safari/601.1.46";
  else if (type == "1")
    token = "MicroMessenger/5.0.1";
  else if (type == "2")
    token = configText("CustomUA");
  else if (type == "3")
    token = "CK 2.0 Html5Plus";
  else if (type == "4")
    token = "AliApp taobao";
  else if (type == "5")
    token = "appbyme qianfan magapp mocuzapp";
  // An empty custom token adds nothing rather than a stray blank.
  std::string agent = token.empty() ? engineAgent : engineAgent + " " + token;
  // Looks through the whole string, so a custom token that already contains the suffix does not
  // get another.
  if (agent.find(kProductSuffix) == std::string::npos) agent += std::string(" ") + kProductSuffix;
  return agent;
}

void HVKWebView::creatUserAgent() {
  // The web view knows the agent a page would read as navigator.userAgent;
  // taking it from there sets ours before the first page loads, where asking
  // the blank page raced that load.
  auto webView = myWebView();
  webView->setCustomUserAgent(userAgentFrom(webView->userAgent()));
}

// ---- Scroll forwarding ----

void HVKWebView::scrollViewWillBeginDragging(ui::ScrollView& scrollView) {
  // Host methods are optional, so each forward asks implements() first. The locked pointer keeps
  // the host alive during the call.
  if (auto host = delegate(); host && host->implements(HVKWebViewDelegate::Member::WillBeginDragging))
    host->webViewWillBeginDragging(*this);
  // Set after the host has been told, so inside that callback startY() still gives the previous
  // drag's value.
  startY_ = scrollView.contentOffset().y;
}

void HVKWebView::scrollViewDidEndDragging(ui::ScrollView&, bool willDecelerate) {
  if (auto host = delegate(); host && host->implements(HVKWebViewDelegate::Member::DidEndDragging))
    host->webViewDidEndDragging(*this, willDecelerate);
}

void HVKWebView::scrollViewDidEndDecelerating(ui::ScrollView&) {
  if (auto host = delegate(); host && host->implements(HVKWebViewDelegate::Member::DidEndDecelerating))
    host->webViewDidEndDecelerating(*this);
}

// The order matters: the offset is corrected first, then the header and the host see it. With
// pull-down off, a y of -30 is set to 0 before either is told; x is left as it was.
void HVKWebView::scrollViewDidScroll(ui::ScrollView& scrollView) {
  // Setting 0 scrolls again (and comes back here with 0, which is no change).
  if (!bridge_.canRefresh && scrollView.contentOffset().y < 0)
    scrollView.setContentOffset({scrollView.contentOffset().x, 0});
  // The header hears the offset as it stands now, so a held page never pulls it.
  if (auto* window = windowOf(scrollView); window && window->header)
    window->header->scrollViewContentOffsetDidChange(scrollView.contentOffset().y);
  if (auto host = delegate(); host && host->implements(HVKWebViewDelegate::Member::DidScroll))
    host->webViewDidScroll(*this);
}

// ---- Utilities ----

bool HVKWebView::isExistenceNetwork() const { return context_->reachability().isReachable(); }

std::optional<std::string> HVKWebView::resultExistenceNetwork() const {
  switch (context_->reachability().currentStatus()) {
    case fnd::Reachability::Status::NotReachable:
      return "NotReachable";
    case fnd::Reachability::Status::ReachableViaWiFi:
      return "WiFi";
    case fnd::Reachability::Status::ReachableViaWWAN:
      return "2G,3G,4G网络";
  }
  return std::nullopt;
}

// For example, "%C4%E3" becomes the single character "你", because the two unescaped bytes are read
// together.
std::optional<std::string> HVKWebView::stringFromGBK(const std::string& text) {
  return fnd::percentDecode(text, fnd::TextEncoding::Gb18030);
}

// The value {"a":"it's"} comes out with it\'s, so the apostrophe does not end a single-quoted
// script string around it. Such output is no longer strict JSON, which has no \' escape. A bare
// text, number or null gives nullopt.
std::optional<std::string> HVKWebView::dataTOjsonString(const fnd::Value& object) {
  if (!object.is_object() && !object.is_array()) return std::nullopt;
  std::string json = fnd::toJson(object, 2);
  std::string out;
  out.reserve(json.size());
  for (char c : json) {
    if (c == '\'') out += '\\';
    out += c;
  }
  return out;
}

std::optional<fnd::Value> HVKWebView::dictionaryWithJsonString(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  auto value = fnd::parseJson(*text);
  if (!value || !value->is_object()) return std::nullopt;
  return deleteNull(*value);
}

// Unlike dictionaryWithJsonString(), this leaves null entries as they are, so callers must expect
// them.
std::optional<fnd::Value> HVKWebView::arrayWithJsonString(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  auto value = fnd::parseJson(*text);
  if (!value || !value->is_array()) return std::nullopt;
  return value;
}

bool HVKWebView::checkAuthStatus() {
  auto status = context().devices().camera->authorizationStatus();
  // Only these two states refuse. Any other returns true, so true does not prove that permission
  // has been granted.
  if (status != dev::CameraAuthorization::Restricted && status != dev::CameraAuthorization::Denied)
    return true;
  std::make_shared<ui::AlertView>(configText("cameraappname"), configText("cameramessage"),
                                  configText("cameramessageyeah"))
      ->show();
  return false;
}

void HVKWebView::showMessage(const std::string& text) {
  auto hud = ui::ProgressHUD::showText(*this, text, true);
  hud->setRemoveFromSuperViewOnHide(true);
  hud->hideAnimated(true, 3);
}

// ---- System volume ----

namespace {
// The process's volume slider, made on first use.
struct SystemVolumeSlider {
  // Held along with the slider because the slider is one of its subviews, while the wrappers add
  // only the slider to themselves.
  std::shared_ptr<ui::VolumeView> view;
  std::shared_ptr<ui::View> slider;
  explicit SystemVolumeSlider(AppContext& ctx) {
    auto session = ctx.devices().audioSession;
    // Starts at the session's current volume and writes later changes back to it; the callback's
    // copy of the session keeps that object alive.
    view = std::make_shared<ui::VolumeView>(ui::Rect(100, 0, 10, 4), session->outputVolume(),
                                            [session](double volume) { session->setOutputVolume(volume); });
    for (const auto& sub : view->subviews())
      if (sub->className() == "MPVolumeSlider") slider = sub;
    if (slider) slider->setFrame(ui::Rect(50, 50, 10, 4));
  }
};
}  // namespace

std::shared_ptr<ui::View> HVKWebView::getSystemVolumSlider() {
  return AppContext::current().shared<SystemVolumeSlider>().slider;
}

void HVKWebView::setSysVolumWith(double volume) {
  // The cast gives null both for a missing slider and for a view of another type, and then the
  // volume stays as it is.
  if (auto slider = std::dynamic_pointer_cast<ui::VolumeSlider>(getSystemVolumSlider()))
    slider->setValue(volume);
}

// A turn of the device: the status bar and the notch's insets follow.
void HVKWebView::statusBarOrientationChange() {
  auto& app = context().ui().application();
  auto orientation = app.statusBarOrientation();
  bool landscape = ui::isLandscape(orientation);
  // Any orientation other than landscape or upright portrait leaves the status bar and the insets
  // as they were.
  if (!landscape && orientation != ui::InterfaceOrientation::Portrait) return;
  // Landscape always hides the bar. Portrait brings it back only if the side controller's
  // currentSBarHidden is not set, so a bar hidden through that flag stays hidden after a turn.
  if (landscape)
    app.setStatusBarHidden(true);
  else if (!SliderViewController::sharedSliderController().currentSBarHidden)
    app.setStatusBarHidden(false);
  if (!ui::isNotchedScreen() || !myWebView_) return;
  // The notch sits on one side or the other: keep the page clear of both.
  auto& scroll = myWebView_->scrollView();
  // Starts from the present inset so that top and bottom survive. Landscape gives 44 on both
  // sides, portrait 0, and only the top web view is changed.
  auto inset = scroll.contentInset();
  inset.left = inset.right = landscape ? 44 : 0;
  scroll.setContentInset(inset);
}

// Progress is handled for the web view that reported it. An address change in any observed web
// view clears the preset in force and then checks the top one again, provided the preset list is a
// non-empty array.
void HVKWebView::webViewPropertyChanged(web::WebView& webView, web::WebViewProperty property) {
  if (property == web::WebViewProperty::EstimatedProgress) {
    progressChanged(webView);
  } else if (property == web::WebViewProperty::Url) {
    // Presets follow the top page's address as it changes.
    preloadDic_ = nullptr;
    const auto& presets = SliderViewController::sharedSliderController().preloadArray;
    if (presets && presets->is_array() && !presets->empty() && myWebView_) resetLastPage(*myWebView_);
  }
}

}  // namespace qvb
