// The floating menu through the container's panel reaching the web pages of a
// tab bar: before any tab tap it acts on the home tab ("HomePage").

#include <gtest/gtest.h>

#include <algorithm>

#include "shell/SliderViewController.h"
#include "views/SuspersionShowView.h"
#include "web_pages/TabPagesFixture.h"

namespace qvb::test {
namespace {

TEST(FloatMenuPages, BeforeAnyTabTapTheMenuActsOnTheHomeTabThenOnTheLastTapped) {
  Value tabs = Value::array();
  for (const char* path : {"/a", "/b", "/c"})
    tabs.push_back(Value{
        {"btn_txt", path}, {"btn_url", std::string("http://127.0.0.1") + path}, {"btn_function", "\"\""}});
  // HomePage counts from zero, so "2" is the third tab, "/c". Of the menu items, function "7"
  // reloads the page and "11" runs the item's floatMenuItemJs.
  TabPages t(Value{
      {"Tabbar", tabs},
      {"HomePage", "2"},
      {"isFloatMenu", "1"},
      {"floatMenuList", Value::array({Value{{"floatMenuItemTitle", "刷新"}, {"floatMenuItemFunction", "7"}},
                                      Value{{"floatMenuItemTitle", "脚本"},
                                            {"floatMenuItemFunction", "11"},
                                            {"floatMenuItemJs", "menu()"}}})}});
  std::vector<std::shared_ptr<ViewController>> pages{t.page(0), t.page(1), t.page(2)};
  auto& container = SliderViewController::sharedSliderController();
  container.getBtnData();
  // The panel is opened anew for each choice and the tap goes to its input at that index. A failed
  // ASSERT_TRUE leaves only this lambda, not the test.
  auto choose = [&](std::size_t item) {
    container.btnClick();
    auto panel = container.floatPanel();
    ASSERT_TRUE(panel);
    panel->inputs().at(item)->tap();
    t.loop().advance(1);
  };
  auto reloads = [&] {
    std::vector<int> counts;
    for (auto& page : pages) counts.push_back(pageWebView(*page)->reloadCount());
    return counts;
  };

  choose(0);
  EXPECT_EQ(reloads(), (std::vector<int>{0, 0, 1}));
  // Posting the notification stands in for a tap on tab 1, and from here on the menu must act on
  // that page.
  t.ctx().notificationCenter().post("TabBarClick", "1", Value{{"refreshMode", "0"}});
  choose(1);
  EXPECT_EQ(pageWebView(*pages[1])->evaluatedScripts().back(), "menu()");
  // The home page is checked as well, because a script sent to both pages would pass the check
  // above.
  const auto& others = pageWebView(*pages[2])->evaluatedScripts();
  EXPECT_EQ(std::count(others.begin(), others.end(), "menu()"), 0);
}

}  // namespace
}  // namespace qvb::test
