/*
 * Turns the short codes of bar buttons and function tabs, and the addresses of links and scans,
 * into actions for one page. A link is screened, then either switches a tab or pushes a native or
 * web controller, as the callbacks in NativePageHost decide. Configuration switches gate the side
 * menu, browser, scanner and cache cleaning; a closed switch shows an alert instead. Alerts and
 * the scanner are presented from the topmost controller, found anew each time.
 */
#include "home/PageFunctions.h"

#include <utility>

#include "foundation/Log.h"
#include "foundation/Text.h"
#include "foundation/Url.h"
#include "home/ListViewController.h"
#include "home/MainViewController.h"
#include "pages/AboutViewController.h"
#include "pages/ColorFromHexText.h"
#include "pages/NativePageHost.h"
#include "pages/PersonViewController.h"
#include "pages/TabBarHost.h"
#include "shell/AppContext.h"
#include "shell/Config.h"
#include "ui/AlertController.h"
#include "ui/Application.h"
#include "ui/NavigationController.h"
#include "ui/Screen.h"
#include "ui/Window.h"

namespace qvb {

namespace {
// Marks "no tab matches": jumpWithLink then pushes a page instead of switching tabs, so 999 can't
// serve as a real tab index.
constexpr std::int64_t kNoTab = 999;
}  // namespace

bool usableLink(const std::string& link, std::string_view who) {
  if (link.empty()) return false;
  const std::string scheme = fnd::Url::schemeOf(link);
  // The listed schemes are refused before parsing is tried; any other scheme passes as long as the
  // address parses.
  if (scheme == "file" || scheme == "data" || scheme == "javascript" || scheme == "about" ||
      scheme == "blob" || !fnd::Url::parse(link)) {
    fnd::log(std::string(who) + ": refused the address " + linkForLog(link));
    return false;
  }
  return true;
}

std::string linkForLog(std::string_view link) {
  const fnd::UrlParts parts = fnd::UrlParts::split(link);
  std::string out(parts.scheme);
  if (!out.empty()) out += ":";
  // Only host and port are copied from the authority, so a user name or password before the host
  // never reaches the log; query and fragment are left out the same way.
  if (parts.authority) {
    out += "//";
    out += parts.host;
    if (parts.port) out += ":" + std::string(*parts.port);
  }
  out += parts.path;
  return out;
}

std::string replaceStar(std::string_view address, std::string_view param) {
  // "%" is among the kept characters, so a parameter that already holds "%20" goes in unchanged
  // rather than being encoded twice.
  static const fnd::UrlCharacterSet kept =
      fnd::UrlCharacterSet::alphanumericsAnd("!\"$%'()*,-./:;<>@[\\]^_`{|}~");
  const std::string encoded = fnd::percentEncode(param, kept);
  std::string out;
  for (char c : address) {
    if (c == '*')
      out += encoded;
    else
      out += c;
  }
  return out;
}

// Only the 64 is scaled; the notch's 24 is added as it is. A scale of 1.5 gives 96, or 120 on a
// notched screen.
double navBarHeight(double scaleH) { return scaleH * 64 + (ui::isNotchedScreen() ? 24 : 0); }

std::shared_ptr<ui::ImageView> animatedPicture(const char* name) {
  auto view = std::make_shared<ui::ImageView>(ui::Rect(0, 0, 48, 48));
  view->setContentMode(ui::ContentMode::ScaleAspectFill);
  view->setClipsToBounds(true);
  // A picture missing from the bundle leaves the view without an image; callers still get a usable
  // view, never null.
  if (auto path = AppContext::current().bundle().pathForResource(name, "gif"))
    view->setImage(ui::Image::fromFile(*path));
  return view;
}

std::shared_ptr<ui::ProgressHUD> loadingHud(const ui::Rect& bounds) {
  auto hud = std::make_shared<ui::ProgressHUD>(bounds);
  hud->setBoxCornerRadius(6);
  hud->setDetailsColor(ui::Color::black());
  hud->setAnimationType(ui::ProgressHUD::AnimationType::Fade);
  hud->setBoxColor(ui::Color::clear());
  hud->setMode(ui::ProgressHUD::Mode::CustomView);
  hud->setCustomView(animatedPicture("hud"));
  hud->setExtraWidth(16);
  hud->setMargin(15);
  hud->setRemoveFromSuperViewOnHide(true);
  return hud;
}

ui::ImagePtr barButtonImage(const std::string& name) {
  if (name.empty()) return nullptr;
  return ui::Image::named(AppContext::current().bundle(), name, ui::Screen::main().scale());
}

PageFunctions::PageFunctions(ui::ViewController& page, std::string className, std::string browserKey,
                             std::function<void()> reload)
    : page_(page),
      className_(std::move(className)),
      browserKey_(std::move(browserKey)),
      reload_(std::move(reload)) {}

// The host's callbacks are optional, so each use in this class tests the callback before calling
// it.
NativePageHost& PageFunctions::host() const { return AppContext::current().shared<NativePageHost>(); }

// False also when the page has no navigation controller, which is why callers test the controller
// again before popping.
bool PageFunctions::isTabItemVC() const {
  auto* nav = page_.navigationController();
  return nav && nav->viewControllers().size() == 1;
}

void PageFunctions::leftBtnAction(const std::string& code) {
  // Codes count only on a tab's root page. A pushed page goes back and returns here, whatever the
  // code.
  if (!isTabItemVC()) {
    if (auto* nav = page_.navigationController()) nav->popViewControllerAnimated(true);
    return;
  }
  if (code == "2") {
    gotoAbout();
  } else if (code == "4") {
    openURLWithBrowser();
  } else if (code == "9") {
    openLeftMenu();
  } else if (code == "7") {
    if (reload_) reload_();
  } else if (code == "1") {
    scanQRCode();
  }
}

void PageFunctions::rightBtnAction(const std::string& code) {
  // Unlike the left button, only "6" goes back here; the other codes run on pushed pages too.
  if (code == "6") {
    if (!isTabItemVC())
      if (auto* nav = page_.navigationController()) nav->popViewControllerAnimated(true);
    return;
  }
  if (code == "2") {
    gotoAbout();
  } else if (code == "4") {
    openURLWithBrowser();
  } else if (code == "9") {
    openLeftMenu();
  } else if (code == "7") {
    if (reload_) reload_();
  } else if (code == "1") {
    scanQRCode();
  }
}

// Cache cleaning ("3") and quitting ("8") are reachable by code only from here. A code not listed,
// "6" included, does nothing.
void PageFunctions::tabFunction(const std::string& code) {
  if (code == "1") {
    scanQRCode();
  } else if (code == "2") {
    gotoAbout();
  } else if (code == "3") {
    cleanCache();
  } else if (code == "4") {
    openURLWithBrowser();
  } else if (code == "7") {
    if (reload_) reload_();
  } else if (code == "8") {
    askToQuit();
  } else if (code == "9") {
    openLeftMenu();
  }
}

void PageFunctions::jumpWithLink(const std::string& link) {
  // The address check sits here and not in pushVCWithLink, so code that calls the latter directly
  // has to check the address first, as the scan handler does.
  if (!usableLink(link, className_)) return;
  const std::int64_t num =
      host().numOfPrimitiveWithLink ? host().numOfPrimitiveWithLink(link, page_) : kNoTab;
  if (num == kNoTab)
    pushVCWithLink(link);
  else
    jumpTabNum(num);
}

void PageFunctions::jumpTabNum(std::int64_t index) {
  // The tab changes first, then this page's own stack is emptied down to its root, so returning to
  // this tab later shows the root page.
  if (TabBarHost* tabs = TabBarHost::of(page_)) tabs->selectedIndex(index);
  if (!isTabItemVC())
    if (auto* nav = page_.navigationController()) nav->popToRootViewControllerAnimated(true);
}

void PageFunctions::pushVCWithLink(const std::string& link) {
  auto* nav = page_.navigationController();
  if (!nav) {
    fnd::log(className_ + ": no navigation controller to push " + linkForLog(link) + " on");
    return;
  }
  // An empty answer equals none of the class names below, so a link without a native class falls
  // through to the web page.
  auto cls = host().classOfPrimitiveWithLink ? host().classOfPrimitiveWithLink(link) : std::nullopt;
  std::shared_ptr<NativePageViewController> page;
  std::string pattern;
  if (cls == "MainViewController") {
    page = std::make_shared<MainViewController>();
    pattern = "nativeMainMatchUrl";
  } else if (cls == "ListViewController") {
    page = std::make_shared<ListViewController>();
    pattern = "nativeListMatchUrl";
  } else if (cls == "PersonViewController") {
    page = std::make_shared<PersonViewController>();
    pattern = "nativeMemberMatchUrl";
  }
  if (page) {
    // The page's parameter is what the host's callback draws from the link with the configured
    // pattern for that class; it is set before the push.
    if (host().jiequRegExpressResult) page->setParam(host().jiequRegExpressResult(link, configText(pattern)));
    nav->pushViewController(page, true);
    return;
  }
  if (!host().webPage) {
    fnd::log(className_ + ": no web page controller for " + linkForLog(link));
    return;
  }
  // Stays empty unless the background type is "0"; the web page is then made without a bar colour.
  std::optional<ui::Color> navBg;
  if (configText("navBackgroundType") == "0")
    navBg = colorFromHexText(configText("NavBarBgColor"), configFloat("NavBarAlpha"));
  if (auto web = host().webPage(link, colorFromHexText(configText("NavBarTitleColor")), navBg))
    nav->pushViewController(web, true);
}

void PageFunctions::QRCodeScanFinishiResult(const std::string& result) {
  // Only what parses as http(s) counts as an address.
  if (result.rfind("http", 0) == 0) {
    auto url = fnd::Url::parse(result);
    if (url && (url->scheme() == "http" || url->scheme() == "https")) return pushVCWithLink(result);
  }
  std::string button(fnd::trimWhitespaceAndNewlines(configText("qrcode_sure_ios")));
  showAlert("", result, button.empty() ? "确定" : button);
}

void PageFunctions::openLeftMenu() {
  if (!configOn("is_left_menu")) return showAlert("提示", "没有开启展示左栏功能", "确定");
  if (host().showLeftViewController) host().showLeftViewController();
}

void PageFunctions::gotoAbout() {
  if (auto* nav = page_.navigationController())
    nav->pushViewController(std::make_shared<AboutViewController>(), true);
}

void PageFunctions::openURLWithBrowser() {
  if (!configOn("JSControlOpenUrl")) return showAlert("提示", "没有开启浏览器打开地址功能", "确定");
  std::string kind = configText("BrowserType");
  if (kind.empty()) kind = "0";
  // Besides limiting the kinds, this keeps std::stol below from throwing on text that is no
  // number. An empty setting has already become "0".
  if (kind != "0" && kind != "1" && kind != "2" && kind != "3") return;
  if (host().openURLWithBrowser) host().openURLWithBrowser(configText(browserKey_), std::stol(kind));
}

void PageFunctions::scanQRCode() {
  if (!configOn("is_qcode")) return showAlert("提示", "没有开启扫码功能", "确定");
  // The page owns this object, so the callback must find the page alive before it touches `this`.
  // A scan that ends after the page is gone is dropped.
  std::weak_ptr<ui::ViewController> weak = page_.weak_from_this();
  auto scanner = host().scanner ? host().scanner([weak, this](const std::string& text) {
    if (weak.lock()) QRCodeScanFinishiResult(text);
  })
                                : nullptr;
  if (!scanner) {
    fnd::log(className_ + ": this app has no scanner");
    return;
  }
  scanner->setModalPresentationStyle(ui::ModalPresentationStyle::FullScreen);
  presenter().presentViewController(scanner, true);
}

void PageFunctions::cleanCache() {
  if (!configOn("is_clear_cache")) return showAlert("提示", "没有开启清除缓存功能", "确定");
  // Covers the whole window when the page is in one, otherwise just the page's view.
  ui::View* window = page_.view()->window();
  ui::View& on = window ? *window : *page_.view();
  cleanHud_ = std::make_shared<ui::ProgressHUD>(on.bounds());
  cleanHud_->setMode(ui::ProgressHUD::Mode::CustomView);
  cleanHud_->setText("正在清缓存");
  cleanHud_->setLabelColor(ui::Color::black());
  cleanHud_->setBoxColor(ui::Color::white());
  cleanHud_->setExtraWidth(8);
  cleanHud_->setCustomView(animatedPicture("clean"));
  cleanHud_->setRemoveFromSuperViewOnHide(true);
  on.addSubview(cleanHud_);
  cleanHud_->showAnimated(true);
  // The worker gets its own copies of the display and the callback, so it needs neither this
  // object nor the page, and a second cleaning that replaces cleanHud_ leaves the first display to
  // finish by itself.
  auto hud = cleanHud_;
  auto clean = host().cleanCache;
  auto& loop = AppContext::current().runLoop();
  // The files go on a worker; the display's texts change on the main thread.
  AppContext::current().globalQueue().async([hud, clean, &loop] {
    if (clean) clean();
    loop.post([hud] {
      hud->setText("缓存已清除");
      // Hiding also takes the display out of its parent view, because removal on hide was set
      // above.
      hud->hideAnimated(true);
    });
  });
}

void PageFunctions::askToQuit() {
  auto alert = ui::AlertController::make("提醒", "是否关闭应用", ui::AlertController::Style::Alert);
  alert->addAction({"取消", ui::AlertAction::Style::Cancel, {}});
  // Only this action ends the app; the cancel action carries an empty handler.
  alert->addAction({"确定", ui::AlertAction::Style::Default,
                    [](const ui::AlertAction&) { ui::Application::shared().exit(0); }});
  alert->setModalPresentationStyle(ui::ModalPresentationStyle::FullScreen);
  presenter().presentViewController(alert, true);
}

void PageFunctions::showAlert(const std::string& title, const std::string& message,
                              const std::string& button) {
  auto alert = ui::AlertController::make(title, message, ui::AlertController::Style::Alert);
  alert->addAction({button, ui::AlertAction::Style::Default, {}});
  presenter().presentViewController(alert, true);
}

// Alerts show over whichever controller is on screen.
ui::ViewController& PageFunctions::presenter() {
  // Follows the chain of presented controllers from the page's root ancestor to the one that
  // presents nothing. If the root shows a scanner, the scanner is returned.
  ui::ViewController* top = page_.rootAncestor();
  while (top->presentedViewController()) top = top->presentedViewController().get();
  return *top;
}

}  // namespace qvb
