// Page presets: which preset a page gets, the chrome it asks of the host, and
// the default chrome a page without one gets back.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "shell/SliderViewController.h"
#include "web_pages/WebPagesFixture.h"

namespace qvb::test {
namespace {

using fnd::Value;

// Writes down each bar operation it is sent.
struct Chrome : HVKJSDelegate {
  // Kept in the order of arrival and compared as a whole list, so a missing, repeated or misplaced
  // call fails a test.
  std::vector<std::string> calls;
  // Claims each member, so no call is held back because the host does not take it.
  bool implements(Member) const override { return true; }
  void jsHiddenTabbar(bool hidden) override { calls.push_back(hidden ? "hide tabs" : "show tabs"); }
  void jsHiddenNavBar(bool hidden) override { calls.push_back(hidden ? "hide nav" : "show nav"); }
  // Components from 0 to 1 become whole numbers up to 255 by cutting off the fraction. The presets
  // here use pure colours, so 1 gives 255 and 0 gives 0 without rounding trouble. The suffix marks
  // a lasting change.
  void jsChangeNabbarColor(const ui::Color& c, bool forever) override {
    calls.push_back("nav colour " + std::to_string(int(c.red * 255)) + "," +
                    std::to_string(int(c.green * 255)) + "," + std::to_string(int(c.blue * 255)) +
                    (forever ? " forever" : ""));
  }
  void jsChangeBeforeLineNavcolor(const std::string& color, double) override {
    calls.push_back("line " + color);
  }
  void jsChangeNavbarAlpha(const ui::Color&, double) override { calls.push_back("nav alpha"); }
};

// A tab bar is configured.
Value withTabs(Value config) {
  // Both keys are needed, since a tab bar without entries counts as switched off. They replace
  // what the given configuration has under these names.
  config["is_bottom_menu"] = "1";
  config["Tabbar"] = Value{Value{{"btn_txt", "Home"}, {"btn_url", "https://s.example/"}}};
  return config;
}

struct Presets {
  Presets(const Value& presets, const Value& config = Value::object()) : f(config) {
    // The presets go on the shared controller before the web view is made, so they are in place
    // for its first address.
    SliderViewController::sharedSliderController().preloadArray = presets;
    wrapper = HVKWebView::initWithCoder(ui::Rect(0, 0, 375, 600));
    chrome = std::make_shared<Chrome>();
    // The recorder is attached after creation, so the lists begin with what the page's addresses
    // cause.
    wrapper->setJsDelegate(chrome);
    view = f.headless(wrapper->myWebView());
  }
  // Presets carry different titles, which tells the tests which one is in force.
  std::string title() const { return fnd::textOrEmpty(fnd::member(wrapper->preloadDic(), "Title")); }

  // Declared first because the constructor's body needs the fixture's context, and so that it
  // outlives the web view.
  WebPagesFixture f;
  std::shared_ptr<HVKWebView> wrapper;
  std::shared_ptr<Chrome> chrome;
  std::shared_ptr<web::HeadlessWebView> view;
};

TEST(PagePresets, UrlIsAWholeAddressPatternWithLiteralQuestionMarksAndNoSpaces) {
  struct Case {
    const char* pattern;
    const char* url;
    bool matches;
  };
  // A question mark read as a pattern sign would make "a?id=1" match "aid=1", which is refused
  // here, while ".*" keeps its pattern meaning. A space in the pattern is dropped. The unclosed
  // bracket is no valid pattern and matches nothing, not even its own text.
  const Case cases[] = {
      {"https://s.example/a?id=1", "https://s.example/a?id=1", true},
      {"https://s.example/a?id=1", "https://s.example/aid=1", false},
      {"https://s.example/a", "https://s.example/a/b", false},
      {"https://s.example/a", "xhttps://s.example/a", false},
      {"https://s.example/a.*", "https://s.example/a/b?c", true},
      {"https://s.example/ list", "https://s.example/list", true},
      {"https://s.example/(", "https://s.example/(", false},
      {"", "", false},
  };
  for (const auto& c : cases) {
    Presets p(Value{Value{{"Url", c.pattern}, {"Title", "t"}}});
    EXPECT_EQ(p.wrapper->handleDataFromUrl(c.url), c.matches) << c.pattern << " / " << c.url;
    // A failed match leaves the page without a preset, not with an empty one.
    EXPECT_EQ(p.wrapper->preloadDic().is_null(), !c.matches);
  }
}

TEST(PagePresets, TheStartAppliesTheFirstMatchAndAnAddressChangeTheLast) {
  Presets p(Value{Value{{"Url", "https://s.example/.*"}, {"Title", "first"}, {"Refresh", "1"}},
                  Value{{"Url", "https://s.example/shop.*"}, {"Title", "last"}}});
  p.view->simulateLoad("https://s.example/shop");
  // The load applied the first; its commit changed the address: the last.
  EXPECT_EQ(p.title(), "last");
  // Asking directly takes the start's way alone: of the two presets that fit, the first wins and
  // brings its pull-down.
  EXPECT_TRUE(p.wrapper->handleDataFromUrl("https://s.example/shop"));
  EXPECT_EQ(p.title(), "first");
  EXPECT_TRUE(p.wrapper->bridgeState().canRefresh);
  // The address change's way, again alone: the last fitting preset replaces the first entirely, so
  // "Refresh" does not carry over.
  p.wrapper->resetLastPage(*p.view);
  EXPECT_EQ(p.title(), "last");
  EXPECT_FALSE(p.wrapper->bridgeState().canRefresh);  // no "Refresh": no pull-down
}

TEST(PagePresets, APageWithoutAPresetGetsTheDefaultChromeBack) {
  Presets p(Value{Value{{"Url", "https://s.example/x"}, {"NavBarShow", "0"}, {"TabBarShow", "0"}}},
            withTabs(Value{{"is_Refresh", "1"}, {"is_nav_menu", "1"}}));
  auto& slider = SliderViewController::sharedSliderController();
  // These two flags are the default chrome, so a page without a preset is expected to send "show
  // nav" and "hide tabs".
  slider.showNavBar = true;
  slider.showTabBar = false;
  p.view->simulateLoad("https://s.example/x");
  // The configuration switches pull-down on, but a preset without "Refresh" overrides it for its
  // page.
  EXPECT_FALSE(p.wrapper->bridgeState().canRefresh);
  // The policy's and the start's application, then the address change's.
  EXPECT_EQ(p.chrome->calls, (std::vector<std::string>{"hide tabs", "hide tabs", "hide nav", "hide tabs"}));
  p.chrome->calls.clear();
  p.view->simulateLoad("https://s.example/y");
  EXPECT_TRUE(p.wrapper->preloadDic().is_null());
  // With no preset in force the configured "is_Refresh" counts again.
  EXPECT_TRUE(p.wrapper->bridgeState().canRefresh);
  // At the start and again at the address change.
  EXPECT_EQ(p.chrome->calls, (std::vector<std::string>{"show nav", "hide tabs", "show nav", "hide tabs"}));
}

TEST(PagePresets, TheNavigationBarIsTheStartsWithoutNavMenuAndTheAddressChangesWithIt) {
  const Value presets{Value{{"Url", "https://s.example/x"},
                            {"NavBarShow", "1"},
                            {"NavbarColor", "#FF0000"},
                            {"before_Navbar_LineColor", "#00FF00"}}};
  {
    // Without "is_nav_menu" the start sends the bar's three calls, and the address change below
    // adds none.
    Presets p(presets);
    EXPECT_TRUE(p.wrapper->handleDataFromUrl("https://s.example/x"));
    EXPECT_EQ(p.chrome->calls, (std::vector<std::string>{"show nav", "line #00FF00", "nav colour 255,0,0"}));
    EXPECT_EQ(p.wrapper->bridgeState().navbarColorString, "#FF0000");
    p.chrome->calls.clear();
    p.wrapper->resetLastPage(*p.view);
    EXPECT_TRUE(p.chrome->calls.empty());
  }
  {
    // The same presets with the roles swapped: asking directly sends nothing, and the load's
    // address change sends the calls, with "show nav" last instead of first.
    Presets p(presets, Value{{"is_nav_menu", "1"}});
    EXPECT_TRUE(p.wrapper->handleDataFromUrl("https://s.example/x"));
    EXPECT_TRUE(p.chrome->calls.empty());
    p.view->simulateLoad("https://s.example/x");
    EXPECT_EQ(p.chrome->calls, (std::vector<std::string>{"line #00FF00", "nav colour 255,0,0", "show nav"}));
  }
}

TEST(PagePresets, AHiddenBarTakesTheStatusBarColourAndTheTabBarIsRecoloured) {
  Presets p(Value{Value{{"Url", "https://s.example/x"},
                        {"NavBarShow", "0"},
                        {"statusBarColor", "0000FF"},
                        {"TabBarShow", "1"},
                        {"TabbarColor", "#123456"}}},
            withTabs(Value::object()));
  // The tab bar's colour goes out as a notice and not through the delegate, so it is collected
  // apart from the calls.
  std::vector<Value> posted;
  p.f.ctx().notificationCenter().addObserver(
      "tabbarcolor", [&posted](const fnd::Notification& n) { posted.push_back(n.userInfo); });
  EXPECT_TRUE(p.wrapper->handleDataFromUrl("https://s.example/x"));
  // The preset has no "NavbarColor"; the blue comes from "statusBarColor", which is read without a
  // leading hash sign.
  EXPECT_EQ(p.chrome->calls, (std::vector<std::string>{"show tabs", "hide nav", "nav colour 0,0,255"}));
  ASSERT_EQ(posted.size(), 1u);
  // The values travel as text. The preset gives no alpha, so it goes out as zero with six
  // decimals, and "0" marks the colour as not lasting.
  EXPECT_EQ(posted[0], (Value{{"color", "#123456"}, {"alpha", "0.000000"}, {"forever", "0"}}));
  EXPECT_EQ(p.wrapper->bridgeState().tabbarColorString, "#123456");
}

}  // namespace
}  // namespace qvb::test
