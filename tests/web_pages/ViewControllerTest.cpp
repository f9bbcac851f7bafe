// The page controller's set-up and navigation bar, on the headless web view,
// on a plain and a notched phone.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/AppContext.h"
#include "core/ColorCategories.h"
#include "foundation/RunLoop.h"
#include "shell/SliderViewController.h"
#include "support/BundleFiles.h"
#include "support/LogCapture.h"
#include "support/TestContext.h"
#include "ui/AlertController.h"
#include "ui/Application.h"
#include "ui/Button.h"
#include "ui/NavigationController.h"
#include "ui/Storyboard.h"
#include "ui/TabBarController.h"
#include "ui/Window.h"
#include "views/CustomNavBar.h"
#include "web/HeadlessWebView.h"
#include "web/ViewController.h"
#include "web_pages/PageFixture.h"

namespace qvb {
namespace {

using fnd::Value;
using test::failureWebView;
using test::kNotched;
using test::kPlain;
using test::Page;
using test::pageWebView;
using test::TempDir;
using test::writeText;

// A bundle that has a bottom tab bar ("is_bottom_menu" needs a "Tabbar" list).
Value withTabBar(Value config) {
  // Overwrites both keys even if the caller has set them, so every configuration that passes
  // through here has exactly one tab. The argument is a copy, and the caller's own value stays as
  // it was.
  config["is_bottom_menu"] = "1";
  config["Tabbar"] = Value::array({Value{{"url", "http://127.0.0.1/a"}}});
  return config;
}

// ---- The bar's height, alpha and touches on both phones ----

TEST(ViewControllerNavBar, HeightsAlphaAndTouchesFollowTheConfigurationOnBothPhones) {
  // `navHight` is the height of the bar view, `webViewTop` the offset of the page from the bar's
  // lower edge, and `wrapperY` where the wrapper ends up after layout: always the sum of the first
  // two.
  struct Case {
    const char* name;
    Value config;
    const char* profile;
    double navHight, webViewTop, wrapperY;
    bool lineHidden, canTouch, titleHidden;
    ui::Color barColor;
  };
  const ui::Color blue = ui::Color::rgb255(0x33, 0x66, 0x99);
  // The full bar is the status bar plus 44: 20 + 44 = 64 on the plain phone and 44 + 44 = 88 on
  // the notched one. Under an opaque bar the page starts at its lower edge. Under a see-through
  // bar the offset is the negative height, so 64 - 64 = 0 puts the page at the top of the screen.
  // Without a navigation bar the status bar's 20 or 44 is all that remains, and nothing if that is
  // see-through too.
  std::vector<Case> cases = {
      {"opaque bar, plain",
       {{"is_nav_menu", "1"}, {"NavBarAlpha", "1"}, {"isNavTitle", "1"}},
       kPlain,
       64,
       0,
       64,
       false,
       true,
       false,
       ui::Color::clear()},
      {"opaque bar, notched",
       {{"is_nav_menu", "1"}, {"NavBarAlpha", "1"}, {"isNavTitle", "1"}},
       kNotched,
       88,
       0,
       88,
       false,
       true,
       false,
       ui::Color::clear()},
      // The page runs under a see-through bar.
      {"half bar, plain",
       {{"is_nav_menu", "1"}, {"NavBarAlpha", "0.5"}, {"isNavTitle", "1"}},
       kPlain,
       64,
       -64,
       0,
       true,
       true,
       false,
       ui::Color::clear()},
      {"half bar, notched",
       {{"is_nav_menu", "1"}, {"NavBarAlpha", "0.5"}, {"isNavTitle", "1"}},
       kNotched,
       88,
       -88,
       0,
       true,
       true,
       false,
       ui::Color::clear()},
      // No alpha reads as 0: the bar lets touches through and hides its title.
      {"alpha missing",
       {{"is_nav_menu", "1"}, {"isNavTitle", "1"}},
       kNotched,
       88,
       -88,
       0,
       true,
       false,
       true,
       ui::Color::clear()},
      // No navigation bar: the bar view covers the status bar only.
      {"status bar only, plain",
       {{"NavBarAlpha", "1"}, {"StatusBarColor", "0x336699"}},
       kPlain,
       20,
       0,
       20,
       true,
       true,
       true,
       blue},
      {"status bar only, notched",
       {{"NavBarAlpha", "1"}, {"StatusBarColor", "336699"}},
       kNotched,
       44,
       0,
       44,
       true,
       true,
       true,
       blue},
      {"see-through status bar",
       {{"NavBarAlpha", "0.5"}, {"StatusBarColor", "0x336699"}},
       kNotched,
       0,
       0,
       0,
       true,
       true,
       true,
       blue.withAlpha(0.5)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Page page(c.config, c.profile);
    auto vc = page.load();
    EXPECT_EQ(vc->navHight.constant(), c.navHight);
    EXPECT_EQ(vc->webViewTop.constant(), c.webViewTop);
    EXPECT_EQ(vc->myWebView()->frame().y(), c.wrapperY);
    EXPECT_EQ(vc->navView()->frame().height(), c.navHight);
    EXPECT_EQ(vc->navBarLineView()->isHidden(), c.lineHidden);
    EXPECT_EQ(vc->navView()->canTouch(), c.canTouch);
    EXPECT_EQ(vc->titleLabel()->isHidden(), c.titleHidden);
    // `navBarHeight` is the full height for the phone and does not follow the configuration: it
    // stays 64 or 88 even in the rows where `navHight` is 20, 44 or 0.
    EXPECT_EQ(vc->navBarHeight, c.profile == std::string(kPlain) ? 64 : 88);
    // Clear marks the rows that make no claim about the bar's colour, so it is not compared there.
    if (c.barColor != ui::Color::clear()) {
      EXPECT_EQ(vc->navView()->backgroundColor(), c.barColor);
    }
  }
}

// Feeds the same text to two colours, the line under the bar and the strip at the bottom, because
// they read it alike but treat the alpha differently.
TEST(ViewControllerNavBar, ColourNumbersReadHexWithoutAHashAndTakeTheBarAlpha) {
  struct Case {
    const char* text;
    ui::Color expected;
  };
  const ui::Color c = ui::Color::rgb255(0x12, 0xAB, 0xEF, 0.5);
  // The prefix "0x" may be missing or in either case, and leading blanks are skipped. A "#" is no
  // hex digit, so that text reads as the number 0 and gives black, still with the bar's alpha.
  // Empty text is no number at all and gives clear.
  for (const Case& k : {Case{"12ABEF", c}, Case{"0x12abef", c}, Case{"  0X12ABEF", c},
                        Case{"#12ABEF", ui::Color::black().withAlpha(0.5)}, Case{"", ui::Color::clear()}}) {
    SCOPED_TRACE(k.text);
    Page page({{"is_nav_menu", "1"},
               {"NavBarAlpha", "0.5"},
               {"NavBarLineColor", k.text},
               {"iPhoneXColor", k.text}});
    auto vc = page.load();
    EXPECT_EQ(vc->navBarLineView()->backgroundColor(), k.expected);
    // The strip under the page always takes alpha 1.
    ui::Color strip = k.expected == ui::Color::clear() ? k.expected : k.expected.withAlpha(1);
    EXPECT_EQ(vc->bottomView()->backgroundColor(), strip);
  }
}

// All three blocks have the same image in the bundle and the same colour at hand, so only
// `navBackgroundType` decides which of them reaches the bar.
TEST(ViewControllerNavBar, BarBackgroundFollowsItsType) {
  const ui::Color navBg = ui::Color::rgb255(1, 2, 3, 0.5);
  auto png = test::sourceDir() / "tests/ui/fixtures/tiny@2x.png";
  auto addImage = [&](const std::filesystem::path& dir) {
    std::filesystem::copy_file(png, dir / "navbg@2x.png");
  };
  Value base = {{"is_nav_menu", "1"}, {"NavBarAlpha", "0.5"}, {"navBackgroundImageiOS", "navbg"}};
  {
    Value config = base;
    config["navBackgroundType"] = "0";
    Page page(config, kPlain, addImage);
    // The colour is set in the callback, before the controller sets up its bar; type 0 then uses
    // it and remembers it in `navForeverColor`. The configured image is ignored.
    auto vc = page.load([&](ViewController& v) { v.setNavBgColor(navBg); });
    EXPECT_EQ(vc->navView()->backgroundColor(), navBg);
    EXPECT_EQ(vc->navForeverColor, navBg);
    EXPECT_EQ(vc->navView()->layer().contents, nullptr);
  }
  {
    Value config = base;
    config["navBackgroundType"] = "1";
    Page page(config, kPlain, addImage);
    auto vc = page.load([&](ViewController& v) { v.setNavBgColor(navBg); });
    // Type 1 draws the image with the bar's alpha of 0.5. The background is cleared, since a
    // colour behind a half transparent image would show through, and no colour is remembered.
    ASSERT_NE(vc->navView()->layer().contents, nullptr);
    EXPECT_DOUBLE_EQ(vc->navView()->layer().contents->drawnAlpha(), 0.5);
    EXPECT_EQ(vc->navView()->backgroundColor(), ui::Color::clear());
    EXPECT_FALSE(vc->navForeverColor.has_value());
  }
  {
    // Any other type leaves the bar as its creator left it.
    Value config = base;
    config["navBackgroundType"] = "2";
    Page page(config, kPlain, addImage);
    // Sets the colour on the bar view itself and not through `setNavBgColor`, so finding it
    // afterwards shows that the set-up did not touch the view.
    auto vc = page.load([&](ViewController& v) { v.navView()->setBackgroundColor(navBg); });
    EXPECT_EQ(vc->navView()->backgroundColor(), navBg);
    EXPECT_EQ(vc->navView()->layer().contents, nullptr);
  }
}

TEST(ViewControllerNavBar, TitleShowsTheCreatorsTitleInItsColourAndFont) {
  const ui::Color white = ui::Color::white();
  {
    // The font size is the number at the start of the text, so "18px" reads as 18.
    Page page({{"is_nav_menu", "1"}, {"NavBarAlpha", "1"}, {"isNavTitle", "1"}, {"NavBarTitleFont", "18px"}});
    auto vc = page.load([&](ViewController& v) {
      v.setTitle("首页");
      v.setTitleColor(white);
    });
    EXPECT_FALSE(vc->titleLabel()->isHidden());
    EXPECT_EQ(vc->titleLabel()->text(), "首页");
    EXPECT_EQ(vc->titleLabel()->textColor(), white);
    EXPECT_EQ(vc->titleLabel()->font(), ui::Font::systemFont(18));
    // The label must not take touches meant for what lies around or behind it.
    EXPECT_FALSE(vc->titleLabel()->isUserInteractionEnabled());
  }
  {
    Page page({{"is_nav_menu", "1"}, {"NavBarAlpha", "1"}, {"isNavTitle", "0"}, {"NavBarTitleFont", "0"}});
    auto vc = page.load([&](ViewController& v) { v.setTitle("首页"); });
    EXPECT_TRUE(vc->titleLabel()->isHidden());
    // A size of 0 would make the title invisible, so it is replaced by 17.
    EXPECT_EQ(vc->titleLabel()->font(), ui::Font::systemFont(17));
  }
}

TEST(ViewControllerNavBar, ButtonsShowOnlyWithACodeAndTheirConfiguredImages) {
  auto png = test::sourceDir() / "tests/ui/fixtures/tiny@2x.png";
  // The left code is text and the right one a number; both forms are accepted, and 3 is read back
  // as "3". Both images exist in the bundle, so a missing image on the left is due to its code and
  // not to a missing file.
  Page page({{"is_nav_menu", "1"},
             {"NavBarAlpha", "1"},
             {"NavBarLeftBtnFunction", "-1"},
             {"NavBarRightBtnFunction", 3},
             {"LeftBtn", "back"},
             {"RightBtn", "menu"}},
            kPlain, [&](const std::filesystem::path& dir) {
              std::filesystem::copy_file(png, dir / "menu@2x.png");
              std::filesystem::copy_file(png, dir / "back@2x.png");
            });
  auto vc = page.load();
  EXPECT_TRUE(vc->leftButton()->isHidden());
  EXPECT_EQ(vc->leftButton()->imageForState(ui::ControlState::Normal), nullptr);
  EXPECT_FALSE(vc->rightBtn()->isHidden());
  EXPECT_EQ(vc->rightBtnStrFunction(), "3");
  EXPECT_NE(vc->rightBtn()->imageForState(ui::ControlState::Normal), nullptr);
  EXPECT_EQ(vc->rightBtn()->imageView().contentMode(), ui::ContentMode::ScaleAspectFit);
  // The right button sits inside the bar, under the status bar.
  EXPECT_EQ(vc->rightBtn()->frame().y(), 20);
  // The button keeps a margin of 8 to the right edge of the 375 wide screen.
  EXPECT_EQ(vc->rightBtn()->frame().maxX(), 375 - 8);

  // The setters: none, "" and "-1" hide; any other code shows.
  struct Case {
    std::optional<std::string> code;
    bool hidden;
  };
  // The last row follows two hidden ones, which shows that hiding does not stick: a real code
  // brings the button back.
  for (const Case& c :
       {Case{"5", false}, Case{"-1", true}, Case{"", true}, Case{std::nullopt, true}, Case{"12", false}}) {
    vc->setLeftBtnStrFunction(c.code);
    EXPECT_EQ(vc->leftButton()->isHidden(), c.hidden) << c.code.value_or("none");
    // Hiding does not drop the code: "-1" is still stored as it was given, while no code at all
    // reads back as empty text.
    EXPECT_EQ(vc->leftBtnStrFunction(), c.code.value_or(""));
  }
}

TEST(ViewControllerNavBar, LeftButtonWithATagGoesBackInThePage) {
  // The history entry gives the web view a page to go back to, so a back count of 0 after the
  // first tap means that back was not asked for, not that it was impossible.
  Page page({{"is_nav_menu", "1"}, {"NavBarAlpha", "1"}, {"NavBarLeftBtnFunction", "7"}});
  auto vc = page.load();
  auto web = pageWebView(*vc);
  web->setBackForwardList({"http://127.0.0.1/a"}, {});
  // Tag 0 runs the button's page function (a reload), not the web view's back.
  vc->leftButton()->tap();
  EXPECT_EQ(web->goBackCount(), 0);
  EXPECT_EQ(web->reloadCount(), 1);
  // A tag other than 0 changes what the same button does: this tap goes back and no longer runs
  // code 7, so the reload count stays at 1.
  vc->leftButton()->setTag(1);
  vc->leftButton()->tap();
  EXPECT_EQ(web->goBackCount(), 1);
  EXPECT_EQ(web->reloadCount(), 1);
}

// ---- Touches on a see-through bar ----

TEST(CustomNavBar, TakesTouchesOnItsEmptyAreaOnlyWhileItCanTouch) {
  // `under` fills the whole root and `bar` is added after it, so the bar lies in front over the
  // top 64 points. The point (200, 30) is inside both but outside the button, which ends at x =
  // 52; (20, 40) is inside the button.
  auto under = std::make_shared<ui::View>(ui::Rect(0, 0, 375, 200));
  auto bar = std::make_shared<CustomNavBar>(ui::Rect(0, 0, 375, 64));
  auto button = std::make_shared<ui::Button>(ui::Rect(8, 20, 44, 44));
  bar->addSubview(button);
  auto root = std::make_shared<ui::View>(ui::Rect(0, 0, 375, 200));
  root->addSubview(under);
  root->addSubview(bar);

  EXPECT_TRUE(bar->canTouch());
  EXPECT_EQ(root->hitTest({200, 30}), bar.get());
  // Only the bar's own empty area lets go of touches; its subviews are still tested, or the
  // buttons on a transparent bar would be dead.
  bar->setCanTouch(false);
  EXPECT_EQ(root->hitTest({200, 30}), under.get());
  // The button still takes its touches.
  EXPECT_EQ(root->hitTest({20, 40}), button.get());
}

TEST(ViewControllerNavBar, AFullyTransparentBarPassesTouchesToThePage) {
  // The notched phone's bar is 88 high, so y = 60 lies within it and x = 187 in the empty middle.
  // With an alpha of 0 the touch has to land on the page below.
  Page page({{"is_nav_menu", "1"}, {"NavBarAlpha", "0"}, {"NavBarRightBtnFunction", "3"}}, kNotched);
  auto vc = page.load();
  ui::View* hit = vc->view()->hitTest({187, 60});
  ASSERT_NE(hit, nullptr);
  // The wrapper holds the web view, and a hit may go to any view inside it, so a descendant counts
  // as well.
  EXPECT_TRUE(hit == vc->myWebView().get() || hit->isDescendantOf(vc->myWebView().get())) << hit->className();
  // A frame is given in the coordinates of the parent view. It can be used in the page's view here
  // because the bar starts at that view's origin.
  ui::Point onButton = vc->rightBtn()->frame().center();
  EXPECT_EQ(vc->view()->hitTest(onButton), vc->rightBtn().get());
}

// ---- Space under the page ----

TEST(ViewControllerSetUp, SpaceUnderThePageOnBothPhones) {
  // `notHidden` and `hidden` are the space under the page with the tab bar shown and hidden.
  // `webViewBottom` is the one in force after set-up: the first with a tab bar, the second
  // without.
  struct Case {
    const char* name;
    Value config;
    const char* profile;
    int notHidden, hidden, webViewBottom;
    bool copyrightButton;
    bool landscape = false;
  };
  // The space is a sum of up to three parts: the tab bar's 49 or its configured height, 20 for the
  // strip, and the safe area's 34, or 20 in landscape. The first row is 49 + 20 + 34 = 103, and 20
  // + 34 = 54 with the bar hidden; in landscape it is 49 + 20 + 20 = 89 and 40. Without a tab bar
  // the safe area counts only if `iphonexBottom` asks for it.
  std::vector<Case> cases = {
      {"tab bar, strip, opaque, notched", withTabBar({{"is_copyrightBtn", "1"}, {"TabbarAlpha", "1"}}),
       kNotched, 103, 54, 103, false},
      // Wider than tall: the safe area keeps 20, not 34.
      {"tab bar, strip, opaque, notched, landscape",
       withTabBar({{"is_copyrightBtn", "1"}, {"TabbarAlpha", "1"}}), kNotched, 89, 40, 89, false, true},
      {"tab bar, notched, landscape", withTabBar(Value::object()), kNotched, 69, 20, 69, false, true},
      {"tab bar, plain, landscape", withTabBar(Value::object()), kPlain, 49, 0, 49, false, true},
      {"tab bar, strip, opaque, plain", withTabBar({{"is_copyrightBtn", "1"}, {"TabbarAlpha", "1"}}), kPlain,
       69, 20, 69, false},
      // A see-through tab bar keeps no room for its strip.
      {"tab bar, strip, see-through",
       withTabBar({{"is_copyrightBtn", "1"}, {"TabbarAlpha", "0.5"}, {"bottom_menu_height", "60"}}), kPlain,
       60, 0, 60, false},
      {"no tab bar, strip, safe area kept",
       {{"is_copyrightBtn", "1"}, {"iphonexBottom", "1"}},
       kNotched,
       0,
       54,
       54,
       true},
      {"no tab bar, strip, plain",
       {{"is_copyrightBtn", "1"}, {"iphonexBottom", "1"}},
       kPlain,
       0,
       20,
       20,
       true},
      {"no tab bar, safe area kept", {{"iphonexBottom", "1"}}, kNotched, 0, 34, 34, false},
      {"no tab bar, safe area not kept", Value::object(), kNotched, 0, 0, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Page page(c.config, c.profile);
    // Turned before the page loads, so that the set-up already reads the landscape safe area.
    if (c.landscape)
      page.ctx().ui().application().setStatusBarOrientation(ui::InterfaceOrientation::LandscapeRight);
    auto vc = page.load();
    // Makes sure that the view really has the intended shape; otherwise the numbers below would be
    // compared for the wrong orientation.
    ASSERT_EQ(vc->view()->bounds().width() > vc->view()->bounds().height(), c.landscape);
    EXPECT_EQ(vc->tabBarNotHiddenHeight, c.notHidden);
    EXPECT_EQ(vc->tabBarHiddenHeight, c.hidden);
    EXPECT_EQ(vc->webViewBottom.constant(), c.webViewBottom);
    double h = vc->view()->bounds().height();
    // Checks the constant against the laid-out frame: the wrapper must end exactly that far above
    // the lower edge of the view.
    EXPECT_EQ(vc->myWebView()->frame().maxY(), h - c.webViewBottom);
    // The page makes its own strip button only when there is no tab bar; the rows with a tab bar
    // reserve the room but leave the button null.
    EXPECT_EQ(vc->copyrightBtn() != nullptr, c.copyrightButton);
  }
}

TEST(ViewControllerSetUp, PromotionStripSitsUnderThePage) {
  // There is no tab bar here, yet `TabbarAlpha` still sets how see-through the strip is.
  // `iphonexBottom` is missing, so no safe area is kept below it.
  Page page({{"is_copyrightBtn", "1"},
             {"TabbarAlpha", "0.8"},
             {"WebAppCodeVersion", 3},
             {"copyrightTitle", "技术支持"}},
            kNotched);
  auto vc = page.load();
  auto strip = vc->copyrightBtn();
  ASSERT_NE(strip, nullptr);
  EXPECT_EQ(strip->superview(), vc->view().get());
  // The strip starts exactly where the wrapper ends, with neither gap nor overlap, and takes up
  // the 20 points reserved for it.
  EXPECT_EQ(strip->frame(), ui::Rect(0, vc->myWebView()->frame().maxY(), 375, 20));
  EXPECT_EQ(strip->backgroundColor(), ui::Color::white().withAlpha(0.8));
  EXPECT_EQ(strip->currentTitle(), "技术支持");
  EXPECT_EQ(strip->currentTitleColor(), ui::Color::black());
  EXPECT_EQ(strip->titleLabel().font(), ui::Font::systemFont(13));
  // A single target, so one tap acts once.
  EXPECT_EQ(strip->targetCount(ui::ControlEvent::TouchUpInside), 1u);

  // Other code versions get their title later.
  Page other({{"is_copyrightBtn", "1"}, {"WebAppCodeVersion", "2"}, {"copyrightTitle", "技术支持"}});
  EXPECT_EQ(other.load()->copyrightBtn()->currentTitle(), "");
}

// ---- Start page ----

TEST(ViewControllerSetUp, EncodesTheStartAddress) {
  struct Case {
    const char* text;
    const char* encoded;
  };
  // Each part of the address has its own rule. The host becomes punycode, while path, query and
  // fragment become percent-encoded UTF-8, with a blank as %20. The port, the user part and the
  // separators stay as they are. Only the first "#" starts the fragment; a second one is text and
  // becomes %23.
  for (const Case& c : {
           Case{"http://127.0.0.1/home", "http://127.0.0.1/home"},
           Case{"http://bücher.example:8080/路径?q=中 文&b=1#段",
                "http://xn--bcher-kva.example:8080/%E8%B7%AF%E5%BE%84"
                "?q=%E4%B8%AD%20%E6%96%87&b=1#%E6%AE%B5"},
           // Escapes already written are not written twice; a lone "%" is.
           Case{"https://a.example/x%20y?p=%E4%B8%AD&r=100%", "https://a.example/x%20y?p=%E4%B8%AD&r=100%25"},
           Case{"https://user:pw@a.example/a b", "https://user:pw@a.example/a%20b"},
           Case{"https://a.example/#f#g", "https://a.example/#f%23g"},
       }) {
    EXPECT_EQ(ViewController::encodedUrl(c.text), c.encoded) << c.text;
  }
}

TEST(ViewControllerSetUp, LoadsTheStartPageWithoutATabBarOrWhenAsked) {
  // Has characters outside ASCII in both host and query, so the request also proves that the
  // address was encoded on its way to the web view.
  const std::string url = "http://bücher.example/a?q=中";
  const std::string encoded = "http://xn--bcher-kva.example/a?q=%E4%B8%AD";
  {
    Page page(Value::object());
    auto vc = page.load([&](ViewController& v) { v.setBeginUrl(url); });
    auto requests = pageWebView(*vc)->loadedRequests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].url, encoded);
  }
  {
    // A later tab of the tab bar loads when first selected.
    Page page(withTabBar(Value::object()));
    // The start address is known, but with a tab bar the set-up does not load it by itself.
    auto vc = page.load([&](ViewController& v) { v.setBeginUrl(url); });
    EXPECT_TRUE(pageWebView(*vc)->loadedRequests().empty());
  }
  {
    Page page(withTabBar(Value::object()));
    auto vc = page.load([&](ViewController& v) {
      v.setBeginUrl(url);
      // `loadUrl` overrides that rule. It is set in the callback because it has to be there before
      // the set-up decides whether to load.
      v.loadUrl = true;
    });
    ASSERT_EQ(pageWebView(*vc)->loadedRequests().size(), 1u);
  }
  {
    // No start address: nothing to load.
    Page page(Value::object());
    auto vc = page.load();
    EXPECT_TRUE(pageWebView(*vc)->loadedRequests().empty());
  }
}

TEST(ViewControllerSetUp, ReloadHomePageDropsTheEngineDataAndLoadsTheStartAddress) {
  // The tab bar keeps the set-up from loading anything, so the one request found at the end can
  // only come from `reloadHomePage`.
  Page page(withTabBar(Value::object()));
  auto vc = page.load([&](ViewController& v) { v.setBeginUrl("http://127.0.0.1/home"); });
  auto library = page.ctx().sandbox().library();
  // Two engine directories that must go and one unrelated cache that must stay, which catches a
  // clean-up that wipes all of `Caches`.
  std::filesystem::create_directories(library / "WebKit" / "x");
  std::filesystem::create_directories(library / "Caches" / "com.qvb.page" / "WebKit" / "y");
  std::filesystem::create_directories(library / "Caches" / "other");
  // Hidden as after a failed load; the home page would load out of sight if the call did not show
  // the wrapper again.
  vc->myWebView()->setHidden(true);

  vc->reloadHomePage();
  EXPECT_FALSE(vc->myWebView()->isHidden());
  EXPECT_FALSE(std::filesystem::exists(library / "WebKit"));
  EXPECT_FALSE(std::filesystem::exists(library / "Caches" / "com.qvb.page" / "WebKit"));
  EXPECT_TRUE(std::filesystem::exists(library / "Caches" / "other"));
  auto requests = pageWebView(*vc)->loadedRequests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].url, "http://127.0.0.1/home");
}

TEST(ViewControllerSetUp, ResourceUpdateClearsTheCachesOnce) {
  Page page(Value{{"isReadResource", "1"}});
  auto cached = page.ctx().sandbox().caches() / "page.bin";
  // Creates the directory each time, since clearing the caches may have taken it along with the
  // file.
  auto writeCache = [&] {
    std::filesystem::create_directories(cached.parent_path());
    writeText(cached, "x");
  };
  writeCache();
  // The stored 6 differs from the bundle's 7, which counts as an update: the caches are cleared
  // and 7 is stored. The second load finds 7 and leaves the new file alone. Without the stored
  // number each start would empty the caches.
  page.ctx().userDefaults().setObject("myBundleVersion", "6");
  page.load();
  EXPECT_EQ(page.ctx().userDefaults().stringForKey("myBundleVersion"), "7");
  EXPECT_FALSE(std::filesystem::exists(cached));
  writeCache();
  page.load();
  EXPECT_TRUE(std::filesystem::exists(cached));
}

// ---- Host, failure view, observers ----

TEST(ViewControllerSetUp, FailureWebViewLiesUnderTheWrapperWithItsHandlers) {
  Page page({{"is_nav_menu", "1"}, {"NavBarAlpha", "1"}}, kPlain, [](const std::filesystem::path& dir) {
    std::filesystem::create_directories(dir / "LoadFail");
    writeText(dir / "LoadFail" / "index.html", "<html></html>");
  });
  auto vc = page.load();
  auto failure = failureWebView(*vc);
  ASSERT_NE(failure, nullptr);
  EXPECT_NE(failure, pageWebView(*vc));
  EXPECT_EQ(failure->scriptMessageHandlerNames(),
            (std::vector<std::string>{"local_tarvex_obj", "local_uni_obj"}));
  EXPECT_EQ(failure->uiDelegate(), vc.get());
  const auto& subs = vc->view()->subviews();
  auto index = [&](const ui::View* v) {
    // Gives the position among the subviews, where a later view is drawn in front of an earlier
    // one.
    return std::find_if(subs.begin(), subs.end(), [&](const auto& s) { return s.get() == v; }) - subs.begin();
  };
  // Next to each other, with the wrapper in front and the same frame: hiding the wrapper is then
  // enough to show the failure page in its place.
  EXPECT_EQ(index(failure.get()) + 1, index(vc->myWebView().get()));
  EXPECT_EQ(failure->frame(), vc->myWebView()->frame());
  // The failure page waits for the page's first load to end.
  EXPECT_TRUE(failure->loadedRequests().empty());
  // Finished twice to show that the failure page is loaded after the first end only and not again
  // with every page.
  vc->webViewDidFinishLoad(*vc->myWebView());
  vc->webViewDidFinishLoad(*vc->myWebView());
  ASSERT_EQ(failure->loadedRequests().size(), 1u);
  EXPECT_EQ(failure->loadedRequests()[0].url.rfind("file://", 0), 0u);
  EXPECT_NE(failure->loadedRequests()[0].url.find("LoadFail/index.html"), std::string::npos);

  // The controller implements several interfaces, and each base may sit at its own address within
  // the object, so the pointer is cast to the matching interface before it is compared.
  EXPECT_EQ(vc->myWebView()->delegate().get(), static_cast<HVKWebViewDelegate*>(vc.get()));
  EXPECT_EQ(vc->myWebView()->jsDelegate().get(), static_cast<HVKJSDelegate*>(vc.get()));
  EXPECT_FALSE(pageWebView(*vc)->scrollView().showsVerticalScrollIndicator());
  EXPECT_TRUE(vc->showMenuView()->isHidden());
  EXPECT_EQ(vc->view()->backgroundColor(), ui::Color::white());
}

TEST(ViewControllerSetUp, FailurePageAlertOffersTheConfiguredButtonOrTheDefault) {
  struct Case {
    Value button;
    const char* expected;
  };
  // Every white space and line break goes, the full-width space included.
  for (const Case& c : {Case{" \n\t", "确定"}, Case{"\u3000\u3000", "确定"}, Case{nullptr, "确定"},
                        Case{" 知道了\n", "知道了"}, Case{"\u3000知道了\u3000\r\n", "知道了"}}) {
    Value config = {{"is_nav_menu", "1"}};
    // The null row leaves the key out altogether, which tests a missing setting and not a null
    // value.
    if (!c.button.is_null()) config["alert_sure_ios"] = c.button;
    Page page(config);
    auto vc = page.load();
    // An alert needs a controller on a key window to be presented on; the next test covers a page
    // without one.
    auto window = std::make_shared<ui::Window>(ui::Rect(0, 0, 375, 667));
    window->setRootViewController(vc);
    window->makeKeyAndVisible();

    auto answered = failureWebView(*vc)->simulateAlert("网络不给力");
    page.loop().advance(1);
    auto alert = std::dynamic_pointer_cast<ui::AlertController>(vc->presentedViewController());
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->title(), "网络不给力");
    EXPECT_EQ(alert->message(), "");
    EXPECT_EQ(alert->actionTitles(), std::vector<std::string>{c.expected});
    EXPECT_EQ(alert->actions()[0].style, ui::AlertAction::Style::Cancel);
    // The page's script waits in its alert until it is answered, so there must be no answer before
    // the button is tapped.
    EXPECT_FALSE(answered.has_value());
    // A second alert while the first shows cannot be shown: it is answered.
    EXPECT_EQ(failureWebView(*vc)->simulateAlert("second"), std::optional<bool>(true));
    EXPECT_TRUE(alert->tapAction(c.expected));
    page.loop().advance(1);
    EXPECT_EQ(vc->presentedViewController(), nullptr);
  }
}

TEST(ViewControllerSetUp, AnAlertThatCannotShowIsAnsweredAtOnce) {
  Page page(Value{{"is_nav_menu", "1"}});
  auto vc = page.load();  // not on a window
  auto answered = failureWebView(*vc)->simulateAlert("x");
  page.loop().runUntilIdle();
  // A missing answer counts as false, so the test fails if the alert is neither shown nor
  // answered.
  EXPECT_TRUE(answered.value_or(false));
}

TEST(ViewControllerSetUp, ObservesThePageNotificationsUntilItGoes) {
  Page page(Value{{"is_nav_menu", "1"}});
  auto& center = page.ctx().notificationCenter();
  const std::vector<std::string> names = {
      "TabBarClick",        "TabBarFunctionClick",
      "QRCodeResult",       "QRCodeResult12",
      "functionHVKWebview", "tabbarcolor",
      "StatusBarHidden",    "SuspersionBtnClick",
      "setCopyrightBtn",    ViewController::kKeyboardWillShowNotification};
  // Others on the same context may observe these names as well, so the test compares differences
  // and not absolute counts.
  std::vector<std::size_t> before;
  for (const auto& n : names) before.push_back(center.observerCount(n));
  {
    // The inner scope ends the controller's life. Each count has to fall back to its first value
    // afterwards, or a later post would reach a controller that is gone.
    auto vc = page.load();
    for (std::size_t i = 0; i < names.size(); ++i)
      EXPECT_EQ(center.observerCount(names[i]), before[i] + 1) << names[i];
    center.post("TabBarClick", "1");  // heard while the page lives
  }
  for (std::size_t i = 0; i < names.size(); ++i)
    EXPECT_EQ(center.observerCount(names[i]), before[i]) << names[i];
}

TEST(ViewControllerSetUp, TabPageShowsTheTabBarAndAPushedPageHidesIt) {
  Page page(withTabBar(Value::object()));
  auto first = page.load();
  auto pushed = page.load();
  // `first` is the root of a navigation stack inside a tab, which is what makes it a tab item. The
  // appearance calls are made by hand, since nothing here is on a window.
  auto nav = std::make_shared<ui::NavigationController>(first);
  auto tabs = std::make_shared<ui::TabBarController>();
  tabs->setViewControllers({nav});
  EXPECT_TRUE(first->isTabItemVC());
  first->viewWillAppear(false);
  EXPECT_TRUE(SliderViewController::sharedSliderController().showTabBar);

  // The pushed page sits in the same tab but is not the root of its stack, so it counts as no tab
  // item and its appearance takes the tab bar away.
  nav->pushViewController(pushed, false);
  EXPECT_FALSE(pushed->isTabItemVC());
  pushed->viewWillAppear(false);
  EXPECT_FALSE(SliderViewController::sharedSliderController().showTabBar);

  // Outside a navigation stack a page is no tab item.
  EXPECT_FALSE(page.load()->isTabItemVC());
}

TEST(ViewControllerSetUp, NetworkStateIsTheInternetConnectionsNotTheProbeHosts) {
  Page page(Value::object());
  auto vc = page.load();
  ASSERT_NE(vc->hostReach(), nullptr);
  using S = fnd::Reachability::Status;
  // Wi-Fi and mobile data both count as having a network. In each round the other two objects are
  // forced to the opposite state, so an answer taken from either of them would be wrong in all
  // three rows.
  for (auto [status, expected] : {std::pair{S::NotReachable, false}, std::pair{S::ReachableViaWiFi, true},
                                  std::pair{S::ReachableViaWWAN, true}}) {
    page.ctx().internetReachability().setForcedStatus(status);
    // The probe host says the opposite and is not asked.
    vc->hostReach()->setForcedStatus(expected ? S::NotReachable : S::ReachableViaWiFi);
    page.ctx().reachability().setForcedStatus(expected ? S::NotReachable : S::ReachableViaWiFi);
    EXPECT_EQ(vc->isHaveNet(), expected);
  }
  // Asking for the network state and changing it leaves the retry counter and the observer flag at
  // their start values.
  EXPECT_FALSE(vc->isObserver);
  EXPECT_EQ(vc->reloadTimes, 0);
}

// ---- Share data ----

// The scripts a share reads the page with, in their order, as pages know them.
const std::string kShareTitle = "document.getElementsByClassName('QVBTitle')[0].innerHTML";
const std::string kShareImage = "document.getElementsByClassName('QVBimg')[0].src";
const std::string kShareContent = "document.getElementsByClassName('QVBContent')[0].innerHTML";
// Taken from the controller itself, so the test checks when this script is run and not how it is
// worded.
const std::string kShareDescription = ViewController::kDescriptionScript;

// `page` prepares what the web view answers to each script. `image` is optional because no image
// and an empty address are different results, and `askedDescription` tells whether the fourth
// script may be run.
struct ShareCase {
  const char* name;
  std::function<void(web::HeadlessWebView&)> page;
  std::string title;
  std::optional<std::string> image;
  std::string content;
  bool askedDescription;
};

TEST(ViewControllerShare, CollectsTheShareDataOfThePage) {
  const web::Error noElement =
      web::Error::withCode(web::errors::kJavaScriptResultTypeIsUnsupported, "no element");
  // Stands for a page without the marked elements: reading a property of a missing first element
  // fails, so each of the three scripts ends in an error and not in an empty value.
  auto none = [noElement](web::HeadlessWebView& w) {
    w.setScriptError("QVBTitle", noElement);
    w.setScriptError("QVBimg", noElement);
    w.setScriptError("QVBContent", noElement);
  };
  // The title falls back to the document's. The content falls back first to the description and
  // then to the document's title, and the description is asked for only if the marked content is
  // missing or empty. For the image an error leaves it unset, while a null result gives empty
  // text.
  std::vector<ShareCase> cases = {
      {"marked page",
       [](web::HeadlessWebView& w) {
         w.setScriptResult("QVBTitle", "标题");
         w.setScriptResult("QVBimg", "http://127.0.0.1/a.png");
         w.setScriptResult("QVBContent", "正文");
       },
       "标题", "http://127.0.0.1/a.png", "正文", false},
      {"nothing marked, no description", none, "Doc title", std::nullopt, "Doc title", true},
      {"empty content falls back to the description",
       [](web::HeadlessWebView& w) {
         w.setScriptResult("QVBTitle", nullptr);
         w.setScriptResult("QVBimg", nullptr);
         w.setScriptResult("QVBContent", "");
         w.setScriptResult("return myFunction();", "描述");
       },
       "Doc title", "", "描述", true},
  };
  for (const ShareCase& c : cases) {
    SCOPED_TRACE(c.name);
    Page page(Value::object());
    auto vc = page.load([](ViewController& v) { v.setBeginUrl("http://127.0.0.1/page"); });
    auto web = pageWebView(*vc);
    web::HeadlessWebView::LoadOptions load;
    load.title = "Doc title";
    web->simulateLoad("http://127.0.0.1/page", load);
    // Lets the load's own work finish before the answers are prepared and the scripts counted, so
    // that none of it is taken for part of the share.
    page.loop().runUntilIdle();
    c.page(*web);
    std::size_t scriptsBefore = web->evaluatedScripts().size();

    std::vector<ShareMsg> got;
    // Answers come back through the run loop, so the callback runs only once the loop does, and
    // `got` has to live until then.
    vc->getshareMsg([&](const ShareMsg& m) { got.push_back(m); });
    EXPECT_TRUE(got.empty());  // never inside the call
    page.loop().runUntilIdle();
    // Exactly one call, though the data is gathered from three or four separate scripts.
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].title, c.title);
    EXPECT_EQ(got[0].imageurl, c.image);
    EXPECT_EQ(got[0].content, c.content);
    EXPECT_EQ(got[0].targetUrl, "http://127.0.0.1/page");
    // Cuts off the scripts run before the share, then compares the rest in order, so a needless
    // description script fails the test just as a missing one does.
    std::vector<std::string> asked(web->evaluatedScripts().begin() + scriptsBefore,
                                   web->evaluatedScripts().end());
    std::vector<std::string> expected = {kShareTitle, kShareImage, kShareContent};
    if (c.askedDescription) expected.push_back(kShareDescription);
    EXPECT_EQ(asked, expected);
  }
}

TEST(ViewControllerSetUp, APageThatScrolledForTheKeyboardReturnsWhereItWas) {
  Page page(Value::object());
  auto vc = page.load();
  auto& scroll = pageWebView(*vc)->scrollView();
  // Tall enough for both offsets below to lie within the range the page can scroll.
  scroll.setContentSize({375, 3000});
  scroll.setContentOffset({0, 120});
  // The offset of 120 has to be noted at this moment, before the page moves its field into view;
  // when the keyboard hides, the page returns to it and not to 480.
  page.ctx().notificationCenter().post(ViewController::kKeyboardWillShowNotification);
  scroll.setContentOffset({0, 480});  // the page scrolls its field into view
  page.ctx().notificationCenter().post(ViewController::kKeyboardWillHideNotification);
  EXPECT_EQ(scroll.contentOffset().y, 120);
}

}  // namespace
}  // namespace qvb
