// The tab bar as it loads: entries and their pages, the bar's geometry on
// plain and notched phones in both orientations, the buttons' layout.

#include <gtest/gtest.h>

#include "pages/ClassificationListViewController.h"
#include "pages/ListViewController.h"
#include "pages/MainViewController.h"
#include "pages/PersonViewController.h"
#include "shell/RootNavigationContoller.h"
#include "shell/TabBarFixture.h"
#include "ui/NavigationController.h"
#include "web/QRCodeResultController.h"
#include "web/ViewController.h"

namespace qvb::test {
namespace {

using fnd::Value;
using ui::InterfaceOrientation;

// The tolerance absorbs rounding in fractional frames, such as a quarter of 375.
void expectRect(const ui::Rect& r, double x, double y, double w, double h) {
  EXPECT_NEAR(r.x(), x, 1e-3);
  EXPECT_NEAR(r.y(), y, 1e-3);
  EXPECT_NEAR(r.width(), w, 1e-3);
  EXPECT_NEAR(r.height(), h, 1e-3);
}

TEST(TabBarLayout, PlainPhonePortraitBarButtonsImageAndTitle) {
  TabBarFixture f(Value{{"Tabbar", fourPageTabs()}});
  auto& tabs = f.load();
  // The bar sits at the bottom edge, 667 - 49 = 618, and four buttons share its width: 375 / 4 =
  // 93.75.
  expectRect(tabs.tabBarView->frame(), 0, 618, 375, 49);
  for (int i = 0; i < 4; ++i) expectRect(f.button(i).frame(), 93.75 * i, 0, 93.75, 49);
  auto& b = f.button(1);
  b.layoutIfNeeded();
  ui::Rect image = b.imageView().frame();
  // Centred across the button: (93.75 - 24) / 2 = 34.875. Downwards the image is centred in the
  // upper 60 percent: 49 * 0.6 = 29.4 and (29.4 - 24) / 2 = 2.7.
  EXPECT_NEAR(image.x(), 34.875, 1e-3);
  EXPECT_NEAR(image.y(), 2.7, 1e-3);
  EXPECT_EQ(image.size, (ui::Size{24, 24}));
  // The title has the other 40 percent, 49 * 0.4 = 19.6, and starts one point below the image's
  // part, at 29.4 + 1 = 30.4.
  expectRect(b.titleLabel().frame(), 0, 30.4, 93.75, 19.6);
  EXPECT_EQ(b.titleLabel().font().pointSize, 11);
}

TEST(TabBarLayout, ImageOnlyAndTitleOnlyStyles) {
  // Style "2" leaves only the image and "3" only the title. The part that remains uses the full
  // height: the image is centred at (49 - 24) / 2 = 12.5, the label fills all 49 points.
  TabBarFixture f(Value{{"Tabbar", Value{tab("https://a.example/", "\"\"", Value{{"item_style", "2"}}),
                                         tab("https://b.example/", "\"\"", Value{{"item_style", "3"}})}},
                        {"tabbar_font", "14"}});
  f.load();
  auto& imageOnly = f.button(0);
  imageOnly.layoutIfNeeded();
  EXPECT_EQ(imageOnly.currentTitle(), "");
  EXPECT_NEAR(imageOnly.imageView().frame().y(), 12.5, 1e-3);
  auto& titleOnly = f.button(1);
  titleOnly.layoutIfNeeded();
  EXPECT_EQ(titleOnly.currentImage(), nullptr);
  expectRect(titleOnly.titleLabel().frame(), 0, 0, 187.5, 49);
  EXPECT_EQ(titleOnly.titleLabel().font().pointSize, 14);
}

TEST(TabBarLayout, BarHeightsByProfileOrientationAndConfiguredHeight) {
  struct Case {
    const char* profile;
    InterfaceOrientation orientation;
    const char* configured;
    ui::Rect bar;
    double buttonHeight;
  };
  // The top edge is the screen height less the bar. The notched phone adds a strip below the
  // buttons, 34 points in portrait and 20 in landscape: 49 + 34 = 83 gives 812 - 83 = 729, and 49
  // + 20 = 69 gives 375 - 69 = 306. A configured height replaces the 49 and not the strip, so "50"
  // gives 84. An empty or negative height falls back to 49.
  const Case cases[] = {
      {kPlainPhone, InterfaceOrientation::Portrait, "", {0, 618, 375, 49}, 49},
      {kPlainPhone, InterfaceOrientation::LandscapeRight, "", {0, 326, 667, 49}, 49},
      {kPlainPhone, InterfaceOrientation::Portrait, "60", {0, 607, 375, 60}, 60},
      {kNotchedPhone, InterfaceOrientation::Portrait, "", {0, 729, 375, 83}, 49},
      {kNotchedPhone, InterfaceOrientation::Portrait, "50", {0, 728, 375, 84}, 50},
      {kNotchedPhone, InterfaceOrientation::Portrait, "-5", {0, 729, 375, 83}, 49},
      {kNotchedPhone, InterfaceOrientation::LandscapeLeft, "", {0, 306, 812, 69}, 49},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.profile) + " " + c.configured);
    TabBarFixture f(Value{{"Tabbar", fourPageTabs()}, {"bottom_menu_height", c.configured}},
                    {c.profile, c.orientation});
    auto& tabs = f.load();
    expectRect(tabs.tabBarView->frame(), c.bar.x(), c.bar.y(), c.bar.width(), c.bar.height());
    // Buttons keep the height without the strip, so they stay clear of the home indicator, and the
    // last one ends exactly at the right edge.
    EXPECT_NEAR(f.button(3).height(), c.buttonHeight, 1e-3);
    EXPECT_NEAR(f.button(3).frame().maxX(), c.bar.width(), 1e-3);
  }
}

TEST(TabBarLayout, NotchedRotationResizesBarAndButtonsAndBack) {
  TabBarFixture f(Value{{"Tabbar", fourPageTabs()}, {"is_copyrightBtn", "1"}}, {kNotchedPhone});
  auto& tabs = f.load();
  auto& app = f.ctx().ui().application();
  // The rotation comes after loading, so existing views have to be resized: 812 / 4 = 203 per
  // button puts the third at 406.
  app.setStatusBarOrientation(InterfaceOrientation::LandscapeRight);
  expectRect(tabs.tabBarView->frame(), 0, 306, 812, 69);
  expectRect(f.button(2).frame(), 406, 0, 203, 49);
  EXPECT_NEAR(tabs.copyrightBtn()->y(), 306 - 20, 1e-3);
  // Turning back must give the first frames again; a layout that adjusted the current frame step
  // by step could drift here.
  app.setStatusBarOrientation(InterfaceOrientation::Portrait);
  expectRect(tabs.tabBarView->frame(), 0, 729, 375, 83);
  expectRect(f.button(2).frame(), 187.5, 0, 93.75, 49);
  EXPECT_NEAR(tabs.copyrightBtn()->y(), 709, 1e-3);
}

TEST(TabBarLayout, PromotionButtonRidesAboveTheBar) {
  {
    TabBarFixture f(Value{{"Tabbar", fourPageTabs()}, {"is_copyrightBtn", "1"}});
    auto& tabs = f.load();
    // The button is 20 points high and rests on the bar: 618 - 20 = 598. On the notched phone it
    // is 729 - 20 = 709.
    expectRect(tabs.copyrightBtn()->frame(), 0, 598, 375, 20);
  }
  TabBarFixture f(Value{{"Tabbar", fourPageTabs()}, {"is_copyrightBtn", "1"}}, {kNotchedPhone});
  auto& tabs = f.load();
  EXPECT_NEAR(tabs.copyrightBtn()->y(), 709, 1e-3);
  // With the bar gone the button drops only as far as the strip: 812 - 34 - 20 = 758.
  tabs.tabBarHidden(true);
  // Above the home indicator while the bar is away.
  EXPECT_NEAR(tabs.copyrightBtn()->y(), 758, 1e-3);
  tabs.tabBarHidden(false);
  EXPECT_NEAR(tabs.copyrightBtn()->y(), 709, 1e-3);
}

TEST(TabBarLayout, EntriesGetPagesAndFunctions) {
  // The entries below are taken in order: a plain web page, one link for each native pattern,
  // where the member link fits the list pattern too, and three entries that open no page of their
  // own.
  Value config{{"nativeMainMatchUrl", "https://shop.example/home/*"},
               {"nativeListMatchUrl", "https://shop.example/list/*"},
               {"nativeMemberMatchUrl", "https://shop.example/list/member*"},
               {"nativeLinkageMatchUrl", "https://shop.example/kinds"},
               {"Tabbar", Value{tab("https://shop.example/page/", "\"\"", Value{{"btn_nav_title", "Page"}}),
                                tab("https://shop.example/home/7", "7"), tab("https://shop.example/list/9"),
                                tab("https://shop.example/list/member1"), tab("https://shop.example/kinds"),
                                tab("https://shop.example/menu", "10"), tab("https://shop.example/x", ""),
                                tab("ftp://shop.example/y")}}};
  TabBarFixture f(config);
  auto& tabs = f.load();
  // Each tab is a navigation controller and its first child is the page. The cast is not checked,
  // so this helper fits only children that are wrapped this way.
  auto root = [&](std::size_t i) {
    return std::dynamic_pointer_cast<ui::NavigationController>(tabs.viewControllers()[i])
        ->viewControllers()[0];
  };
  ASSERT_EQ(tabs.viewControllers().size(), 8u);
  EXPECT_EQ(tabs.viewControllers()[0]->className(), "RootNavigationContoller");

  auto page = std::dynamic_pointer_cast<RecordedWebPage>(root(0));
  ASSERT_TRUE(page);
  // The configured link ends in "/", the page gets it without.
  EXPECT_EQ(page->settings.beginUrl, "https://shop.example/page");
  EXPECT_TRUE(page->settings.loadUrl);
  EXPECT_EQ(page->settings.title, "Page");
  EXPECT_EQ(f.button(0).function(), "indexUrl");

  auto home = std::dynamic_pointer_cast<MainViewController>(root(1));
  ASSERT_TRUE(home);
  EXPECT_EQ(home->param(), "7");
  EXPECT_EQ(home->myTitle(), "Nav");
  // The entry was configured with function "7", but a link that matches a native page turns the
  // button into an ordinary page button.
  EXPECT_EQ(f.button(1).function(), "indexUrl");
  EXPECT_TRUE(std::dynamic_pointer_cast<ListViewController>(root(2)));
  // Matching both the list and the member pattern: the later one wins.
  EXPECT_TRUE(std::dynamic_pointer_cast<PersonViewController>(root(3)));
  EXPECT_TRUE(std::dynamic_pointer_cast<ClassificationListViewController>(root(4)));

  // Three different reasons lead here: a function of its own ("10"), an empty function, and a link
  // that is not a web address. Each still gets a child that loads nothing, so button and child
  // keep the same index.
  for (std::size_t i : {5u, 6u, 7u}) {
    auto placeholder = std::dynamic_pointer_cast<RecordedWebPage>(root(i));
    ASSERT_TRUE(placeholder);
    EXPECT_EQ(placeholder->settings.beginUrl, "");
    EXPECT_FALSE(placeholder->settings.loadUrl);
  }
  EXPECT_EQ(f.button(5).function(), "10");
  EXPECT_EQ(f.button(6).function(), "");
  EXPECT_EQ(f.button(7).function(), "\"\"");
  EXPECT_EQ(tabs.bottomItems().size(), 8u);
}

TEST(TabBarLayout, SeparatorBackgroundAndBadEntries) {
  // The text and the number are not dictionaries and are skipped, which leaves two tabs.
  Value tabsConfig{tab("https://a.example/"), "not a dictionary", 7, tab("https://b.example/")};
  TabBarFixture f(Value{{"Tabbar", tabsConfig},
                        {"tabBackgroundType", "0"},
                        {"TabbarBgColor", "ff0000"},
                        {"TabbarAlpha", "0.8"},
                        {"TabBarLineColor", "00ff00"}});
  auto& tabs = f.load();
  EXPECT_EQ(tabs.tabBarCount(), 2);
  ui::View* line = tabs.tabBarView->viewWithTag(GXViewController::kLineTag);
  ASSERT_TRUE(line);
  // Last among the subviews means drawn on top, so the buttons cannot cover the line.
  EXPECT_EQ(tabs.tabBarView->subviews().back().get(), line);
  // Hidden because the bar is not opaque at alpha 0.8. The line exists all the same, since a later
  // change of opacity can bring it back.
  EXPECT_TRUE(line->isHidden());
  EXPECT_EQ(line->frame(), (ui::Rect{0, 0, 375, 0.5}));
  EXPECT_EQ(tabs.tabBarView->backgroundColor(), (ui::Color{1, 0, 0, 0.8}));
  EXPECT_NEAR(tabs.tabAlpha, 0.8, 1e-6);
  // A configured colour counts as the lasting one from the start, alpha included.
  EXPECT_EQ(tabs.tabForeverColor, tabs.tabBarView->backgroundColor());
  // The built-in bar is hidden, as tabBarView takes its place.
  EXPECT_TRUE(tabs.tabBar()->isHidden());
}

TEST(TabBarLayout, HomePageSelectsTabOnlyWhenItNamesAButton) {
  struct Case {
    const char* home;
    std::size_t selected;
  };
  // Four tabs have the indexes 0 to 3, so "4" is just past the end. It and "-1" leave the first
  // tab selected.
  for (const auto& c : {Case{"2", 2}, Case{"4", 0}, Case{"-1", 0}, Case{"", 0}}) {
    SCOPED_TRACE(c.home);
    TabBarFixture f(Value{{"Tabbar", fourPageTabs()}, {"HomePage", c.home}});
    auto& tabs = f.load();
    EXPECT_EQ(tabs.selectedIndex(), c.selected);
    // The comparison and the "or" bind before the "?": one click is expected for "2" and for an
    // empty value, none for "4" and "-1". A number without a button therefore shows the first tab
    // but announces nothing.
    EXPECT_EQ(f.posted.size(), std::string(c.home) == "2" || std::string(c.home).empty() ? 1u : 0u);
  }
}

TEST(TabBarLayout, WithoutEntriesTheMainPageIsTheOnlyChild) {
  TabBarFixture f(Value{{"Tabbar", Value::array()}, {"MainUrl", "https://main.example/"}});
  auto& tabs = f.load();
  ASSERT_EQ(tabs.viewControllers().size(), 1u);
  // Here the page is the child itself, with no navigation controller around it, and the address
  // keeps its closing "/".
  auto page = std::dynamic_pointer_cast<RecordedWebPage>(tabs.viewControllers()[0]);
  ASSERT_TRUE(page);
  EXPECT_EQ(page->settings.beginUrl, "https://main.example/");
  EXPECT_TRUE(page->settings.loadUrl);
  EXPECT_EQ(tabs.tabButton(0), nullptr);
}

}  // namespace
}  // namespace qvb::test

namespace qvb::test {
namespace {

TEST(TabBarLayout, LaunchMakesWebPagesStyledAndASecondaryPromotionPage) {
  TabBarFixture f(Value{{"Tabbar", fourPageTabs()}});
  // Replaces the recording maker that the fixture installed. The test never calls load() but asks
  // the maker for pages directly; the fixture's destructor clears the maker afterwards.
  GXViewController::setWebPageMaker(AppDelegate::tabPageMaker());
  auto make = AppDelegate::tabPageMaker();
  WebTabPage tabPage;
  tabPage.beginUrl = "https://shop.example/a";
  tabPage.loadUrl = true;
  tabPage.title = "A";
  tabPage.titleColor = ui::Color{1, 0, 0, 1};
  tabPage.navBgColor = ui::Color{0, 0, 1, 1};
  // The first argument decides the class: "myView" gives the main web container, "qrcode" the
  // secondary page used for the promotion.
  auto page = std::dynamic_pointer_cast<ViewController>(make("myView", tabPage));
  ASSERT_TRUE(page);
  EXPECT_EQ(page->beginUrl(), "https://shop.example/a");
  EXPECT_TRUE(page->loadUrl);
  EXPECT_EQ(page->title(), "A");
  EXPECT_EQ(page->titleColor(), (ui::Color{1, 0, 0, 1}));
  EXPECT_EQ(page->navBgColor(), (ui::Color{0, 0, 1, 1}));

  WebTabPage promotion;
  promotion.beginUrl = "https://promo.example/";
  promotion.title = "Red";
  auto secondary = std::dynamic_pointer_cast<QRCodeResultController>(make("qrcode", promotion));
  ASSERT_TRUE(secondary);
  EXPECT_EQ(secondary->beginUrl, "https://promo.example/");
  EXPECT_EQ(secondary->title(), "Red");

  // Untouched settings describe the placeholder of a tab without a page: an empty address and no
  // loading.
  auto placeholder = std::dynamic_pointer_cast<ViewController>(make("myView", WebTabPage{}));
  ASSERT_TRUE(placeholder);
  EXPECT_EQ(placeholder->beginUrl(), "");
  EXPECT_FALSE(placeholder->loadUrl);
}

}  // namespace
}  // namespace qvb::test
