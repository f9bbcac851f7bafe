// The twenty chrome commands through the dispatcher, posted as a page of a
// web page controller would: what the page, the root container, the status
// bar and the notifications show afterwards.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bridge/BridgeCommands.h"
#include "core/AppContext.h"
#include "shell/SliderViewController.h"
#include "ui/AlertController.h"
#include "ui/Application.h"
#include "ui/Window.h"
#include "web_pages/PageFixture.h"

namespace qvb {
namespace {

using fnd::Value;

// Every gate on, a plain opaque bar of a known colour.
Value gatesOn() {
  // Switches and numbers are configured as strings. Two of them come back in the checks:
  // NavBarBgColor "#336699" is the colour the page-only alpha case reads as 0x33, 0x66, 0x99, and
  // TabbarAlpha "0.8" is the alpha that the tab bar colour notification carries when the page
  // sends none.
  return {{"is_nav_menu", "1"},       {"NavBarAlpha", "1"},       {"NavBarBgColor", "#336699"},
          {"navBackgroundType", "0"}, {"isNavTitle", "1"},        {"JSControlTabBar", "1"},
          {"JSControlNavBar", "1"},   {"JSControlLeftView", "1"}, {"JSControlOrientation", "1"},
          {"jsControlRefresh", "1"},  {"tabBackgroundType", "1"}, {"TabbarAlpha", "0.8"}};
}

// A page on a window whose page posts commands; the notifications the
// commands post are kept.
struct ChromePage {
  // The observers are added last, after the simulated load, so a notification posted while the
  // page loads never reaches posted. The cases that expect exactly one entry count on that. The
  // callbacks capture this, so a ChromePage has to stay where it was built.
  explicit ChromePage(Value config = gatesOn()) : page(std::move(config)) {
    vc = page.load([](ViewController& v) { v.setBeginUrl("http://127.0.0.1/page"); });
    window = std::make_shared<ui::Window>(ui::Rect{0, 0, 375, 667});
    window->setRootViewController(vc);
    window->makeKeyAndVisible();
    web = test::pageWebView(*vc);
    // The bars as a page starts with them shown.
    root().showNavBar = true;
    root().showTabBar = true;
    web->simulateLoad("http://127.0.0.1/page");
    for (const char* name : {"tabbarcolor", "StatusBarHidden"})
      page.ctx().notificationCenter().addObserver(
          name, [this](const fnd::Notification& n) { posted.push_back(n); });
  }
  // Advancing the loop by one lets work the handler queued run before the caller looks at the
  // result. A check placed straight after postMessage could see the state from before the command.
  void post(Value body) {
    web->postMessage("local_tarvex_obj", std::move(body));
    page.loop().advance(1);
  }
  // A shared object, not a member of this fixture. That is why the constructor and the case loop
  // write the flags they depend on instead of trusting what they find there.
  SliderViewController& root() { return SliderViewController::sharedSliderController(); }
  BridgeState& state() { return vc->myWebView()->bridgeState(); }
  // Null both when nothing is presented and when the presented controller is no alert, so a null
  // result means only that no alert is on top.
  std::shared_ptr<ui::AlertController> alert() const {
    return std::dynamic_pointer_cast<ui::AlertController>(vc->presentedViewController());
  }

  test::Page page;
  std::shared_ptr<ViewController> vc;
  std::shared_ptr<ui::Window> window;
  std::shared_ptr<web::HeadlessWebView> web;
  std::vector<fnd::Notification> posted;
};

// Keys are taken by value and methodName is written last, so it wins over a methodName already
// among them. A command without arguments starts from an empty object.
Value command(const char* name, Value keys = Value::object()) {
  keys["methodName"] = name;
  return keys;
}

// The command table may hold entries whose handler is null. This test walks it by family, so a
// Chrome entry added without a handler fails here under its own name.
TEST(ChromeCommands, EveryChromeCommandIsBuilt) {
  for (const auto& c : bridgeCommands()) {
    if (c.family == CommandFamily::Chrome) {
      EXPECT_NE(c.handler, nullptr) << c.name;
    }
  }
}

// A table of one command each. The loop at the end builds a new ChromePage for each row, posts the
// body and hands the page to the row's check, so rows don't build on one another's page.
TEST(ChromeCommands, EachCommandChangesWhatItNames) {
  struct Case {
    const char* name;
    Value body;
    std::function<void(ChromePage&)> check;
  };
  const ui::Color red = ui::Color::rgb255(255, 0, 0);
  const std::vector<Case> cases = {
      {"hide the navigation bar for later pages",
       command("controllNavigateLayout", {{"show", 0}, {"foreve", 1}}),
       [](ChromePage& p) {
         EXPECT_TRUE(p.vc->navBarHideen);
         // Hiding the bar leaves a height of 20, not 0.
         EXPECT_EQ(p.vc->navHight.constant(), 20);
         // The key is spelled "foreve". With 1 the hiding also reaches the root container, whose
         // flag the fixture had set to true.
         EXPECT_FALSE(p.root().showNavBar);
       }},
      {"\"forever\" is not the key these read",
       command("controllNavigateLayout", {{"show", "0"}, {"forever", 1}}),
       [](ChromePage& p) {
         EXPECT_TRUE(p.vc->navBarHideen);
         // The correctly spelled key is ignored, so the command counts as one for this page alone:
         // the page's bar is hidden but the root's flag keeps its true. "show" works as the text
         // "0" as well as the number 0.
         EXPECT_TRUE(p.root().showNavBar);
       }},
      {"no \"show\" toggles", command("controllNavigateLayout", {{"foreve", 1}}),
       [](ChromePage& p) {
         // The bar starts shown, so a toggle hides it.
         EXPECT_TRUE(p.vc->navBarHideen);
         // A toggle leaves the root's flag alone even though "foreve" is 1, unlike the first case,
         // which sends "show" as well.
         EXPECT_TRUE(p.root().showNavBar);
       }},
      {"tab bar on a page without one: only the flag",
       command("controlBottomTabLayout", {{"show", 0}, {"foreve", "1"}}),
       [](ChromePage& p) { EXPECT_FALSE(p.root().showTabBar); }},
      {"orientation", command("setScreenOrientation", {{"orientation", 2}}),
       [](ChromePage& p) {
         // One number ends up in two fields of different types, the text "2" and the integer 2.
         EXPECT_EQ(p.root().foreverOrientation, "2");
         EXPECT_EQ(p.root().orientation, 2);
       }},
      {"left button for this page", command("ctrlNavLeftBtnFun", {{"funcNum", "7"}}),
       [](ChromePage& p) {
         EXPECT_EQ(p.vc->leftBtnStrFunction(), "7");
         EXPECT_FALSE(p.vc->leftButton()->isHidden());
         // Without "forever" the change is marked as belonging to this page. The right button case
         // below sends "forever" true and finds its flag false.
         EXPECT_TRUE(p.vc->changeLaftBtn);
       }},
      {"right button hidden for good", command("ctrlNavRightBtnFun", {{"funcNum", -1}, {"forever", true}}),
       [](ChromePage& p) {
         // The number -1 is kept as the text "-1" and hides the button, where "7" above leaves the
         // left one visible.
         EXPECT_EQ(p.vc->rightBtnStrFunction(), "-1");
         EXPECT_TRUE(p.vc->rightBtn()->isHidden());
         EXPECT_FALSE(p.vc->changeRightBtn);
       }},
      {"a true \"hidden\" shows the status bar", command("setStatusBarHidden", {{"hidden", 1}}),
       [](ChromePage& p) {
         // The key works in reverse: 1 means visible. The notification carries the resulting
         // state, so barHidden is false here.
         EXPECT_FALSE(ui::Application::shared().isStatusBarHidden());
         EXPECT_FALSE(p.root().currentSBarHidden);
         // The loop set this to true before the post. Without "forever" only currentSBarHidden
         // follows the command.
         EXPECT_TRUE(p.root().sBarHidden);
         ASSERT_EQ(p.posted.size(), 1u);
         EXPECT_EQ(p.posted[0].name, "StatusBarHidden");
         EXPECT_EQ(p.posted[0].userInfo, (Value{{"barHidden", false}}));
       }},
      {"a false \"hidden\" hides it, for good",
       command("setStatusBarHidden", {{"hidden", "no"}, {"forever", 1}}),
       [](ChromePage& p) {
         // The text "no" counts as false, and false hides the bar.
         EXPECT_TRUE(ui::Application::shared().isStatusBarHidden());
         EXPECT_TRUE(p.root().currentSBarHidden);
         EXPECT_TRUE(p.root().sBarHidden);
         ASSERT_EQ(p.posted.size(), 1u);
         EXPECT_EQ(p.posted[0].userInfo, (Value{{"barHidden", true}}));
       }},
      {"tab bar colour: forever unless told, the configured alpha",
       command("tabbarColor", {{"color", "#FF0000"}}),
       [](ChromePage& p) {
         ASSERT_EQ(p.posted.size(), 1u);
         // The body held only a colour. The alpha comes from the configuration, still as text, and
         // "forever" defaults to true when it is missing.
         EXPECT_EQ(p.posted[0].userInfo, (Value{{"color", "#FF0000"}, {"alpha", "0.8"}, {"forever", true}}));
         EXPECT_EQ(p.state().tabbarColorString, "#FF0000");
       }},
      {"tab bar colour for this page", command("tabbarColor", {{"color", "#FF0000"}, {"forever", 0}}),
       [](ChromePage& p) {
         ASSERT_EQ(p.posted.size(), 1u);
         // A sent 0 arrives as the boolean false. The alpha command below passes its 1 on
         // untouched instead.
         EXPECT_EQ(p.posted[0].userInfo["forever"], false);
       }},
      {"tab bar colour without a colour", command("tabbarColor", {{"color", nullptr}}),
       [](ChromePage& p) { EXPECT_TRUE(p.posted.empty()); }},
      {"tab bar alpha goes as sent", command("tabbarAlpha", {{"alpha", "0.3"}, {"forever", 1}}),
       [](ChromePage& p) {
         ASSERT_EQ(p.posted.size(), 1u);
         // Alpha and colour share one notification name, so an observer has to tell them apart by
         // the keys in userInfo.
         EXPECT_EQ(p.posted[0].name, "tabbarcolor");
         EXPECT_EQ(p.posted[0].userInfo, (Value{{"alpha", "0.3"}, {"forever", 1}}));
       }},
      {"navigation bar colour", command("navbarColor", {{"color", "#ff0000"}}),
       [red](ChromePage& p) {
         EXPECT_EQ(p.vc->navView()->backgroundColor(), red);
         // As with the tab bar, a colour without "forever" is lasting: it is stored as the lasting
         // colour and the page-only flag stays false.
         EXPECT_EQ(p.vc->navForeverColor, red);
         EXPECT_FALSE(p.vc->changeNavColor);
         EXPECT_EQ(p.state().navbarColorString, "#ff0000");
       }},
      {"an unreadable navigation bar colour", command("navbarColor", {{"color", "#FF00000"}}),
       [](ChromePage& p) {
         // "#FF00000" has seven digits. The bar turns clear instead of keeping #336699, and the
         // remembered colour text is empty.
         EXPECT_EQ(p.vc->navView()->backgroundColor(), ui::Color::clear());
         EXPECT_EQ(p.state().navbarColorString, "");
       }},
      {"pull-down off for this page", command("downRefresh", {{"open", 0}, {"forever", 0}}),
       [](ChromePage& p) {
         EXPECT_FALSE(p.state().canRefresh);
         // changeRefresh is true for a change limited to this page. In the next case, for good, it
         // is false and refState takes the value.
         EXPECT_TRUE(p.state().changeRefresh);
       }},
      {"pull-down on for good", command("downRefresh", {{"open", "1"}, {"forever", "1"}}),
       [](ChromePage& p) {
         EXPECT_TRUE(p.state().canRefresh);
         EXPECT_TRUE(p.state().refState);
         EXPECT_FALSE(p.state().changeRefresh);
       }},
      {"tab bar hidden for good", command("tabbarForeverHidden"),
       [](ChromePage& p) { EXPECT_TRUE(p.state().isTabbarForeverHidden); }},
      {"navigation bar hidden for good", command("navbarForeverHidden"),
       [](ChromePage& p) {
         EXPECT_TRUE(p.state().isNavbarForeverHidden);
         EXPECT_TRUE(p.vc->navBarHideen);
       }},
      {"navigation bar alpha for this page", command("navbarAlpha", {{"alpha", "0.5"}, {"foreve", 0}}),
       [](ChromePage& p) {
         // The alpha is laid over the configured colour: #336699 at 0.5.
         EXPECT_EQ(p.vc->navView()->backgroundColor(), ui::Color::rgb255(0x33, 0x66, 0x99, 0.5));
         EXPECT_TRUE(p.vc->navBarLineView()->isHidden());
         EXPECT_TRUE(p.state().changeNavBarColor);
         // Still the 1 the loop wrote beforehand, since a page-only alpha must not replace the
         // lasting one. The next case, with "foreve" 1, does replace it with 0.5.
         EXPECT_EQ(p.state().navAlpha, 1);
       }},
      {"navigation bar alpha for good", command("navbarAlpha", {{"alpha", 0.5}, {"foreve", 1}}),
       [](ChromePage& p) {
         EXPECT_FALSE(p.state().changeNavBarColor);
         EXPECT_EQ(p.state().navAlpha, 0.5);
       }},
      {"title only", command("navbarTitle", {{"title", "a \"b\" </script>"}, {"color", nullptr}}),
       [](ChromePage& p) {
         // Quotes and a closing script tag reach the label unchanged, and a null colour leaves the
         // text black.
         EXPECT_EQ(p.vc->titleLabel()->text(), "a \"b\" </script>");
         EXPECT_EQ(p.vc->titleLabel()->textColor(), ui::Color::black());
       }},
      {"title and colour", command("navbarTitle", {{"title", 7}, {"color", "#FF0000"}}),
       [red](ChromePage& p) {
         // A number is accepted as a title and shown as its text.
         EXPECT_EQ(p.vc->titleLabel()->text(), "7");
         EXPECT_EQ(p.vc->titleLabel()->textColor(), red);
         EXPECT_EQ(p.vc->titleColor(), red);
       }},
      {"hide the tab bar while scrolling", command("SlideHideTab", {{"open", 1}}),
       [](ChromePage& p) { EXPECT_TRUE(p.vc->scorllHiddenTabbar); }},
      {"hide the navigation bar while scrolling", command("SlideHideNav", {{"open", "true"}}),
       [](ChromePage& p) { EXPECT_TRUE(p.vc->scorllHiddenNavbar); }},
      {"swipe function", command("ControlSlide", {{"funt", "2"}}),
       [](ChromePage& p) { EXPECT_EQ(p.root().swipeFun, 2); }},
      {"light status bar text", command("StatusBarTextColor", {{"style", 0}}),
       [](ChromePage&) {
         EXPECT_EQ(ui::Application::shared().statusBarStyle(), ui::StatusBarStyle::LightContent);
       }},
      {"dark status bar text", command("StatusBarTextColor"),
       [](ChromePage&) {
         // A missing style gives dark text, while 0 in the case above gives light.
         EXPECT_EQ(ui::Application::shared().statusBarStyle(), ui::StatusBarStyle::DarkContent);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ChromePage p;
    // These two are set to known values so that a check can tell a field the command left alone
    // from one it wrote.
    p.root().sBarHidden = true;
    p.state().navAlpha = 1;
    p.post(c.body);
    c.check(p);
    // With every gate on, no row may end in an alert.
    EXPECT_EQ(p.alert(), nullptr);
  }
}

// With only the navigation menu on, a closed gate shows in two ways: controlBottomTabLayout puts
// up an alert, while the two commands in the loop do nothing visible.
TEST(ChromeCommands, GatesAlertOrStaySilent) {
  ChromePage p(Value{{"is_nav_menu", "1"}});
  p.post(command("controlBottomTabLayout", {{"show", 0}}));
  ASSERT_NE(p.alert(), nullptr);
  EXPECT_EQ(p.alert()->message(), "没有开启隐藏菜单栏功能");
  // The first alert has to go, or the null checks in the loop below would find it still presented.
  p.vc->dismissViewControllerAnimated(false);
  // Silent gates; a colour type other than "1" or "0" sends nothing.
  for (const char* name : {"ChangeTabbar", "tabbarColor"}) {
    // One body serves both commands: "content" is there for ChangeTabbar and "color" for
    // tabbarColor.
    p.post(command(name, {{"content", "{}"}, {"color", "#FF0000"}}));
    EXPECT_EQ(p.alert(), nullptr) << name;
  }
  EXPECT_TRUE(p.posted.empty());
  // Here the navigation menu itself is off, so the alpha command has no effect on the stored
  // colour and shows no alert.
  ChromePage barless(Value{{"NavBarAlpha", "1"}});
  barless.post(command("navbarAlpha", {{"alpha", 0.5}}));
  EXPECT_EQ(barless.alert(), nullptr);
  EXPECT_EQ(barless.state().navbarColorString, "");
}

}  // namespace
}  // namespace qvb
