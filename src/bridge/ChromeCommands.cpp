/*
 * Turns page commands into changes of the native frame. Each handler reads its values from the
 * message body and then takes one of three ways: a call on the host's HVKJSDelegate, a write to
 * the shared root container or the application, or a notification. Settings that outlast one
 * command are kept in BridgeState or on the root container, and some handlers feed others: the
 * colour text kept by navbarColor is reused by navbarAlpha, whose lasting alpha in turn goes into
 * the next navbarColor.
 */
#include "bridge/ChromeCommands.h"

#include <cstdio>
#include <optional>
#include <string>

#include "bridge/BridgeHost.h"
#include "bridge/HVKJSDelegate.h"
#include "core/AppContext.h"
#include "core/ColorCategories.h"
#include "core/Config.h"
#include "foundation/Log.h"
#include "shell/GXViewController.h"
#include "shell/SliderViewController.h"
#include "ui/Application.h"
#include "ui/ViewController.h"

namespace qvb {

namespace {

using M = HVKJSDelegate::Member;

// The host's receiver when it implements `member`, else null: a command
// whose operation the host lacks does nothing.
std::shared_ptr<HVKJSDelegate> receiver(const CommandCall& call, M member) {
  // The delegate is asked for anew on each command and returned as a shared pointer, so it stays
  // alive through the call even if the host lets go of it meanwhile.
  auto host = call.lockHost();
  if (!host) return nullptr;
  auto delegate = host->jsDelegate();
  if (!delegate || !delegate->implements(member)) return nullptr;
  return delegate;
}

// Gives null for a value that counts as missing, so callers can tell "not sent" from a sent zero
// or false. controlBar and foreverOrTrue depend on that difference.
const fnd::Value* bodyValue(const CommandCall& call, std::string_view key) {
  const fnd::Value* v = fnd::member(call.body, key);
  return fnd::isMissing(v) ? nullptr : v;
}

bool flag(const CommandCall& call, std::string_view key) {
  return fnd::boolValue(fnd::member(call.body, key));
}

// "forever" as a switch, true when the body has none.
bool foreverOrTrue(const CommandCall& call) {
  const fnd::Value* v = bodyValue(call, "forever");
  return v ? fnd::boolValue(v) : true;
}

std::string textOf(const CommandCall& call, std::string_view key) { return call.textForm(key).value_or(""); }

SliderViewController& rootContainer() { return SliderViewController::sharedSliderController(); }

// The tab bar of the page that hosts the wrapper, or null.
GXViewController* hostTabBar(const CommandCall& call) {
  // Null at any step ends in null: no host, no page, no tab bar controller, or one that is not a
  // GXViewController, for which the cast fails.
  auto host = call.lockHost();
  ui::ViewController* page = host ? host->viewController() : nullptr;
  return page ? dynamic_cast<GXViewController*>(page->tabBarController()) : nullptr;
}

void postNotification(std::string name, fnd::Value userInfo) {
  AppContext::current().notificationCenter().post(std::move(name), nullptr, std::move(userInfo));
}

// "show" present: hide or show through `set`, and with "foreve" remember it
// in `lasting`; absent: toggle.
void controlBar(const CommandCall& call, M setMember, void (HVKJSDelegate::*set)(bool), M toggleMember,
                void (HVKJSDelegate::*toggle)(), bool& lasting) {
  // Presence is tested before the value, because 0 is a real request to hide and must not be taken
  // for a toggle. The toggle path returns early, so it leaves the lasting flag alone even when
  // "foreve" is sent.
  const fnd::Value* show = bodyValue(call, "show");
  if (!show) {
    if (auto delegate = receiver(call, toggleMember)) ((*delegate).*toggle)();
    return;
  }
  // The member takes "hidden" while the page sends "show", hence the negation: "show" 1 calls
  // set(false), "show" 0 calls set(true). The lasting flag keeps the page's sense, so 1 stores
  // true, and it is stored even when the receiver lacks the member.
  bool shown = fnd::integerValue(show) != 0;
  if (auto delegate = receiver(call, setMember)) ((*delegate).*set)(!shown);
  if (flag(call, "foreve")) lasting = shown;
}

}  // namespace

void ChromeCommands::controlBottomTabLayout(const CommandCall& call) {
  controlBar(call, M::JsHiddenTabbar, &HVKJSDelegate::jsHiddenTabbar, M::JsHiddenTabbarNonParametric,
             &HVKJSDelegate::jsHiddenTabbarNonParametric, rootContainer().showTabBar);
}

void ChromeCommands::controllNavigateLayout(const CommandCall& call) {
  controlBar(call, M::JsHiddenNavBar, &HVKJSDelegate::jsHiddenNavBar, M::JsHiddenNavBarNonParametric,
             &HVKJSDelegate::jsHiddenNavBarNonParametric, rootContainer().showNavBar);
}

void ChromeCommands::controlLeftMenuLayout(const CommandCall& call) {
  if (auto delegate = receiver(call, M::JsShowLeftView))
    delegate->jsShowLeftView(fnd::integerValue(bodyValue(call, "show")) != 0);
}

void ChromeCommands::setScreenOrientation(const CommandCall& call) {
  SliderViewController& root = rootContainer();
  // The orientation is kept as text and applied as a number, both from the same key. The kept
  // value is replaced each time, also by an empty one when the body has no orientation.
  root.foreverOrientation = call.textForm("orientation");
  root.setScreenOrientation(static_cast<long>(fnd::integerValue(bodyValue(call, "orientation"))));
}

void ChromeCommands::ctrlNavLeftBtnFun(const CommandCall& call) {
  if (auto delegate = receiver(call, M::JsCtrlNavLeftBtnFun))
    delegate->jsCtrlNavLeftBtnFun(textOf(call, "funcNum"), textOf(call, "buttonImage"),
                                  flag(call, "forever"));
}

void ChromeCommands::ctrlNavRightBtnFun(const CommandCall& call) {
  if (auto delegate = receiver(call, M::JsCtrlNavRightBtnFun))
    delegate->jsCtrlNavRightBtnFun(textOf(call, "funcNum"), textOf(call, "buttonImage"),
                                   flag(call, "forever"));
}

void ChromeCommands::setStatusBarHidden(const CommandCall& call) {
  // Inverted on purpose: pages written for the app send "hidden" true to
  // show the bar.
  const bool hidden = !flag(call, "hidden");
  ui::Application::shared().setStatusBarHidden(hidden);
  // The value stored and posted is the one already inverted. "hidden" true with "forever" true
  // gives false in both root flags and in "barHidden"; without "forever" just the current flag
  // changes and sBarHidden keeps its value.
  SliderViewController& root = rootContainer();
  if (flag(call, "forever")) root.sBarHidden = hidden;
  root.currentSBarHidden = hidden;
  postNotification("StatusBarHidden", fnd::Value{{"barHidden", hidden}});
}

void ChromeCommands::tabbarColor(const CommandCall& call) {
  auto color = call.textForm("color");
  if (!color) return;
  const bool forever = foreverOrTrue(call);
  const std::string type = fnd::textOrEmpty(config("tabBackgroundType"));
  GXViewController* tabs = hostTabBar(call);
  std::optional<std::string> alpha;
  // The configured background type decides where the opacity comes from. For "1" a tab bar's
  // non-zero tabAlpha wins, so 0.5 is sent as "0.500000"; zero counts as not set and falls back to
  // "TabbarAlpha". Any type besides "1" and "0" returns before the colour is kept or posted.
  if (type == "1") {
    if (tabs && tabs->tabAlpha != 0) {
      char text[64];
      std::snprintf(text, sizeof text, "%f", tabs->tabAlpha);
      alpha = text;
    } else {
      alpha = fnd::textValue(config("TabbarAlpha"));
    }
  } else if (type == "0") {
    // The bar's current opacity; without a tab bar there is none to send.
    if (tabs) alpha = fnd::textValue(&getRGBDictionary(tabs->tabBarView->backgroundColor())["A"]);
  } else {
    return;
  }
  if (auto host = call.lockHost()) host->bridgeState().tabbarColorString = *color;
  fnd::Value info{{"color", *color}, {"forever", forever}};
  // Left out rather than sent empty when no opacity was found, so an observer must cope with a
  // missing "alpha".
  if (alpha) info["alpha"] = *alpha;
  postNotification("tabbarcolor", std::move(info));
}

void ChromeCommands::tabbarAlpha(const CommandCall& call) {
  // Uses the same notification as tabbarColor but carries no "color", and copies the values as the
  // page sent them. Observers must therefore accept either key on its own, and an alpha that is
  // not text.
  fnd::Value info = fnd::Value::object();
  for (const char* key : {"alpha", "forever"})
    if (const fnd::Value* v = bodyValue(call, key)) info[key] = *v;
  postNotification("tabbarcolor", std::move(info));
}

void ChromeCommands::navbarColor(const CommandCall& call) {
  auto host = call.lockHost();
  if (!host) return;
  const std::string text = textOf(call, "color");
  // Parsing comes before keeping: a text that gives no colour leaves the last good
  // navbarColorString in place for navbarAlpha. The alpha is the lasting one, not a value from
  // this command.
  auto color = colorWithHexString(text, host->bridgeState().navAlpha);
  if (!color) return;
  host->bridgeState().navbarColorString = text;
  if (auto delegate = receiver(call, M::JsChangeNabbarColor))
    delegate->jsChangeNabbarColor(*color, foreverOrTrue(call));
}

void ChromeCommands::downRefresh(const CommandCall& call) {
  auto host = call.lockHost();
  if (!host) return;
  BridgeState& state = host->bridgeState();
  // canRefresh changes at once, and "forever" decides whether refState follows. With refState
  // false, "open" true alone gives canRefresh true, changeRefresh true and refState still false,
  // so the lasting setting is there to return to. With "forever" as well, refState becomes true
  // and changeRefresh false.
  state.canRefresh = flag(call, "open");
  const bool forever = flag(call, "forever");
  state.changeRefresh = !forever;
  if (forever) state.refState = state.canRefresh;
}

void ChromeCommands::ChangeTabbar(const CommandCall& call) {
  // Unreadable or missing content is an empty object.
  fnd::Value content = fnd::Value::object();
  // "content" is JSON inside a text, so it is parsed a second time here. Valid JSON that is not an
  // object, such as an array, is also turned down, since the member reads below need named keys.
  if (auto text = call.text("content"))
    if (auto parsed = fnd::parseJson(*text); parsed && parsed->is_object()) content = std::move(*parsed);
  auto member = [&](std::string_view key) { return fnd::textOrEmpty(fnd::member(content, key)); };
  auto delegate = receiver(call, M::JsChangeTabbarBtnTitle);
  if (!delegate) return;
  delegate->jsChangeTabbarBtnTitle(member("title"), member("fontSize"), member("colorDefault"),
                                   member("colorSelect"), fnd::integerValue(fnd::member(content, "itemId")),
                                   member("imageDefault"), member("imageSelect"), member("url"),
                                   member("function"), member("clickEvent"), member("name"),
                                   fnd::integerValue(fnd::member(content, "selectId")), member("style"));
}

void ChromeCommands::tabbarForeverHidden(const CommandCall& call) {
  // The flag is set apart from the delegate call, so it holds even when the receiver lacks the
  // member.
  if (auto host = call.lockHost()) host->bridgeState().isTabbarForeverHidden = true;
  if (auto delegate = receiver(call, M::JscontrolTabbarForeverHidden))
    delegate->jscontrolTabbarForeverHidden();
}

void ChromeCommands::navbarForeverHidden(const CommandCall& call) {
  if (auto host = call.lockHost()) host->bridgeState().isNavbarForeverHidden = true;
  if (auto delegate = receiver(call, M::JscontrolNavbarForeverHidden))
    delegate->jscontrolNavbarForeverHidden();
}

void ChromeCommands::navbarAlpha(const CommandCall& call) {
  auto host = call.lockHost();
  if (!host) return;
  BridgeState& state = host->bridgeState();
  // Without an earlier colour the configured one is taken and kept, because an alpha can be
  // applied only together with a colour.
  if (state.navbarColorString.empty()) state.navbarColorString = configText("NavBarBgColor");
  const double alpha = fnd::floatValue(bodyValue(call, "alpha"));
  auto color = colorWithHexString(state.navbarColorString, alpha);
  if (!color) return;
  if (auto delegate = receiver(call, M::JsChangeNavbarAlpha)) delegate->jsChangeNavbarAlpha(*color, alpha);
  // The key is "foreve" here and in controlBar, but "forever" in the other commands; the spelling
  // is part of what pages send. A lasting 0.5 goes into navAlpha, so a later navbarColor builds
  // its colour at 0.5. Otherwise navAlpha stays and changeNavBarColor marks the change as
  // temporary.
  const bool lasting = flag(call, "foreve");
  state.changeNavBarColor = !lasting;
  if (lasting) state.navAlpha = alpha;
}

void ChromeCommands::navbarTitle(const CommandCall& call) {
  std::optional<ui::Color> color;
  // An empty, missing or unreadable colour does not stop the title: the receiver then gets no
  // colour and must choose one itself.
  if (auto text = call.textForm("color"); text && !text->empty()) color = colorWithHexString(*text, 1);
  if (auto delegate = receiver(call, M::JsChangeNavbarString))
    delegate->jsChangeNavbarString(textOf(call, "title"), color);
}

void ChromeCommands::SlideHideTab(const CommandCall& call) {
  if (auto delegate = receiver(call, M::JsSlideHideTab)) delegate->jsSlideHideTab(flag(call, "open"));
}

void ChromeCommands::SlideHideNav(const CommandCall& call) {
  if (auto delegate = receiver(call, M::JsSlideHideNav)) delegate->jsSlideHideNav(flag(call, "open"));
}

void ChromeCommands::ControlSlide(const CommandCall& call) {
  rootContainer().swipeFun = static_cast<long>(fnd::integerValue(bodyValue(call, "funt")));
}

// Text "0" and number 0 both select light text, as textForm turns the number into "0". A missing
// style compares unequal and so gives dark text.
void ChromeCommands::StatusBarTextColor(const CommandCall& call) {
  // This platform counts as the newer system: dark text, not the default.
  ui::Application::shared().setStatusBarStyle(
      call.textForm("style") == "0" ? ui::StatusBarStyle::LightContent : ui::StatusBarStyle::DarkContent);
}

}  // namespace qvb
