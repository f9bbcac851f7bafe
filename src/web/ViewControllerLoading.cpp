// The page's side of its loads: the bar, buttons, orientation and title as
// a page starts and loads, and what a failed load shows.

#include <string>

#include "bridge/ReplyEncoding.h"
#include "core/AppContext.h"
#include "core/ColorCategories.h"
#include "core/Config.h"
#include "foundation/Log.h"
#include "services/device/KeyChainStore.h"
#include "shell/SliderViewController.h"
#include "ui/AlertController.h"
#include "ui/Application.h"
#include "ui/Image.h"
#include "ui/Screen.h"
#include "ui/TabBarController.h"
#include "web/NavTitle.h"
#include "web/ViewController.h"

namespace qvb {

namespace {

// Answers the web wrapper's load callbacks. A starting load closes the lists, sets the orientation
// and dresses the bar from the wrapper's preload data or, without any, from the configuration.
// During loading the title is chosen; a finish saves the cookies and fills a title still empty. A
// failure reloads the start address, asks the user, or hides the wrapper and writes to the failure
// page. firstLoadState and reloadTimes carry the retry steps from one failure to the next, and
// changeLaftBtn, changeRightBtn and changeNavColor tell a later load what to restore.
bool isNoFunction(const std::string& code) { return code.empty() || code == "-1"; }

std::string presetText(const fnd::Value& preset, std::string_view key) {
  return fnd::textOrEmpty(fnd::member(preset, key));
}

// A preload value that is not an object counts as no preset and sends the load down the configured
// branch.
bool hasPreset(const HVKWebView& wrapper) { return wrapper.preloadDic().is_object(); }

// The preset's bar counts only when it asks for the bar.
bool presetShowsBar(const HVKWebView& wrapper) {
  return hasPreset(wrapper) && presetText(wrapper.preloadDic(), "NavBarShow") == "1";
}

// A preset's colour by the shared colour text reader; a text that names no
// colour leaves the label's default, black.
ui::Color presetColor(const fnd::Value& preset, std::string_view key) {
  return colorWithHexString(presetText(preset, key), 1).value_or(ui::Color::black());
}

ui::ImagePtr bundleImage(const std::string& name) {
  return ui::Image::named(AppContext::current().bundle(), name, ui::Screen::main().scale());
}

}  // namespace

// The page hosts every member: loads here, scrolling in ViewControllerScroll.
bool ViewController::implements(HVKWebViewDelegate::Member) const { return true; }

bool ViewController::webView(HVKWebView&, const web::Request&) { return true; }

std::optional<std::string> ViewController::webViewTitle() { return titleLabel_->text(); }

void ViewController::setVCTitle(const std::string& title) { setNavTitle(*titleLabel_, title); }

// ---- Load start ----

void ViewController::webViewDidStartLoad(HVKWebView& webView) {
  hiddenNavFunctionList();
  if (hasPreset(webView)) {
    // The preset's orientation applies whatever the bar settings say; its bar needs both
    // is_nav_menu and its own NavBarShow.
    const fnd::Value& preset = webView.preloadDic();
    applyStartOrientation(&preset);
    if (configOn("is_nav_menu") && presetText(preset, "NavBarShow") == "1") applyPresetBar(preset);
  } else {
    applyStartOrientation(nullptr);
    if (configOn("is_nav_menu")) restoreConfiguredBar();
  }
  // A failure hid the wrapper; the next load shows it again.
  webView.setHidden(false);
}

void ViewController::applyStartOrientation(const fnd::Value* preset) {
  SliderViewController& slider = SliderViewController::sharedSliderController();
  std::string current = std::to_string(static_cast<int>(ui::Application::shared().statusBarOrientation()));
  if (preset) {
    // A preset that does not ask for control leaves the screen as it is, without falling back to
    // foreverOrientation.
    if (presetText(*preset, "isControlOrientation") != "1") return;
    std::string wanted = presetText(*preset, "ControlOrientation");
    if (wanted.empty()) return;
    // "0" and "1" turn the screen only when a foreverOrientation is set and differs: with "2"
    // held, a wanted "0" is applied, with none held nothing happens. Other values are passed on
    // without a check.
    if (wanted == "0" || wanted == "1") {
      if (slider.foreverOrientation && *slider.foreverOrientation != wanted)
        slider.setScreenOrientation(static_cast<long>(fnd::integerText(wanted)));
    } else {
      slider.setScreenOrientation(static_cast<long>(fnd::integerText(wanted)));
    }
    return;
  }
  // Orientations 3 and 2 are compared as one, so a screen held at "2" is not set again when the
  // status bar reports 3.
  if (current == "3") current = "2";
  if (slider.foreverOrientation) {
    if (*slider.foreverOrientation != current)
      slider.setScreenOrientation(static_cast<long>(fnd::integerText(*slider.foreverOrientation)));
  } else if (current != "1" && current != "0") {
    // No orientation is held, so a screen at neither 0 nor 1 is set back to 0; a reported 3, read
    // as "2" above, ends here.
    slider.setScreenOrientation(0);
  }
}

void ViewController::showConfiguredButton(ui::Button& button, const std::string& code, const char* imageKey) {
  if (isNoFunction(code)) {
    // Returns before the image is set, so a button without a function keeps its last image while
    // hidden.
    button.setHidden(true);
    return;
  }
  button.setImage(bundleImage(configText(imageKey)));
  button.setHidden(false);
}

void ViewController::applyPresetBar(const fnd::Value& preset) {
  std::string title = presetText(preset, "Title");
  // An empty preset title leaves the label as it is here; chooseTitle settles it while the page
  // loads.
  if (!title.empty()) setNavTitle(*titleLabel_, title);
  titleLabel_->setTextColor(presetColor(preset, "TitleColor"));

  std::string left = presetText(preset, "LeftBarFun");
  // The code has three cases: "-2" takes the button from the configuration, empty or "-1" hides
  // it, and any other, such as "5", goes with its image to jsCtrlNavLeftBtnFun. The right side
  // below works the same way.
  if (left == "-2") {
    // The setter comes first because the next call reads the code it stores.
    setLeftBtnStrFunction(configText("NavBarLeftBtnFunction"));
    showConfiguredButton(*leftButton_, leftBtnStrFunction_, "LeftBtn");
  } else if (isNoFunction(left)) {
    // The code stays: the next page without a preset brings the button back.
    leftButton_->setHidden(true);
    changeLaftBtn = true;
  } else {
    jsCtrlNavLeftBtnFun(left, presetText(preset, "LeftBarImg"), false);
    leftButton_->setHidden(false);
  }

  std::string right = presetText(preset, "RightBarFun");
  if (right == "-2") {
    setRightBtnStrFunction(configText("NavBarRightBtnFunction"));
    showConfiguredButton(*rightBtn_, rightBtnStrFunction_, "RightBtn");
  } else if (isNoFunction(right)) {
    rightBtn_->setHidden(true);
    changeRightBtn = true;
  } else {
    jsCtrlNavRightBtnFun(right, presetText(preset, "RightBarImg"), false);
    rightBtn_->setHidden(false);
  }
}

void ViewController::restoreConfiguredBar() {
  titleLabel_->setTextColor(titleColor_);
  // Both flags stay set: every later page without a preset restores again.
  if (changeLaftBtn) {
    // The left flag resets both buttons, while the right flag below resets only its own.
    setLeftBtnStrFunction(configText("NavBarLeftBtnFunction"));
    setRightBtnStrFunction(configText("NavBarRightBtnFunction"));
    showConfiguredButton(*leftButton_, leftBtnStrFunction_, "LeftBtn");
    showConfiguredButton(*rightBtn_, rightBtnStrFunction_, "RightBtn");
  }
  if (changeRightBtn) {
    setRightBtnStrFunction(configText("NavBarRightBtnFunction"));
    showConfiguredButton(*rightBtn_, rightBtnStrFunction_, "RightBtn");
  }
  // Unlike the button flags, this one is cleared once handled, so the background is rebuilt only
  // after another colour change.
  if (!changeNavColor) return;
  auto type = fnd::textValue(config("navBackgroundType"));
  if (type == "1") {
    navBarAlpha = static_cast<float>(configFloat("NavBarAlpha"));
    // The colour is cleared so that it does not show through an image drawn with alpha.
    navView_->setBackgroundColor(ui::Color::clear());
    navView_->layer().contents =
        imageByApplyingAlpha(navBarAlpha, bundleImage(configText("navBackgroundImageiOS")));
  } else if (type == "0") {
    // An image left in the layer would still be drawn over the colour, so it goes first.
    navView_->layer().contents = nullptr;
    ui::Color color = navForeverColor.value_or(ui::Color::clear());
    navView_->setBackgroundColor(color);
    // navBarAlpha follows the colour: with no navForeverColor the bar is clear and the alpha
    // becomes 0.
    navBarAlpha = static_cast<float>(color.alpha);
  }
  changeNavColor = false;
}

// ---- Title ----

void ViewController::chooseTitle(HVKWebView& wrapper, bool loading) {
  const std::shared_ptr<web::WebView>& page = wrapper.myWebView();
  bool presetCounts = presetShowsBar(wrapper);
  // Only the loading call sets the colour; the call from webViewDidFinishLoad changes the text
  // alone.
  if (loading) {
    titleLabel_->setTextColor(presetCounts ? presetColor(wrapper.preloadDic(), "TitleColor") : titleColor_);
  }
  std::string presetTitle = presetCounts ? presetText(wrapper.preloadDic(), "Title") : "";
  if (!presetTitle.empty()) {
    setNavTitle(*titleLabel_, presetTitle);
    return;
  }
  // A page the user moved on to shows its own title; the start page the
  // page's title when it has one.
  bool movedOn = page->url() != beginUrl_ && (page->canGoBack() || (loading && wrapper.isNewWindows()));
  // Moving on takes a different address and a way back, so a start page redirected without history
  // still counts as the start page. There, title() "Home" with jsTitle "Cart" shows "Cart", and
  // with jsTitle empty "Home". An empty title() gives the page's own title in either case.
  if (!movedOn && !title().empty())
    setNavTitle(*titleLabel_, jsTitle.empty() ? title() : jsTitle);
  else
    setNavTitle(*titleLabel_, page->title());
}

void ViewController::webViewLoading(HVKWebView& webView) {
  if (configOn("is_nav_menu") && configOn("isNavTitle")) chooseTitle(webView, true);
  // A see-through tab bar: the page runs under it but can scroll clear.
  if (configFloat("TabbarAlpha") < 1 && configOn("is_bottom_menu")) {
    webViewBottom.setConstant(tabBarHiddenHeight);
    ui::ScrollView& scroll = webView.myWebView()->scrollView();
    // Read first and written back whole, so the other three insets keep their values.
    ui::EdgeInsets insets = scroll.contentInset();
    insets.bottom = 49;
    scroll.setContentInset(insets);
    view()->setNeedsLayout();
  }
  // The flag is cleared before the call, so further loading callbacks for the same page do not
  // repeat it.
  if (scorllHiddenNavbar && scrolHiddenNav) {
    scrolHiddenNav = false;
    jsHiddenNavBar(false);
  }
  if (scorllHiddenTabbar && scrolHiddenTab) {
    scrolHiddenTab = false;
    jsHiddenTabbar(false);
  }
}

void ViewController::webViewDidFinishLoad(HVKWebView& webView) {
  // webViewDidFailLoad moves this to 1 only from 0, so after one finished load a later failure
  // skips the retry and the alert and goes to the failure page.
  firstLoadState = 2;
  loadFailurePage();
  saveCookies();
  if (titleLabel_->text().empty() && configOn("is_nav_menu") && configOn("isNavTitle"))
    chooseTitle(webView, false);
}

// ---- Failure ----

std::string ViewController::errorTitleScript(const web::Error& error) {
  // The codes are the platform's URL errors: -1009 is not connected, -1005 connection lost, and
  // -1001 below timed out.
  if (error.code == -1009 || error.code == -1005) return "setErrorTitle('网络已断开')";
  if (error.code == -1001) return "setErrorTitle('网络请求超时')";
  std::string text = error.message.empty() ? "网络请求失败" : error.message;
  // The message comes from outside and lands between the script's quotes, so it is encoded first;
  // the other texts are fixed.
  return "setErrorTitle('" + encodeReplyParameter(text) + "')";
}

void ViewController::webViewDidFailLoad(HVKWebView& webView, const web::Error& error) {
  loadFailurePage();
  if (firstLoadState == 0) firstLoadState = 1;
  // On a first load the steps run so: the first failure finds reloadTimes 0, sets 1 and reloads;
  // the second turns 1 into 2 here and, without a network, shows the alert; its button reloads and
  // sets 3, so a third failure matches neither case and reaches the failure page.
  if (reloadTimes == 1) reloadTimes = 2;

  if (KeyChainStore::getFirstLoad() == "1" && firstLoadState == 1) {
    if (reloadTimes == 0) {
      reloadTimes = 1;
      webView.myWebView()->loadRequest(web::Request(encodedUrl(beginUrl_)));
      return;
    }
    if (reloadTimes == 2 && !isHaveNet()) {
      auto alert = ui::AlertController::make("网络连接异常", "无法连接到网络，请重新加载",
                                             ui::AlertController::Style::Alert);
      // The alert may outlive the page, so its action holds the page weakly and does nothing once
      // it is gone.
      std::weak_ptr<ViewController> weak = self();
      alert->addAction({"重新加载", ui::AlertAction::Style::Default, [weak](const ui::AlertAction&) {
                          auto strong = weak.lock();
                          if (!strong) return;
                          strong->myWebView_->myWebView()->loadRequest(
                              web::Request(encodedUrl(strong->beginUrl_)));
                          strong->reloadTimes = 3;
                        }});
      alert->setModalPresentationStyle(ui::ModalPresentationStyle::FullScreen);
      presentViewController(alert, true);
      return;
    }
    // Nothing is left to try on this launch's first load: rather than a
    // blank page with no way on, the failure page shows.
  }

  evaluateInFailurePage(errorTitleScript(error));
  evaluateInFailurePage("setErrorCode('错误码：" + std::to_string(error.code) + "')");
  webView.setHidden(true);

  if (ui::TabBarController* tabs = tabBarController()) {
    SliderViewController& slider = SliderViewController::sharedSliderController();
    // Applies only while the slider is the tab controller's direct parent; the pan is allowed when
    // the page has no history to go back to.
    if (tabs->parentViewController() == &slider) slider.canPanShowLeft = !webView.myWebView()->canGoBack();
  }
}

// A script run before the failure page has loaded could call functions not yet defined, so it is
// queued in order until then.
void ViewController::evaluateInFailurePage(std::string script) {
  if (errorWebView_->isLoading())
    pendingFailureScripts_.push_back(std::move(script));
  else
    errorWebView_->evaluateJavaScript(script);
}

}  // namespace qvb
