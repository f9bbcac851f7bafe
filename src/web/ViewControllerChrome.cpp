// The page's side of the chrome operations that the bridge, the page
// presets and load starts send through HVKJSDelegate: hiding and showing
// the bars, rebinding the buttons, recolouring, the title, tab buttons, and
// the tab bar's colour changes.

#include <algorithm>
#include <string>

#include "core/AppContext.h"
#include "core/ColorCategories.h"
#include "core/Config.h"
#include "foundation/AddressRules.h"
#include "foundation/Log.h"
#include "foundation/Url.h"
#include "foundation/ValueBounds.h"
#include "pages/TabBarHost.h"
#include "shell/GXViewController.h"
#include "shell/SliderViewController.h"
#include "ui/Animation.h"
#include "ui/Application.h"
#include "ui/Image.h"
#include "ui/ImageLoader.h"
#include "ui/NavigationController.h"
#include "ui/Screen.h"
#include "ui/TabBarController.h"
#include "web/NavTitle.h"
#include "web/ViewController.h"

namespace qvb {

namespace {

bool isNoFunction(const std::string& code) { return code.empty() || code == "-1"; }

// A bar already where it goes, or one of no height, moves at once.
double slideDuration(double travelled, double full) {
  if (!(full > 0)) return 0;
  return std::max(0.0, travelled / full * 0.5);
}

bool barHasImageBackground() { return fnd::textOrEmpty(config("navBackgroundType")) == "1"; }

bool landscape() { return ui::isLandscape(ui::Application::shared().statusBarOrientation()); }

}  // namespace

bool ViewController::implements(HVKJSDelegate::Member member) const {
  using M = HVKJSDelegate::Member;
  switch (member) {
    case M::JsChangeTabbarAlpha:
    case M::JsHiddenStatusBar:
      // Never sent; the status bar reaches the page as a notification.
      return false;
    default:
      return true;
  }
}

// ---- Tab bar ----

GXViewController* ViewController::tabBar() const {
  return dynamic_cast<GXViewController*>(tabBarController());
}

ui::View* ViewController::tabBarView() const {
  GXViewController* tabs = tabBar();
  return tabs ? tabs->tabBarView.get() : nullptr;
}

double ViewController::tabBarAlphaMemory() const {
  GXViewController* tabs = tabBar();
  return tabs ? tabs->tabAlpha : 0;
}

void ViewController::tabBarHidden(bool hidden) {
  if (TabBarHost* host = TabBarHost::of(*this)) host->tabBarHidden(hidden);
}

void ViewController::jsHiddenTabbar(bool hidden) {
  if (!tabBarController()) return;
  // Only an opaque bar gives its room back to the page.
  if (configFloat("TabbarAlpha") == 1) {
    if (hidden)
      webViewBottom.setConstant(tabBarHiddenHeight);
    else
      webViewBottom.setConstant(alphaHiddenTabbar ? tabBarHiddenHeight : tabBarNotHiddenHeight);
    view()->setNeedsLayout();
  }
  tabBarHidden(hidden);
}

void ViewController::jsHiddenTabbarNonParametric() {
  const ui::View* bar = tabBarView();
  if (!bar) return;
  jsHiddenTabbar(!bar->isHidden());
}

namespace {

// The web page a tab shows at its root, or null for a native tab.
ViewController* rootPageOfTab(const ui::ViewControllerPtr& tab) {
  if (auto* nav = dynamic_cast<ui::NavigationController*>(tab.get()))
    return nav->viewControllers().empty()
               ? nullptr
               : dynamic_cast<ViewController*>(nav->viewControllers().front().get());
  return dynamic_cast<ViewController*>(tab.get());
}

// A page's colour text: "#" reads as "0x", then the configuration's rule.
ui::Color tabTitleColor(std::string text) {
  for (std::size_t at = text.find('#'); at != std::string::npos; at = text.find('#', at + 2))
    text.replace(at, 1, "0x");
  return colorFromConfigTextOrClear(text);
}

bool isWebAddress(const std::string& url) {
  auto parsed = fnd::Url::parse(url);
  return parsed && (parsed->scheme() == "http" || parsed->scheme() == "https");
}

}  // namespace

void ViewController::jsChangeTabbarBtnTitle(const std::string& title, const std::string& font,
                                            const std::string& defaultColor, const std::string& selectedColor,
                                            std::int64_t num, const std::string& imageDefault,
                                            const std::string& imageSelect, const std::string& url,
                                            const std::string& function, const std::string& refreshMode,
                                            const std::string& navTitle, std::int64_t selectId,
                                            const std::string& style) {
  GXViewController* tabs = tabBar();
  // Only a tab button is rewritten: the separator line and a bar without
  // entries have none at that index.
  std::shared_ptr<GXCustomButton> button = tabs ? tabs->tabButton(num) : nullptr;
  if (!button) return;
  const bool textless = style == "2", imageless = style == "3";
  if (textless) button->titleLabel().setText("");
  if (!textless && !title.empty()) button->setTitle(title);
  if (textless) button->setTitle(std::string());
  if (!font.empty()) button->titleLabel().setFont(ui::Font::systemFont(fnd::sizeText(font)));
  if (!defaultColor.empty()) button->setTitleColor(tabTitleColor(defaultColor));
  if (!selectedColor.empty()) button->setTitleColor(tabTitleColor(selectedColor), ui::ControlState::Selected);
  if ((!imageDefault.empty() && !imageSelect.empty()) || imageless) {
    setTabImage(button, imageless ? "" : imageDefault, ui::ControlState::Normal);
    setTabImage(button, imageless ? "" : imageSelect, ui::ControlState::Selected);
  }
  ViewController* page = rootPageOfTab(tabs->viewControllers()[static_cast<std::size_t>(num)]);
  if (!url.empty()) {
    // The tab may show another origin: only a web address becomes its start.
    if (!isWebAddress(url)) {
      fnd::log("web page: tab " + std::to_string(num) + " keeps its start address; " +
               fnd::addressForLog(url) + " is no web address");
    } else {
      if (page) page->setBeginUrl(url);
      button->setFunction("indexUrl");
    }
  }
  if (!function.empty()) button->setFunction(function);
  if (selectId != 0) tabs->selectedIndex(selectId);
  if (!refreshMode.empty()) tabs->jsChangeTabbarWithIndex(num, refreshMode);
  if (!navTitle.empty() && page) page->jsTitle = navTitle;
  tabs->view()->setNeedsLayout();
}

void ViewController::setTabImage(const std::shared_ptr<ui::Button>& button, const std::string& image,
                                 ui::ControlState state) {
  ui::ImageLoader& loader = ui::ImageLoader::shared();
  if (image.rfind("http", 0) == 0) {
    // The loader takes http(s) only; any other "http..." text yields none.
    loader.setImage(button, image, state);
    return;
  }
  // A bundle image now: a download still on its way must not replace it.
  loader.cancel({button.get(), 1 + static_cast<int>(state)});
  button->setImage(ui::Image::named(AppContext::current().bundle(), image, ui::Screen::main().scale()),
                   state);
}

void ViewController::jscontrolTabbarForeverHidden() {
  if (tabBarController()) jsHiddenTabbar(true);
}

void ViewController::changeTabbarBgColor(const fnd::Notification& note) {
  // A page with no tab bar has no tab bar room to change.
  if (!tabBarController()) return;
  double stored = tabBarAlphaMemory();
  tabbarAlpha =
      static_cast<float>(stored != 0 ? stored : fnd::floatValue(fnd::member(note.userInfo, "alpha")));
  webViewBottom.setConstant(tabbarAlpha == 1 ? tabBarNotHiddenHeight : tabBarHiddenHeight);
  alphaHiddenTabbar = tabbarAlpha != 1;
  view()->setNeedsLayout();
}

// ---- Navigation bar ----

void ViewController::jsHiddenNavBar(bool hidden) {
  navBarHideen = hidden;
  if (hidden || navBarAlpha < 1) navBarLineView_->setHidden(true);
  double full, buttonTop;
  if (landscape()) {
    full = 44;
    buttonTop = 0;
  } else if (!ui::Application::shared().isStatusBarHidden()) {
    full = navBarHeight;
    buttonTop = statusBarHeight;
  } else {
    full = navBarHeight - statusBarHeight;
    buttonTop = 0;
  }
  leftBtnTop.setConstant(buttonTop);
  std::weak_ptr<ViewController> weak = self();
  if (hidden) {
    double to = navBarAlpha < 1 ? 0 : full - 44;
    ui::Animation::animate(slideDuration(navHight.constant() - navBarHeight + 44, 44), [weak, to] {
      auto page = weak.lock();
      if (!page) return;
      page->navHight.setConstant(to);
      page->webViewTop.setConstant(0);
      page->view()->layoutIfNeeded();
    });
    return;
  }
  navBarLineView_->setHidden(false);
  double top = navBarAlpha < 1 ? -full : 0;
  ui::Animation::animate(slideDuration(navBarHeight - navHight.constant(), 44), [weak, full, top] {
    auto page = weak.lock();
    if (!page) return;
    page->navHight.setConstant(full);
    page->webViewTop.setConstant(top);
    page->view()->layoutIfNeeded();
  });
}

void ViewController::jsHiddenNavBarNonParametric() {
  jsHiddenNavBar(navHight.constant() > navBarHeight - 44);
}

void ViewController::jscontrolNavbarForeverHidden() { jsHiddenNavBar(true); }

void ViewController::jsShowLeftView(bool show) {
  SliderViewController& slider = SliderViewController::sharedSliderController();
  if (show)
    slider.showLeftViewController();
  else
    slider.closeSideBar();
}

void ViewController::jsChangeNabbarColor(const ui::Color& color, bool forever) {
  if (barHasImageBackground()) navView_->layer().contents = nullptr;
  changeNavColor = !forever;
  if (forever) navForeverColor = color;
  navView_->setBackgroundColor(color);
}

void ViewController::jsChangeNavbarAlpha(const ui::Color& color, double alpha) {
  if (barHasImageBackground()) navView_->layer().contents = nullptr;
  navView_->setBackgroundColor(color);
  navBarLineView_->setHidden(alpha < 1);
  std::weak_ptr<ViewController> weak = self();
  double duration, top;
  if (alpha == 1) {
    duration = slideDuration(navHight.constant() - navBarHeight + 44, 44);
    top = 0;
  } else {
    duration = slideDuration(navBarHeight - navHight.constant(), 44);
    top = ui::isNotchedScreen() ? 0 : -ui::Application::shared().statusBarFrame().height();
  }
  ui::Animation::animate(duration, [weak, top] {
    auto page = weak.lock();
    if (!page) return;
    page->webViewTop.setConstant(top);
    page->view()->layoutIfNeeded();
  });
}

// Titles reach the label as text, whatever they hold.
void ViewController::jsChangeNavbarString(const std::string& text, const std::optional<ui::Color>& color) {
  setNavTitle(*titleLabel_, text);
  if (!color) return;
  if (barHasImageBackground()) navView_->layer().contents = nullptr;
  titleColor_ = *color;
  titleLabel_->setTextColor(*color);
}

void ViewController::jsChangeBeforeLineNavcolor(const std::string& color, double alpha) {
  if (alpha < 1) {
    navBarLineView_->setHidden(true);
    return;
  }
  navBarLineView_->setHidden(false);
  if (auto line = colorWithHexString(color, 1)) navBarLineView_->setBackgroundColor(*line);
}

void ViewController::jsSlideHideTab(bool hide) { scorllHiddenTabbar = hide; }
void ViewController::jsSlideHideNav(bool hide) { scorllHiddenNavbar = hide; }

// ---- Navigation buttons ----

void ViewController::jsCtrlNavLeftBtnFun(const std::string& fun, const std::string& btnImageUrl,
                                         bool forever) {
  setLeftBtnStrFunction(fun);
  changeLaftBtn = !forever;
  rebindButton(leftButton_, fun, btnImageUrl);
}

void ViewController::jsCtrlNavRightBtnFun(const std::string& fun, const std::string& btnImageUrl,
                                          bool forever) {
  setRightBtnStrFunction(fun);
  changeRightBtn = !forever;
  rebindButton(rightBtn_, fun, btnImageUrl);
}

// The image from the page's address; when that yields none, or there is
// none, the bundle's "<code>navBtn.png" (the look-up stays in the bundle).
void ViewController::rebindButton(const std::shared_ptr<ui::Button>& button, const std::string& code,
                                  const std::string& imageUrl) {
  ui::ImageLoader& loader = ui::ImageLoader::shared();
  // The newest rebinding wins over a download still on its way.
  loader.cancel({button.get(), 1 + static_cast<int>(ui::ControlState::Normal)});
  if (isNoFunction(code)) {
    button->setHidden(true);
    return;
  }
  button->setHidden(false);
  ui::ImagePtr fallback =
      ui::Image::named(AppContext::current().bundle(), code + "navBtn.png", ui::Screen::main().scale());
  if (imageUrl.empty()) {
    button->setImage(fallback);
    return;
  }
  std::weak_ptr<ui::Button> weak = button;
  loader.setImage(button, imageUrl, ui::ControlState::Normal, nullptr,
                  [weak, fallback](const ui::ImagePtr& image) {
                    auto strong = weak.lock();
                    if (strong && !image) strong->setImage(fallback);
                  });
}

}  // namespace qvb
