// Load events of every window: presets and the loading indication at the
// start, progress and the load time-out, what a finished page gets injected,
// the launch count told to pages, and failures passed to the host.

#include <cstdio>

#include "bridge/ReplyEncoding.h"
#include "core/AppContext.h"
#include "core/ColorCategories.h"
#include "core/Config.h"
#include "foundation/Log.h"
#include "foundation/Text.h"
#include "services/login/OXLogin.h"
#include "shell/DictionaryCategories.h"
#include "shell/SliderViewController.h"
#include "ui/AlertController.h"
#include "ui/AlertView.h"
#include "ui/Application.h"
#include "ui/ImageView.h"
#include "ui/Window.h"
#include "views/MyDIYHeader.h"
#include "web/GetCSSManager.h"
#include "web/HVKWebView.h"
#include "web/WKCookieSyncManager.h"

namespace qvb {

namespace {

// Used when the configured "progressValue" is not strictly between 0 and 1.
constexpr double kDefaultProgressThreshold = 0.7;
constexpr double kProgressFadeDelay = 0.3;
constexpr double kProgressFadeDuration = 0.3;

// A configured 0.5 is returned as it is, while 0, 1 or 1.2 gives 0.7. The bounds are excluded
// because progressChanged needs a real lower and upper part of the load to choose between its two
// time limits.
double progressThreshold() {
  double value = configFloat("progressValue");
  return value > 0 && value < 1 ? value : kDefaultProgressThreshold;
}

// Only the blank test trims: a text of spaces or line breaks gives the fallback, while a text with
// content is returned with its outer spaces kept.
std::string configTextOr(std::string_view key, const std::string& fallback) {
  std::string text = configText(key);
  return fnd::trimWhitespaceAndNewlines(text).empty() ? fallback : text;
}

}  // namespace

// ---- Start ----

void HVKWebView::didStartProvisionalNavigation(web::WebView& webView) {
  // The engine reports the committed address until the new page commits:
  // the address the policy just allowed is the one starting.
  std::string url = webView.url();
  // An entry serves one start and is erased once read, so a later start of the same view can't
  // pick up an old address. Without an entry the address the engine reports is used.
  if (auto it = startingUrls_.find(&webView); it != startingUrls_.end()) {
    url = it->second;
    startingUrls_.erase(it);
  }
  if (!handleDataFromUrl(url)) restoreDefaultChrome(false);

  if (configOn("is_bottom_menu")) {
    if (bridge_.changeNavBarColor) {
      // The host may be gone or may not take this member, so both are checked before the call. A
      // colour string that can't be parsed goes out as a default Color.
      if (auto js = jsDelegate(); js && js->implements(HVKJSDelegate::Member::JsChangeNavbarAlpha))
        js->jsChangeNavbarAlpha(
            colorWithHexString(bridge_.navbarColorString, bridge_.navAlpha).value_or(ui::Color()),
            bridge_.navAlpha);
    }
    auto& slider = SliderViewController::sharedSliderController();
    // Applied only while the view is taller than wide, and only when the wanted state differs from
    // the one last applied. currentSBarHidden records what was applied, so the next start with the
    // same wish leaves the status bar alone.
    if (slider.currentSBarHidden != slider.sBarHidden && height() > width()) {
      context().ui().application().setStatusBarHidden(slider.sBarHidden);
      slider.currentSBarHidden = slider.sBarHidden;
    }
  }
  // Must be cleared at each start: progressChanged doesn't unhide the wrapper while it is set.
  loadFail_ = false;
  showLoadingIndicator(webView);
  if (auto host = delegate(); host && host->implements(HVKWebViewDelegate::Member::DidStartLoad))
    host->webViewDidStartLoad(*this);
}

// A window whose header is already refreshing shows its own sign of loading, so nothing is added
// for it. Otherwise "is_hud" gates both kinds of indicator: "LoadType" "0" reveals the progress
// bar, and any other value shows the HUD.
void HVKWebView::showLoadingIndicator(web::WebView& webView) {
  for (auto& window : webArray_)
    if (window.webView.get() == &webView && window.header && window.header->isRefreshing()) return;
  if (!configOn("is_hud")) return;
  if (configText("LoadType") == "0") {
    if (progressView_) progressView_->setHidden(false);
    return;
  }
  // The HUD is built on first need and then reused. Taking it out and adding it again puts it
  // above the subviews added since.
  if (!hud_) hud_ = makeLoadingHud();
  hud_->removeFromSuperview();
  addSubview(hud_);
  hud_->showAnimated(true);
}

std::shared_ptr<ui::ProgressHUD> HVKWebView::makeLoadingHud() {
  auto hud = std::make_shared<ui::ProgressHUD>(bounds());
  hud->setBoxCornerRadius(6);
  hud->setDetailsColor(ui::Color::black());
  hud->setAnimationType(ui::ProgressHUD::AnimationType::Fade);
  hud->setBoxColor(ui::Color::clear());
  auto gif = std::make_shared<ui::ImageView>(ui::Rect(0, 0, 48, 48));
  gif->setContentMode(ui::ContentMode::ScaleAspectFill);
  gif->setClipsToBounds(true);
  // Without a "hud.gif" in the bundle the HUD still appears, with an empty 48 by 48 picture view.
  if (auto path = context().bundle().pathForResource("hud", "gif")) gif->setImage(ui::Image::fromFile(*path));
  hud->setCustomView(gif);
  hud->setMode(ui::ProgressHUD::Mode::CustomView);
  hud->setExtraWidth(16);
  hud->setLabelSpacing(5);
  hud->setMargin(15);
  hud->setRemoveFromSuperViewOnHide(true);
  return hud;
}

// ---- Progress ----

void HVKWebView::progressChanged(web::WebView& webView) {
  // The value comes from the current window even when another window raised the event. Such an
  // event may still unhide the wrapper and notify the host, but the check on webView below ends it
  // before the indicators and the timer.
  double p = myWebView_ ? myWebView_->estimatedProgress() : 0;
  if (p > 0 && !loadFail_) setHidden(false);
  if (auto host = delegate(); host && host->implements(HVKWebViewDelegate::Member::Loading))
    host->webViewLoading(*this);
  if (&webView != myWebView_.get()) return;

  // A threshold of 0 turns its step off. With 0.6, the HUDs go at the first event reporting 0.6 or
  // more.
  if (hiddenHudPro_ > 0 && p >= hiddenHudPro_) ui::ProgressHUD::hideAllHUDsForView(*this, true);
  // isPopupPrompt_ becomes true only when the slider reports the launch image gone, so until then
  // each later event past the threshold asks again. isReloadView waits for the same flag before it
  // shows an alert.
  if (hiddeLunchImgPro_ > 0 && p >= hiddeLunchImgPro_ && !isPopupPrompt_) {
    std::weak_ptr<HVKWebView> weak = std::static_pointer_cast<HVKWebView>(shared_from_this());
    SliderViewController::sharedSliderController().hiddenLunchImageWithResult([weak](bool gone) {
      if (auto self = weak.lock(); self && gone) self->isPopupPrompt_ = true;
    });
  }
  if (progressView_) {
    // fadeProgressView leaves the bar at alpha 0, so it has to be made opaque again before new
    // progress can be seen.
    progressView_->setAlpha(1);
    progressView_->setProgress(p, true);
  }
  // The limit follows the progress. With a threshold of 0.7, an event at 0.4 sets "progressTimer1"
  // and starts the timer if none runs; an event at 0.8 switches to "progressTimer2". The count
  // isn't reset by the switch, so both limits are measured in seconds from the timer's start.
  if (p != 1 && configOn("TimeoutAlert")) {
    if (p < progressThreshold()) {
      timerCountJudge_ = static_cast<int>(configInt("progressTimer1"));
      if (!reloadTimer_) {
        timerCount_ = 0;
        std::weak_ptr<HVKWebView> weak = std::static_pointer_cast<HVKWebView>(shared_from_this());
        reloadTimer_ = fnd::Timer::scheduled(context().runLoop(), 1, true, [weak](fnd::Timer&) {
          if (auto self = weak.lock()) self->isReloadView();
        });
      }
    } else {
      timerCountJudge_ = static_cast<int>(configInt("progressTimer2"));
    }
  }
  // A complete load ends the time-out, so no alert can follow it.
  if (p == 1) {
    reloadTimerRemove();
    fadeProgressView();
  }
}

// The full bar stays 0.3 seconds, then fades for 0.3. Progress returns to 0 only after the fade,
// so the bar isn't seen running backwards. The weak pointer lets the bar go away during the delay.
void HVKWebView::fadeProgressView() {
  if (!progressView_) return;
  std::weak_ptr<ui::ProgressView> weak = progressView_;
  context().runLoop().postAfter(kProgressFadeDelay, [weak] {
    auto bar = weak.lock();
    if (!bar) return;
    ui::View::animate(
        kProgressFadeDuration, [bar] { bar->setAlpha(0); }, [bar](bool) { bar->setProgress(0, false); });
  });
}

// ---- Time-out ----

void HVKWebView::reloadTimerRemove() {
  // Both steps count: invalidating ends the ticks, and the empty pointer is what lets
  // progressChanged start a new timer with a count of 0.
  if (reloadTimer_) reloadTimer_->invalidate();
  reloadTimer_.reset();
}

// Runs once a second from reloadTimer_ and acts only on the tick equal to timerCountJudge_: with a
// limit of 20, on the twentieth. It doesn't reload by itself; it stops the load and leaves the
// choice to the user through the alert.
void HVKWebView::isReloadView() {
  if (++timerCount_ != timerCountJudge_) return;
  if (hud_) hud_->removeFromSuperview();
  // Before the launch image is gone nobody would see the alert.
  if (!isPopupPrompt_) return;
  endLoadingIndicators();
  if (myWebView_) myWebView_->stopLoading();
  checkVersionAndStoreVersion();
  reloadTimerRemove();
  showTimeoutAlert();
}

// Cancelling has no handler and leaves the page stopped. Retrying reloads whichever window is
// current when the button is tapped, and does nothing if the wrapper has gone by then.
void HVKWebView::showTimeoutAlert() {
  auto alert = ui::AlertController::make("提醒", configTextOr("dataFail_message_ios", "数据加载失败"));
  alert->addAction({configTextOr("dataFail_cancel_ios", "取消"), ui::AlertAction::Style::Cancel, nullptr});
  std::weak_ptr<HVKWebView> weak = std::static_pointer_cast<HVKWebView>(shared_from_this());
  alert->addAction({configTextOr("dataFail_sure_ios", "重新加载"), ui::AlertAction::Style::Default,
                    [weak](const ui::AlertAction&) {
                      if (auto self = weak.lock(); self && self->myWebView_) self->myWebView_->reload();
                    }});
  auto* window = this->window();
  if (window && window->rootViewController())
    window->rootViewController()->presentViewController(alert, true);
  else
    fnd::log("HVKWebView: no window to show the time-out alert on");
}

// ---- End ----

void HVKWebView::endLoadingIndicators() {
  for (auto& window : webArray_)
    if (window.webView == myWebView_ && window.header) window.header->endRefreshing();
}

void HVKWebView::didFinishNavigation(web::WebView& webView) {
  // Turns the "http" and "https" interception back on if it was switched off; a no-op when it is
  // already registered or "isReadResource" is off.
  openAndCloseWKRegisterSchemeWithSwitch(true);
  injectServerStyleAndScript(webView);
  if (hud_) hud_->removeFromSuperview();
  endLoadingIndicators();
  if (auto host = delegate(); host && host->implements(HVKWebViewDelegate::Member::DidFinishLoad))
    host->webViewDidFinishLoad(*this);
  checkVersionAndStoreVersion();
  WKCookieSyncManager::sharedWKCookieSyncManager().setCookie();
  tellTodayOpenNumber(webView);
  if (configOn("isOXSai")) setUpOneKeyLogin();
}

// Saved settings that are missing or not an object count as an empty object, so neither the style
// nor the script switch reads "1". The resource libraries don't depend on these settings, only on
// the two configuration switches.
void HVKWebView::injectServerStyleAndScript(web::WebView& webView) {
  auto dic = context().userDefaults().objectForKey("cssDic");
  fnd::Value inject = dic && dic->is_object() ? *dic : fnd::Value::object();
  auto& manager = GetCSSManager::shareManager();
  // The style sheet goes to the page as a string literal, so no text of it
  // can end the literal; the script runs as it came, on its own.
  if (stringForKey_qvb(inject, "cssopen") == "1") {
    // addNewStyle has to exist in the page; where it doesn't, the call fails and the callback
    // merely logs the error.
    if (auto css = manager.getCSS())
      webView.evaluateJavaScript("addNewStyle('" + encodeReplyParameter(*css) + "');",
                                 [](const web::ScriptResult& result) {
                                   fnd::log("response: " + fnd::toJson(result.value) +
                                            " error: " + (result.error ? result.error->message : "(null)"));
                                 });
  }
  if (stringForKey_qvb(inject, "jsopen") == "1") {
    if (auto js = manager.getJS())
      webView.evaluateJavaScript(*js, [](const web::ScriptResult& result) {
        fnd::log("response: " + fnd::toJson(result.value) +
                 " error: " + (result.error ? result.error->message : "(null)"));
      });
  }
  if (configOn("isReadResource") || configOn("isNoNetworkToReplace")) {
    if (auto libraries = manager.getResourcesStr())
      webView.evaluateJavaScript(*libraries, [](const web::ScriptResult& result) {
        fnd::log("js函数调用response: " + fnd::toJson(result.value) +
                 " error: " + (result.error ? result.error->message : "(null)"));
      });
  }
}

// With "appOpenNumber" 3 and "dateNum" "2", the page is told "3" and "dateNum" becomes "3"; the
// next finished page finds them equal and is told nothing. With no "dateNum" yet, the page is
// always told.
void HVKWebView::tellTodayOpenNumber(web::WebView& webView) {
  if (!configOn("isTodayOpenNumber")) return;
  auto& defaults = context().userDefaults();
  long long today = defaults.integerForKey("appOpenNumber");
  auto told = defaults.objectForKey("dateNum");
  // The count restarts every day, so any difference is news to the page.
  if (told && fnd::integerValue(&*told) == today) return;
  std::string number = std::to_string(today);
  // Stored as text and before the script runs, whose result isn't looked at, so a number counts as
  // told once it is sent.
  defaults.setObject("dateNum", number);
  webView.evaluateJavaScript("todayOpenAppNumber(\"" + number + "\")");
}

// ---- Failures ----

void HVKWebView::didFailNavigation(web::WebView&, const web::Error& error) {
  // Unlike a provisional failure, this one neither sets loadFail_ nor informs the host. Only an
  // interrupted frame load is shown to the user, as a file that can't be opened.
  if (hud_) hud_->removeFromSuperview();
  fadeProgressView();
  endLoadingIndicators();
  if (error.code == web::errors::kFrameLoadInterrupted)
    std::make_shared<ui::AlertView>("打开失败", "不支持打开该文件", "确定")->show();
}

void HVKWebView::didFailProvisionalNavigation(web::WebView& webView, const web::Error& error) {
  openAndCloseWKRegisterSchemeWithSwitch(true);
  // The start that would have consumed the entry may not have come, and a leftover address could
  // be taken for a later navigation.
  startingUrls_.erase(&webView);
  if (hud_) hud_->removeFromSuperview();
  fadeProgressView();
  endLoadingIndicators();
  // An interruption isn't treated as a failed page: the indicators are gone by now, but loadFail_
  // stays as it was and the host hears nothing.
  if (error.code == web::errors::kFrameLoadInterrupted) return;
  errorCode_ = error.code;
  loadFail_ = true;
  checkVersionAndStoreVersion();
  if (auto host = delegate(); host && host->implements(HVKWebViewDelegate::Member::DidFailLoad))
    host->webViewDidFailLoad(*this, error);
}

void HVKWebView::checkVersionAndStoreVersion() {
  SliderViewController::sharedSliderController().checkVersionAndStoreVersion();
}

// Reached after each finished load while "isOXSai" is on, so the setup call is repeated from page
// to page. Without a client it does nothing.
void HVKWebView::setUpOneKeyLogin() {
  auto client = context().clients().oneKeyLogin;
  if (!client) return;
  client->setup(fnd::Value{{sdk::OneKeyLoginClient::kAppSecret, configText("OXapp_secret")},
                           {sdk::OneKeyLoginClient::kAppId, configText("OXapp_id")}},
                OXLogin::shareOXLogin());
}

}  // namespace qvb
