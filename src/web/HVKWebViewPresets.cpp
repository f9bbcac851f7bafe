// Page presets: the chrome of single pages of the site, from the bundle's
// "PreloadSetting" list. A load's start applies the first matching preset,
// an address change the last; a page without one gets the default chrome.

#include <cstdio>

#include "core/AppContext.h"
#include "core/ColorCategories.h"
#include "core/Config.h"
#include "foundation/Regex.h"
#include "shell/DictionaryCategories.h"
#include "shell/GXViewController.h"
#include "shell/SliderViewController.h"
#include "ui/Application.h"
#include "ui/Image.h"
#include "ui/Screen.h"
#include "ui/ViewController.h"
#include "web/HVKWebView.h"

namespace qvb {

namespace {

std::string text(const fnd::Value& preset, std::string_view key) { return stringForKey_qvb(preset, key); }

// A preset without the key reads as false, so a page that leaves out "Refresh" turns refreshing
// off.
bool flag(const fnd::Value& preset, std::string_view key) {
  auto it = preset.find(std::string(key));
  return it != preset.end() && fnd::boolValue(&*it);
}

// "Url" with "?" literal and spaces dropped, matching the whole address. A
// pattern that does not compile matches nothing.
bool presetMatches(const fnd::Value& preset, const std::string& url) {
  // Only the question mark is escaped; every other regex character keeps its meaning. A "Url" of
  // "/list? id=.*" becomes "/list\?id=.*", which matches "/list?id=7" when that is the whole
  // address.
  std::string pattern;
  for (char c : text(preset, "Url")) {
    if (c == ' ') continue;
    if (c == '?') pattern += '\\';
    pattern += c;
  }
  // The bare pattern has to compile by itself, because the group added below could balance a
  // broken one: "a)(b" fails here, yet "\A(?:a)(b)\z" would compile. An empty pattern, from a
  // preset without "Url", matches nothing.
  if (pattern.empty() || !fnd::Regex::compile(pattern)) return false;
  // The group keeps an alternation inside both anchors. Without it "a|b" would accept any address
  // that starts with a or ends with b.
  auto whole = fnd::Regex::compile("\\A(?:" + pattern + ")\\z");
  return whole && whole->search(url);
}

// The result points into the shared preloadArray, so it must be used before that list is replaced
// or changed. A missing list, or one that is not an array, gives null, the same as no match.
const fnd::Value* findPreset(const std::string& url, bool last) {
  const auto& presets = SliderViewController::sharedSliderController().preloadArray;
  if (!presets || !presets->is_array()) return nullptr;
  const fnd::Value* found = nullptr;
  for (const auto& preset : *presets) {
    if (!preset.is_object() || !presetMatches(preset, url)) continue;
    found = &preset;
    if (!last) break;
  }
  return found;
}

// A colour text of a preset, when it is there and reads as a colour.
std::optional<ui::Color> presetColor(const fnd::Value& preset, std::string_view key, double alpha) {
  // A missing key, a value that is not text and text that is no colour all give nullopt, so
  // callers keep the present colour in each case.
  auto it = preset.find(std::string(key));
  if (it == preset.end() || !it->is_string()) return std::nullopt;
  return colorWithHexString(it->get<std::string>(), alpha);
}

long integerText(const std::string& text) {
  fnd::Value value(text);
  return static_cast<long>(fnd::integerValue(&value));
}

}  // namespace

// Without a match only the remembered preset is dropped; the chrome stays as the previous page
// left it until resetLastPage runs. The result tells whether a preset was applied.
bool HVKWebView::handleDataFromUrl(const std::string& url) {
  const fnd::Value* preset = findPreset(url, false);
  if (!preset) {
    preloadDic_ = nullptr;
    return false;
  }
  applyPresetAtStart(*preset);
  return true;
}

// Looks the address up afresh from the web view. A matching preset ends the work here, so the
// defaults below are restored only for a page that has none.
void HVKWebView::resetLastPage(web::WebView& webView) {
  if (const fnd::Value* preset = findPreset(webView.url(), true)) {
    applyPresetAgain(*preset);
    return;
  }
  preloadDic_ = nullptr;
  auto& slider = SliderViewController::sharedSliderController();
  // A lasting orientation wins. Otherwise the screen is turned back with 0 only when the status
  // bar reports a known orientation other than portrait, so an upright page causes no rotation
  // call.
  if (slider.foreverOrientation) {
    slider.setScreenOrientation(integerText(*slider.foreverOrientation));
  } else {
    auto o = context().ui().application().statusBarOrientation();
    if (o != ui::InterfaceOrientation::Portrait && o != ui::InterfaceOrientation::Unknown)
      slider.setScreenOrientation(0);
  }
  restoreDefaultChrome(true);
  // Runs after the default chrome is back, so the bridge's own bar colour and alpha are the last
  // word. Text that reads as no colour falls back to a default ui::Color.
  if (bridge_.changeNavBarColor) {
    if (auto js = jsDelegate(); js && js->implements(HVKJSDelegate::Member::JsChangeNavbarAlpha))
      js->jsChangeNavbarAlpha(
          colorWithHexString(bridge_.navbarColorString, bridge_.navAlpha).value_or(ui::Color()),
          bridge_.navAlpha);
  }
}

// The tab bar's colour travels as a notification, so it needs no delegate. The alpha is the tab
// controller's own, or 0 when the page does not sit in a GXViewController, and is sent as text:
// 0.5 goes out as "0.500000".
void HVKWebView::postTabbarColor(const fnd::Value& preset) {
  double tabAlpha = 0;
  if (auto* controller = viewController())
    if (auto* tabs = dynamic_cast<GXViewController*>(controller->tabBarController()))
      tabAlpha = tabs->tabAlpha;
  char alpha[32];
  std::snprintf(alpha, sizeof alpha, "%f", tabAlpha);
  context().notificationCenter().post(
      "tabbarcolor", nullptr,
      fnd::Value{{"color", text(preset, "TabbarColor")}, {"alpha", alpha}, {"forever", "0"}});
  bridge_.tabbarColorString = text(preset, "TabbarColor");
}

void HVKWebView::applyPresetAtStart(const fnd::Value& preset) {
  preloadDic_ = preset;
  bridge_.canRefresh = flag(preset, "Refresh");
  // Marks canRefresh as set by a preset, which lets restoreDefaultChrome put refState back later.
  bridge_.changeRefresh = true;
  auto js = jsDelegate();
  // False without a delegate too, so js may be dereferenced only after this has said yes.
  auto has = [&js](HVKJSDelegate::Member m) { return js && js->implements(m); };
  std::string tabShow = text(preset, "TabBarShow");
  std::string navShow = text(preset, "NavBarShow");

  // Only "1" and "0" act; a missing or different "TabBarShow" leaves the tab bar as it is.
  if (configOn("is_bottom_menu")) {
    if (tabShow == "1") {
      if (has(HVKJSDelegate::Member::JsHiddenTabbar)) js->jsHiddenTabbar(false);
      postTabbarColor(preset);
    } else if (tabShow == "0" && has(HVKJSDelegate::Member::JsHiddenTabbar)) {
      js->jsHiddenTabbar(true);
    }
  }
  if (!configOn("is_nav_menu")) {
    if (navShow == "1") {
      if (has(HVKJSDelegate::Member::JsHiddenNavBar)) js->jsHiddenNavBar(false);
      if (presetColor(preset, "before_Navbar_LineColor", bridge_.navAlpha)) {
        beforeNavlineColor_ = text(preset, "before_Navbar_LineColor");
        if (has(HVKJSDelegate::Member::JsChangeBeforeLineNavcolor))
          js->jsChangeBeforeLineNavcolor(beforeNavlineColor_, bridge_.navAlpha);
      }
      if (auto color = presetColor(preset, "NavbarColor", bridge_.navAlpha)) {
        bridge_.navbarColorString = text(preset, "NavbarColor");
        if (has(HVKJSDelegate::Member::JsChangeNabbarColor)) js->jsChangeNabbarColor(*color, false);
      }
    } else if (navShow == "0" && has(HVKJSDelegate::Member::JsHiddenNavBar)) {
      js->jsHiddenNavBar(true);
    }
  }
  // With the bar hidden, the status bar colour goes out through the navigation bar's colour call.
  // navbarColorString is not updated, so a later alpha change still uses the bar's own colour.
  if (navShow == "0") {
    if (auto color = presetColor(preset, "statusBarColor", bridge_.navAlpha);
        color && has(HVKJSDelegate::Member::JsChangeNabbarColor))
      js->jsChangeNabbarColor(*color, false);
  }
}

// Unlike the start of a load, this sends the colours before showing either bar, and also handles
// orientation and the bridge's bar alpha.
void HVKWebView::applyPresetAgain(const fnd::Value& preset) {
  preloadDic_ = preset;
  bridge_.canRefresh = flag(preset, "Refresh");
  bridge_.changeRefresh = true;
  auto js = jsDelegate();
  auto has = [&js](HVKJSDelegate::Member m) { return js && js->implements(m); };
  std::string tabShow = text(preset, "TabBarShow");
  std::string navShow = text(preset, "NavBarShow");

  if (configOn("is_nav_menu")) {
    if (navShow == "1") {
      auto barColor = presetColor(preset, "NavbarColor", bridge_.navAlpha);
      // The colour is parsed only as a check; the delegate receives the text itself.
      if (presetColor(preset, "before_Navbar_LineColor", bridge_.navAlpha)) {
        beforeNavlineColor_ = text(preset, "before_Navbar_LineColor");
        if (has(HVKJSDelegate::Member::JsChangeBeforeLineNavcolor))
          js->jsChangeBeforeLineNavcolor(beforeNavlineColor_, bridge_.navAlpha);
      }
      if (barColor) {
        bridge_.navbarColorString = text(preset, "NavbarColor");
        if (has(HVKJSDelegate::Member::JsChangeNabbarColor)) js->jsChangeNabbarColor(*barColor, false);
      }
      if (has(HVKJSDelegate::Member::JsHiddenNavBar)) js->jsHiddenNavBar(false);
    } else if (navShow == "0" && has(HVKJSDelegate::Member::JsHiddenNavBar)) {
      js->jsHiddenNavBar(true);
    }
  }
  if (configOn("is_bottom_menu")) {
    if (tabShow == "1") {
      postTabbarColor(preset);
      if (has(HVKJSDelegate::Member::JsHiddenTabbar)) js->jsHiddenTabbar(false);
    } else if (tabShow == "0" && has(HVKJSDelegate::Member::JsHiddenTabbar)) {
      js->jsHiddenTabbar(true);
    }
  }
  // Both keys are needed: "isControlOrientation" must be "1" and the orientation not empty,
  // otherwise the screen keeps its present orientation.
  std::string orientation = text(preset, "ControlOrientation");
  if (text(preset, "isControlOrientation") == "1" && !orientation.empty())
    SliderViewController::sharedSliderController().setScreenOrientation(integerText(orientation));
  // Has to follow the navigation bar step, which may just have stored a new navbarColorString.
  if (bridge_.changeNavBarColor && has(HVKJSDelegate::Member::JsChangeNavbarAlpha))
    js->jsChangeNavbarAlpha(
        colorWithHexString(bridge_.navbarColorString, bridge_.navAlpha).value_or(ui::Color()),
        bridge_.navAlpha);
}

void HVKWebView::restoreDefaultChrome(bool fromResetLastPage) {
  // refState is copied back only if a preset or another caller had changed canRefresh; the flag
  // itself stays set.
  if (bridge_.changeRefresh) bridge_.canRefresh = bridge_.refState;
  auto& slider = SliderViewController::sharedSliderController();
  auto js = jsDelegate();
  if (js && js->implements(HVKJSDelegate::Member::JsHiddenNavBar) && configOn("is_nav_menu"))
    js->jsHiddenNavBar(!slider.showNavBar);
  if (js && js->implements(HVKJSDelegate::Member::JsHiddenTabbar) && configOn("is_bottom_menu"))
    js->jsHiddenTabbar(!slider.showTabBar);

  auto* controller = viewController();
  auto* tabs = controller ? dynamic_cast<GXViewController*>(controller->tabBarController()) : nullptr;
  if (!tabs) return;
  std::string type = configText("tabBackgroundType");
  auto& bar = *tabs->tabBarView;
  // An image background without a lasting colour: the configured image at
  // the bar's lasting alpha.
  auto configuredImage = [&bar, tabs] {
    auto image = ui::Image::named(AppContext::current().bundle(), configText("tabBackgroundImage"),
                                  ui::Screen::main().scale());
    bar.setImage(GXViewController::imageChangeAlpha(tabs->tabAlpha, image));
  };
  // Alpha is undone before colour, so with both flags set the colour step below has the final say
  // on the background. Each flag is cleared only for type "1" or "0"; with any other type it stays
  // set.
  if (tabs->changeTabbarAlpha) {
    if (type == "1") {
      if (!tabs->tabForeverColor)
        configuredImage();
      else if (fromResetLastPage)
        bar.setAlpha(tabs->tabAlpha);
      else
        bar.setBackgroundColor(*tabs->tabForeverColor);
      tabs->changeTabbarAlpha = false;
    } else if (type == "0") {
      // Keeps whatever colour the bar has now and changes only its alpha.
      bar.setBackgroundColor(bar.backgroundColor().withAlpha(tabs->tabAlpha));
      tabs->changeTabbarAlpha = false;
    }
  }
  if (tabs->changeTabbarColor) {
    if (type == "1") {
      if (tabs->tabForeverColor) {
        bar.setBackgroundColor(*tabs->tabForeverColor);
      } else {
        // Clears the page's colour first, since it would show through an image drawn with an alpha
        // below 1.
        bar.setBackgroundColor(ui::Color::clear());
        configuredImage();
      }
      tabs->changeTabbarColor = false;
    } else if (type == "0") {
      if (tabs->tabForeverColor) bar.setBackgroundColor(*tabs->tabForeverColor);
      tabs->changeTabbarColor = false;
    }
  }
}

}  // namespace qvb
