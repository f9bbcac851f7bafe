// The secondary page: its bar on plain and notched phones and when turned,
// its colours, how it is shown from a page with or without a navigation
// stack, and how back and swipe leave it.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ui/AlertController.h"
#include "ui/Application.h"
#include "ui/NavigationController.h"
#include "ui/Window.h"
#include "web/QRCodeResultController.h"
#include "web_pages/PageFixture.h"

namespace qvb::test {
namespace {

using ui::InterfaceOrientation;

// Opens secondary pages over a main page and checks their layout, colours, title and ways out.
// Shown supplies a main page without a navigation stack, so the page is presented there; the stack
// test builds its own navigation controller to see it pushed. The two helpers reach into the
// opened page, one for its headless web view, whose history and loads a test can set or read, the
// other for its layout numbers. The last tests send scan results as notifications and tell a new
// secondary page from a load in the main one.
std::shared_ptr<web::HeadlessWebView> secondaryWebView(QRCodeResultController& page) {
  return std::dynamic_pointer_cast<web::HeadlessWebView>(page.myWebView()->myWebView());
}

// Lays the page out first, so the numbers belong to the current orientation and not to the one
// before a turn. Their order is the one the expected lists use.
std::vector<double> geometry(QRCodeResultController& page) {
  page.view()->layoutIfNeeded();
  return {page.navHight.constant(),   page.navBtnTop.constant(),     page.leftBtnL.constant(),
          page.webViewTop.constant(), page.webViewBottom.constant(), page.myWebView()->frame().maxY()};
}

// A main page without a tab bar as the key window's root.
struct Shown {
  // The window is made key and visible before a test opens something, so there is a visible main
  // page to present from.
  explicit Shown(Value config, std::string profile = kPlain) : page(std::move(config), std::move(profile)) {
    main = page.load([](ViewController& v) { v.setBeginUrl("http://127.0.0.1/main"); });
    window = std::make_shared<ui::Window>();
    window->setRootViewController(main);
    window->makeKeyAndVisible();
  }
  Page page;
  std::shared_ptr<ViewController> main;
  std::shared_ptr<ui::Window> window;
};

TEST(SecondaryPage, TheBarFollowsThePhoneAndItsOrientation) {
  struct Case {
    const char* profile;
    std::vector<double> portrait, landscape;
  };
  // navHight, navBtnTop, leftBtnL, webViewTop, webViewBottom, web view's bottom
  const Case cases[] = {
      {kPlain, {64, 20, 0, 0, 0, 667}, {44, 0, 0, 0, 0, 375}},
      {kNotched, {88, 44, 0, 0, 34, 812 - 34}, {44, 0, 25, 0, 20, 375 - 20}},
  };
  // On the notched phone the web view ends 34 points above the bottom in portrait, 812 - 34 = 778,
  // and 20 above it in landscape, 375 - 20 = 355. On the plain phone it reaches the edge both
  // ways.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.profile);
    Shown s(Value{{"is_nav_menu", "1"}, {"NavBarAlpha", "1"}}, c.profile);
    auto page = openSecondaryPage("http://127.0.0.1/second");
    ASSERT_TRUE(page);
    EXPECT_EQ(geometry(*page), c.portrait);
    ui::Application::shared().setStatusBarOrientation(InterfaceOrientation::LandscapeRight);
    EXPECT_EQ(geometry(*page), c.landscape);
    // Checks that the inset really moves the button: 25 points in on a notched phone lying on its
    // side, 0 on a plain one.
    EXPECT_EQ(page->leftButton()->frame().x(), c.landscape[2]);
    ui::Application::shared().setStatusBarOrientation(InterfaceOrientation::Portrait);
    // Turning back must restore the first numbers exactly, so nothing from landscape may stay
    // behind.
    EXPECT_EQ(geometry(*page), c.portrait);
  }
}

TEST(SecondaryPage, ASeeThroughBarLetsThePageRunUnderIt) {
  Shown s(Value{{"is_nav_menu", "1"}, {"NavBarAlpha", "0.5"}});
  auto page = openSecondaryPage("http://127.0.0.1/second");
  ASSERT_TRUE(page);
  page->view()->layoutIfNeeded();
  // The web view's top is measured from the bar's lower edge. With a bar of 64, an offset of -64
  // puts the page at 64 - 64 = 0, the top of the screen.
  EXPECT_EQ(page->webViewTop.constant(), -64);
  EXPECT_EQ(page->myWebView()->frame().y(), 0);
}

TEST(SecondaryPage, ColoursComeFromTheConfiguration) {
  struct Case {
    const char* name;
    Value config;
    bool showNavView;
    ui::Color bar;
    bool lineHidden;
  };
  // Without a nav menu the bar takes the status bar colour and hides its line. Asking for the
  // close bar brings the line back and takes "NavBarBgColor" instead, unless the status bar colour
  // is still its placeholder, which gives the built-in 0x0099FF.
  const Case cases[] = {
      {"nav menu, colour type",
       Value{{"is_nav_menu", "1"},
             {"navBackgroundType", "0"},
             {"NavBarAlpha", "1"},
             {"NavBarBgColor", "0x112233"}},
       false, ui::Color::rgb255(0x11, 0x22, 0x33), false},
      {"a leading # reads as black",
       Value{{"is_nav_menu", "1"},
             {"navBackgroundType", "0"},
             {"NavBarAlpha", "1"},
             {"NavBarBgColor", "#FF0000"}},
       false, ui::Color::rgb255(0, 0, 0), false},
      {"no nav menu: the status bar colour", Value{{"NavBarAlpha", "1"}, {"StatusBarColor", "0x00FF00"}},
       false, ui::Color::rgb255(0, 0xFF, 0), true},
      {"close bar over an unfilled placeholder",
       Value{{"NavBarAlpha", "1"}, {"StatusBarColor", "_StatusBarColor"}}, true,
       ui::Color::rgb255(0, 0x99, 0xFF), false},
      {"close bar",
       Value{{"NavBarAlpha", "1"}, {"StatusBarColor", "0x00FF00"}, {"NavBarBgColor", "0x0000FF"}}, true,
       ui::Color::rgb255(0, 0, 0xFF), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Shown s(c.config);
    SecondaryPageOptions options;
    // Set by the opener and not by the configuration, so the same settings can give a page with or
    // without the close bar.
    options.showNavView = c.showNavView;
    auto page = openSecondaryPage("http://127.0.0.1/second", options);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->navView()->backgroundColor(), c.bar);
    EXPECT_EQ(page->navBarLineView()->isHidden(), c.lineHidden);
  }
}

TEST(SecondaryPage, WithoutANavigationStackItIsPresentedAndBackDismissesIt) {
  Shown s(Value{{"is_nav_menu", "1"}, {"NavBarAlpha", "1"}});
  SecondaryPageOptions options;
  options.title = "Red packet";
  // Names the presenting page, which has no navigation controller, so presenting is what remains.
  options.from = s.main.get();
  auto page = openSecondaryPage("http://127.0.0.1/second", options);
  ASSERT_TRUE(page);
  EXPECT_EQ(s.main->presentedViewController(), page);
  EXPECT_EQ(page->modalPresentationStyle(), ui::ModalPresentationStyle::FullScreen);
  EXPECT_EQ(page->titleLabel()->text(), "Red packet");
  auto web = secondaryWebView(*page);
  // Opening loads the address once; a second load would show up in this count.
  ASSERT_EQ(web->loadedRequests().size(), 1u);
  EXPECT_EQ(web->loadedRequests()[0].url, "http://127.0.0.1/second");

  // Back goes through the page's history first.
  web->setBackForwardList({"http://127.0.0.1/first"}, {});
  page->back();
  EXPECT_EQ(web->goBackCount(), 1);
  EXPECT_EQ(s.main->presentedViewController(), page);

  // With the history empty, the same call now closes the page.
  web->setBackForwardList({}, {});
  page->back();
  s.page.loop().advance(1);
  EXPECT_FALSE(s.main->presentedViewController());
}

TEST(SecondaryPage, OnANavigationStackItIsPushedAndBackOrASwipePopsIt) {
  for (bool swipe : {false, true}) {
    SCOPED_TRACE(swipe ? "swipe" : "back");
    Page p(Value{{"is_nav_menu", "1"}, {"NavBarAlpha", "1"}});
    auto main = p.load();
    auto nav = std::make_shared<ui::NavigationController>(main);
    auto window = std::make_shared<ui::Window>();
    window->setRootViewController(nav);
    window->makeKeyAndVisible();
    SecondaryPageOptions options;
    options.from = main.get();
    auto page = openSecondaryPage("http://127.0.0.1/second", options);
    ASSERT_TRUE(page);
    // Gives the animated push time to finish before the stack is examined and left again.
    p.loop().advance(1);
    ASSERT_EQ(nav->topViewController(), page);
    EXPECT_FALSE(nav->presentedViewController());
    // The swipe handler is called directly, and must end in the same place as back() does when
    // there is no history.
    if (swipe)
      page->handleSwipeFrom();
    else
      page->back();
    p.loop().advance(1);
    EXPECT_EQ(nav->topViewController(), main);
  }
}

TEST(SecondaryPage, TheTitleIsThePagesOwnUntilAnOpenerGivesOne) {
  Shown s(Value{{"is_nav_menu", "1"}, {"NavBarAlpha", "1"}});
  auto page = openSecondaryPage("http://127.0.0.1/second");
  ASSERT_TRUE(page);
  // The opener gave no title, so the one reported by the finished load goes into the bar.
  secondaryWebView(*page)->simulateLoad("http://127.0.0.1/second", {.title = "Page title"});
  EXPECT_EQ(page->titleLabel()->text(), "Page title");
}

TEST(SecondaryPage, PageCommandsForTheTabBarAndButtonsAreNotItsToAnswer) {
  Page p(Value::object());
  // Built without being opened, as the question is just which delegate members it claims to
  // implement.
  QRCodeResultController page;
  using J = HVKJSDelegate::Member;
  for (J member : {J::JsHiddenTabbar, J::JsChangeTabbarBtnTitle, J::JsCtrlNavLeftBtnFun, J::JsShowLeftView})
    EXPECT_FALSE(page.implements(member));
  EXPECT_TRUE(page.implements(J::JsHiddenNavBar));
  EXPECT_FALSE(page.implements(HVKWebViewDelegate::Member::DidFailLoad));
}

TEST(SecondaryPage, QRCodeResult12OpensHttpAddressesAndShowsOtherText) {
  Shown s(Value{{"is_nav_menu", "1"}, {"NavBarAlpha", "1"}});
  s.page.ctx().notificationCenter().post("QRCodeResult12", Value{{"urlString", "not an address"}});
  auto alert = std::dynamic_pointer_cast<ui::AlertController>(s.main->presentedViewController());
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->message(), "not an address");
  // Closed first, because the main page must be free before it can present the page for the next
  // notification.
  alert->dismissViewControllerAnimated(false);

  s.page.ctx().notificationCenter().post("QRCodeResult12", Value{{"urlString", "http://127.0.0.1/advert"}});
  auto page = std::dynamic_pointer_cast<QRCodeResultController>(s.main->presentedViewController());
  ASSERT_TRUE(page);
  EXPECT_EQ(page->beginUrl, "http://127.0.0.1/advert");
}

TEST(SecondaryPage, QRCodeResultRetitlesThePageAndLoadsHttpAddressesInIt) {
  Shown s(Value{{"is_nav_menu", "1"}, {"NavBarAlpha", "1"}});
  auto web = pageWebView(*s.main);
  // The main page has loaded its own address by now, so the test counts from here and expects
  // exactly one more.
  const std::size_t before = web->loadedRequests().size();
  s.page.ctx().notificationCenter().post(
      "QRCodeResult", Value{{"urlString", "https://127.0.0.1/scan"}, {"title", "Scanned"}});
  EXPECT_EQ(s.main->titleLabel()->text(), "Scanned");
  ASSERT_EQ(web->loadedRequests().size(), before + 1);
  EXPECT_EQ(web->loadedRequests().back().url, "https://127.0.0.1/scan");
  // This is the difference from "QRCodeResult12": the address loads in the main page's own web
  // view and no secondary page opens.
  EXPECT_FALSE(s.main->presentedViewController());
}

}  // namespace
}  // namespace qvb::test
