/*
 * Turns links and button codes from a native page into a tab switch, a pushed page or an action.
 * jumpWithLink checks a link first, then switches to the tab the router reports or hands over to
 * pushVCWithLink, which tries a native page before a web page. Codes enter through leftBtnAction,
 * rightBtnAction or tabFunction and meet in barFunction. Work outside the page goes through
 * NativePageHost callbacks, each tested for emptiness before it is called. Alerts and the scanner
 * are shown through presenter().
 */
#include "pages/NativePageActions.h"

#include "core/AppContext.h"
#include "core/Config.h"
#include "foundation/AddressRules.h"
#include "foundation/Log.h"
#include "foundation/Text.h"
#include "foundation/Url.h"
#include "pages/AboutViewController.h"
#include "pages/ColorFromHexText.h"
#include "pages/NativePageHost.h"
#include "pages/NativePageViewController.h"
#include "pages/TabBarHost.h"
#include "ui/AlertController.h"
#include "ui/Application.h"
#include "ui/NavigationController.h"
#include "ui/Screen.h"
#include "ui/Window.h"

namespace qvb {

namespace {
// The router's answer when no tab shows a link. An empty numOfPrimitiveWithLink yields it too, so
// the link is pushed instead.
constexpr std::int64_t kNoTab = 999;
}

// The page is held by reference and must live as long as this object; a page that owns it as a
// member meets that. An empty `reload` leaves code "7" without effect.
NativePageActions::NativePageActions(ui::ViewController& page, std::string who, std::string browserKey,
                                     std::function<void()> reload)
    : page_(page), who_(std::move(who)), browserKey_(std::move(browserKey)), reload_(std::move(reload)) {}

NativePageHost& NativePageActions::host() const { return AppContext::current().shared<NativePageHost>(); }

// Without a navigation controller the answer is false, so leftBtnAction goes on to popPage, which
// then does nothing.
bool NativePageActions::isTabItemVC() const {
  auto* nav = page_.navigationController();
  return nav && nav->viewControllers().size() == 1;
}

void NativePageActions::popPage() {
  if (auto* nav = page_.navigationController()) nav->popViewControllerAnimated(true);
}

void NativePageActions::leftBtnAction(const std::string& code) {
  // The pop comes before any look at the code: "1" on a pushed page goes back and never scans.
  if (!isTabItemVC()) return popPage();
  barFunction(code);
}

void NativePageActions::rightBtnAction(const std::string& code) {
  // Handled here because barFunction has no branch for "6". On a tab's root there is nothing to go
  // back to, so the tap ends without effect.
  if (code == "6") {
    if (!isTabItemVC()) popPage();
    return;
  }
  barFunction(code);
}

// A code outside these five, the empty text included, falls through and does nothing.
void NativePageActions::barFunction(const std::string& code) {
  if (code == "1") {
    scanQRCode();
  } else if (code == "2") {
    gotoAbout();
  } else if (code == "4") {
    openURLWithBrowser();
  } else if (code == "7") {
    reload();
  } else if (code == "9") {
    openLeftMenu();
  }
}

// Cleaning and quitting are tested here and not in barFunction, so a bar button carrying "3" or
// "8" can start neither.
void NativePageActions::tabFunction(const std::string& code) {
  if (code == "3") {
    cleanCache();
  } else if (code == "8") {
    askToQuit();
  } else {
    barFunction(code);
  }
}

void NativePageActions::reload() {
  if (reload_) reload_();
}

void NativePageActions::jumpWithLink(const std::string& link) {
  // From here on only the checked address is used, both to ask the router and to push.
  auto checked = fnd::loadableAddress(link, who_);
  if (!checked) return;
  const std::int64_t num =
      host().numOfPrimitiveWithLink ? host().numOfPrimitiveWithLink(*checked, page_) : kNoTab;
  if (num == kNoTab)
    pushVCWithLink(*checked);
  else
    jumpTabNum(num);
}

void NativePageActions::jumpTabNum(std::int64_t index) {
  // The tab bar is looked up while the page is still in its stack; popping first could cut the
  // page off from it. The pop then leaves this page's own tab at its root for the next visit.
  if (TabBarHost* tabs = TabBarHost::of(page_)) tabs->selectedIndex(index);
  if (!isTabItemVC())
    if (auto* nav = page_.navigationController()) nav->popToRootViewControllerAnimated(true);
}

// Takes the link as given: jumpWithLink and QRCodeScanFinishiResult run their own tests before
// they call it.
void NativePageActions::pushVCWithLink(const std::string& link) {
  auto* nav = page_.navigationController();
  if (!nav) {
    fnd::log(who_ + ": no navigation controller to push " + fnd::addressForLog(link) + " on");
    return;
  }
  // With no router, or no class for the link, `cls` is empty and equals none of the names below,
  // so the link ends up on a web page.
  auto cls = host().classOfPrimitiveWithLink ? host().classOfPrimitiveWithLink(link) : std::nullopt;
  static const std::pair<const char*, const char*> patterns[] = {
      {"MainViewController", "nativeMainMatchUrl"},
      {"ListViewController", "nativeListMatchUrl"},
      {"PersonViewController", "nativeMemberMatchUrl"},
  };
  for (const auto& [name, pattern] : patterns) {
    if (cls != name) continue;
    auto page = host().nativePage ? host().nativePage(name) : nullptr;
    // Leaves the loop rather than the method, so a link whose native page cannot be made still
    // opens as a web page.
    if (!page) break;
    // The param is set before the push so that the page already has it when its view loads.
    if (host().jiequRegExpressResult) page->setParam(host().jiequRegExpressResult(link, configText(pattern)));
    fnd::log(who_ + ": pushing " + name + " for " + fnd::addressForLog(link));
    nav->pushViewController(page, true);
    return;
  }
  if (!host().webPage) {
    fnd::log(who_ + ": no web page controller for " + fnd::addressForLog(link));
    return;
  }
  // Stays empty for any background type but "0", which tells the web page that no bar colour was
  // given.
  std::optional<ui::Color> navBg;
  if (configText("navBackgroundType") == "0")
    navBg = colorFromHexText(configText("NavBarBgColor"), configFloat("NavBarAlpha"));
  if (auto web = host().webPage(link, colorFromHexText(configText("NavBarTitleColor")), navBg)) {
    fnd::log(who_ + ": pushing a web page for " + fnd::addressForLog(link));
    nav->pushViewController(web, true);
  }
}

void NativePageActions::gotoAbout() {
  if (auto* nav = page_.navigationController())
    nav->pushViewController(std::make_shared<AboutViewController>(), true);
}

void NativePageActions::openURLWithBrowser() { openURLWithBrowser(configText(browserKey_)); }

void NativePageActions::openURLWithBrowser(const std::string& address) {
  if (!configOn("JSControlOpenUrl")) return showAlert("提示", "没有开启浏览器打开地址功能", "确定");
  std::string kind = configText("BrowserType");
  if (kind.empty()) kind = "0";
  // Besides limiting the kind to 0 to 3, this keeps std::stol below from throwing on text that is
  // no number.
  if (kind != "0" && kind != "1" && kind != "2" && kind != "3") return;
  if (host().openURLWithBrowser) host().openURLWithBrowser(address, std::stol(kind));
}

void NativePageActions::openLeftMenu() {
  if (!configOn("is_left_menu")) return showAlert("提示", "没有开启展示左栏功能", "确定");
  if (host().showLeftViewController) host().showLeftViewController();
}

void NativePageActions::scanQRCode() {
  if (!configOn("is_qcode")) return showAlert("提示", "没有开启扫码功能", "确定");
  // The scan can end after the page has gone. `self` is a bare pointer into the page, so the weak
  // pointer is tested before it is used.
  std::weak_ptr<ui::ViewController> weak = page_.weak_from_this();
  auto* self = this;
  auto scanner = host().scanner ? host().scanner([weak, self](const std::string& text) {
    if (weak.lock()) self->QRCodeScanFinishiResult(text);
  })
                                : nullptr;
  if (!scanner) {
    fnd::log(who_ + ": this app has no scanner");
    return;
  }
  scanner->setModalPresentationStyle(ui::ModalPresentationStyle::FullScreen);
  presenter().presentViewController(scanner, true);
}

void NativePageActions::QRCodeScanFinishiResult(const std::string& result) {
  // Only what reads as a web address opens; "httpx" is text.
  const std::string scheme = fnd::Url::schemeOf(result);
  if (result.rfind("http", 0) == 0 && (scheme == "http" || scheme == "https") && fnd::Url::parse(result))
    return pushVCWithLink(result);
  // Trimmed first, so a label of blanks alone also falls back to the default button text.
  std::string button(fnd::trimWhitespaceAndNewlines(configText("qrcode_sure_ios")));
  showAlert("", result, button.empty() ? "确定" : button);
}

std::shared_ptr<ui::ImageView> NativePageActions::gifView(const char* name) {
  auto view = std::make_shared<ui::ImageView>(ui::Rect(0, 0, 48, 48));
  view->setContentMode(ui::ContentMode::ScaleAspectFill);
  view->setClipsToBounds(true);
  // With no such gif in the bundle the view is returned empty, never null, so callers can use it
  // directly.
  if (auto path = AppContext::current().bundle().pathForResource(name, "gif"))
    view->setImage(ui::Image::fromFile(*path));
  return view;
}

ui::ImagePtr NativePageActions::barButtonImage(const std::string& name) {
  if (name.empty()) return nullptr;
  return ui::Image::named(AppContext::current().bundle(), name, ui::Screen::main().scale());
}

// Only the 64 is scaled: a factor of 1.5 gives 96, or 120 on a notched screen.
double NativePageActions::navBarHeight(double scaleH) {
  return scaleH * 64 + (ui::isNotchedScreen() ? 24 : 0);
}

std::shared_ptr<ui::ProgressHUD> NativePageActions::makeLoadingHUD(const ui::Rect& bounds) {
  auto hud = std::make_shared<ui::ProgressHUD>(bounds);
  hud->setBoxCornerRadius(6);
  hud->setDetailsColor(ui::Color::black());
  hud->setAnimationType(ui::ProgressHUD::AnimationType::Fade);
  hud->setBoxColor(ui::Color::clear());
  hud->setMode(ui::ProgressHUD::Mode::CustomView);
  hud->setCustomView(gifView("hud"));
  hud->setExtraWidth(16);
  hud->setMargin(15);
  // Once hidden, the display has left its parent view and must be added again before it can show
  // again.
  hud->setRemoveFromSuperViewOnHide(true);
  // Touches reach the page under it.
  hud->setUserInteractionEnabled(false);
  return hud;
}

void NativePageActions::cleanCache() {
  if (!configOn("is_clear_cache")) return showAlert("提示", "没有开启清除缓存功能", "确定");
  // The window is preferred so that the display covers the bars as well; a page outside a window
  // uses its own view.
  ui::View* window = page_.view()->window();
  ui::View& on = window ? *window : *page_.view();
  cleanHud_ = std::make_shared<ui::ProgressHUD>(on.bounds());
  cleanHud_->setMode(ui::ProgressHUD::Mode::CustomView);
  cleanHud_->setText("正在清缓存");
  cleanHud_->setLabelColor(ui::Color::black());
  cleanHud_->setBoxColor(ui::Color::white());
  cleanHud_->setExtraWidth(8);
  cleanHud_->setCustomView(gifView("clean"));
  cleanHud_->setRemoveFromSuperViewOnHide(true);
  on.addSubview(cleanHud_);
  cleanHud_->showAnimated(true);
  // The job captures copies of the display and the callback, not this object, so it can finish
  // after the page has gone. The run loop is captured by reference and must outlive the job.
  auto hud = cleanHud_;
  auto clean = host().cleanCache;
  auto& loop = AppContext::current().runLoop();
  // The files go on a worker; the display changes on the main thread.
  AppContext::current().globalQueue().async([hud, clean, &loop] {
    if (clean) clean();
    // Posted after the cleaning call returns, so the text does not change while files are still
    // being removed.
    loop.post([hud] {
      hud->setText("缓存已清除");
      hud->hideAnimated(true);
    });
  });
}

// Only the confirming button exits; the cancel action has an empty handler and merely closes the
// alert.
void NativePageActions::askToQuit() {
  auto alert = ui::AlertController::make("提醒", "是否关闭应用", ui::AlertController::Style::Alert);
  alert->addAction({"取消", ui::AlertAction::Style::Cancel, {}});
  alert->addAction({"确定", ui::AlertAction::Style::Default,
                    [](const ui::AlertAction&) { ui::Application::shared().exit(0); }});
  alert->setModalPresentationStyle(ui::ModalPresentationStyle::FullScreen);
  presenter().presentViewController(alert, true);
}

void NativePageActions::showAlert(const std::string& title, const std::string& message,
                                  const std::string& button) {
  auto alert = ui::AlertController::make(title, message, ui::AlertController::Style::Alert);
  alert->addAction({button, ui::AlertAction::Style::Default, {}});
  presenter().presentViewController(alert, true);
}

// An alert shows over whichever controller is on screen.
ui::ViewController& NativePageActions::presenter() {
  // A controller that is already presenting cannot present another, so the walk goes to the end of
  // the chain: if the root shows A and A shows B, the result is B.
  ui::ViewController* top = page_.rootAncestor();
  while (top->presentedViewController()) top = top->presentedViewController().get();
  return *top;
}

}  // namespace qvb
