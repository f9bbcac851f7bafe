// The native pages under the tab bar: the bar follows whether they are a
// tab's root, and function taps reach only the page of the selected tab.

#include <gtest/gtest.h>

#include "pages/ClassificationListViewController.h"
#include "pages/ListViewController.h"
#include "pages/MainViewController.h"
#include "pages/TabBarHost.h"
#include "shell/TabBarFixture.h"
#include "support/LogCapture.h"
#include "ui/NavigationController.h"

namespace qvb::test {
namespace {

using fnd::Value;

// Tabs 0 to 2 each match one of the native patterns, so their pages are built natively; tab 3
// carries function "7" and serves as the function button in the tests. The list tab's address ends
// in 3 where its pattern has the wildcard, and the page later reports that part as its param.
Value nativeTabs() {
  return Value{{"nativeMainMatchUrl", "https://shop.example/home"},
               {"nativeListMatchUrl", "https://shop.example/list/*"},
               {"nativeLinkageMatchUrl", "https://shop.example/kinds"},
               {"Tabbar", Value{tab("https://shop.example/home"), tab("https://shop.example/list/3"),
                                tab("https://shop.example/kinds"), tab("https://shop.example/f", "7")}}};
}

// Gives null when the tab's bottom page is of another class, so a caller must check the result.
// The cast to the navigation controller is not checked, so tab i must exist and hold one.
template <class Page>
std::shared_ptr<Page> rootOf(GXViewController& tabs, std::size_t i) {
  auto nav = std::dynamic_pointer_cast<ui::NavigationController>(tabs.viewControllers()[i]);
  return std::dynamic_pointer_cast<Page>(nav->viewControllers()[0]);
}

TEST(TabBarPages, TabIndexOfAPageAndItsContainer) {
  TabBarFixture f(nativeTabs());
  auto& tabs = f.load();
  auto list = rootOf<ListViewController>(tabs, 1);
  ASSERT_TRUE(list);
  EXPECT_EQ(TabBarHost::tabIndexOf(*list), 1);
  EXPECT_EQ(TabBarHost::tabIndexOf(*tabs.viewControllers()[2]), 2);
  EXPECT_EQ(TabBarHost::of(*list), &tabs);
  ui::ViewController alone;
  // A controller outside the tabs also reads 0, so 0 alone does not tell the first tab from no
  // tab.
  EXPECT_EQ(TabBarHost::tabIndexOf(alone), 0);
  EXPECT_EQ(list->param(), "3");
}

TEST(TabBarPages, TabRootShowsTheBarAndAPushedPageHidesIt) {
  TabBarFixture f(nativeTabs());
  auto& tabs = f.load();
  f.button(1).touchDown();
  f.loop().advance(1);
  EXPECT_FALSE(tabs.tabBarView->isHidden());
  auto nav = std::dynamic_pointer_cast<ui::NavigationController>(tabs.viewControllers()[1]);
  nav->pushViewController(std::make_shared<ListViewController>(), false);
  f.loop().advance(1);
  EXPECT_TRUE(tabs.tabBarView->isHidden());
  // A hidden bar is parked at the view's lower edge, 667; shown, it stands its own 49 points
  // higher, at 618.
  EXPECT_EQ(tabs.tabBarView->y(), 667);
  nav->popViewControllerAnimated(false);
  f.loop().advance(1);
  EXPECT_FALSE(tabs.tabBarView->isHidden());
  EXPECT_EQ(tabs.tabBarView->y(), 618);
}

TEST(TabBarPages, FunctionTapsReachOnlyTheSelectedTabsPage) {
  TabBarFixture f(nativeTabs());
  auto& tabs = f.load();
  // The visits end on tab 0, so home is selected for the first function tap. What the pages log
  // while being visited falls before the capture below and is not counted.
  for (std::size_t i : {1u, 2u, 0u}) {
    tabs.selectedIndex(static_cast<std::int64_t>(i));
    f.loop().advance(1);
  }
  LogCapture log(LogCapture::Log);
  f.button(3).touchDown();
  // The home page reloads.
  EXPECT_EQ(log.count("MainViewController: no data address"), 1);
  // The count runs on from the first tap, so a 1 that stays 1 means the home page, though loaded,
  // did not reload again.
  tabs.selectedIndex(2);
  f.button(3).touchDown();
  // The classification page takes no function taps.
  EXPECT_EQ(log.count("MainViewController: no data address"), 1);
  EXPECT_EQ(log.count("page function"), 0);
}

}  // namespace
}  // namespace qvb::test
