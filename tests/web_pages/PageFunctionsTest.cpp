// The page functions by code: the navigation buttons' integer reading, the
// function tabs, "functionHVKWebview", tab taps and the floating menu, on
// pages of two tabs.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/AppContext.h"
#include "support/LogCapture.h"
#include "ui/AlertController.h"
#include "ui/Application.h"
#include "ui/NavigationController.h"
#include "ui/TabBarController.h"
#include "ui/Window.h"
#include "web_pages/PageFixture.h"

namespace qvb {
namespace {

using fnd::Value;
using test::Page;
using test::pageWebView;

// The two start addresses differ so that a loaded request shows which page it came from.
constexpr const char* kFirst = "http://127.0.0.1/first";
constexpr const char* kSecond = "http://127.0.0.1/second";

// One page on a window, with what the functions did to it.
struct OnePage {
  // The page goes on a key window because some functions present an alert, which a page outside a
  // window cannot do.
  explicit OnePage(Value config = Value::object()) : page(std::move(config)) {
    vc = page.load([](ViewController& v) { v.setBeginUrl(kFirst); });
    window = std::make_shared<ui::Window>(ui::Rect{0, 0, 375, 667});
    window->setRootViewController(vc);
    window->makeKeyAndVisible();
    // Cast once and kept. The cast gives null for any other kind of web view, and outcome() uses
    // the pointer unchecked.
    web = pageWebView(*vc);
  }
  // Null both when nothing is presented and when what is presented is not an alert.
  std::shared_ptr<ui::AlertController> alert() const {
    return std::dynamic_pointer_cast<ui::AlertController>(vc->presentedViewController());
  }

  // Declared first, so the context is destroyed after the window, the controller and the web view
  // pointer are released.
  Page page;
  std::shared_ptr<ViewController> vc;
  std::shared_ptr<ui::Window> window;
  std::shared_ptr<web::HeadlessWebView> web;
};

// What one run of a code did, as one word.
std::string outcome(OnePage& p, const test::LogCapture& log) {
  // The first match wins, and the counts run from the page's creation, so a page can serve for one
  // code only. Going back is not looked at: it would read as "nothing".
  if (p.web->reloadCount() > 0) return "reload";
  if (p.web->goForwardCount() > 0) return "forward";
  if (auto alert = p.alert()) return "alert " + alert->message();
  // Sharing leaves no count; it is recognised by the script that it runs in the page to read the
  // title.
  for (const auto& script : p.web->evaluatedScripts())
    if (script.find("QVBTitle") != std::string::npos) return "share";
  return "nothing";
}

TEST(PageFunctions, ButtonsReadTheirCodeAsAnInteger) {
  struct Case {
    const char* code;
    const char* expected;
  };
  // Leading blanks, zeros and a plus sign are accepted and trailing letters dropped, so "7abc" and
  // "007" both reload like "7". Text without a number, "" or "abc", shares. Numbers without a
  // function here, such as "-1" and "17", do nothing.
  const std::vector<Case> cases = {
      {"007", "reload"}, {"7abc", "reload"}, {" 3", "alert 没有开启清除缓存功能"},
      {"+5", "forward"}, {"", "share"},      {"abc", "share"},
      {"10", "nothing"}, {"11", "nothing"},  {"12", "nothing"},
      {"-1", "nothing"}, {"17", "nothing"},  {"9", "alert 没有开启展示左栏功能"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("code \"") + c.code + "\"");
    // A fresh page for each code, because a reload left from an earlier one would hide what the
    // next does.
    OnePage p;
    test::LogCapture log(test::LogCapture::Log);
    p.vc->navBarFuntion(c.code);
    EXPECT_EQ(outcome(p, log), c.expected);
  }
}

TEST(PageFunctions, BackGoesBackInThePageElsePopsElseDoesNothing) {
  OnePage p;
  // One entry behind and none ahead is enough for "6" to choose the web view's history over the
  // navigation stack.
  p.web->setBackForwardList({"http://127.0.0.1/a"}, {});
  p.vc->navBarFuntion("6");
  EXPECT_EQ(p.web->goBackCount(), 1);

  // No history: a pushed page is popped, a root page stays.
  Page page(Value::object());
  auto root = page.load([](ViewController& v) { v.setBeginUrl(kFirst); });
  auto pushed = page.load([](ViewController& v) { v.setBeginUrl(kSecond); });
  auto nav = std::make_shared<ui::NavigationController>(root);
  // Pushed without animation, so the stack holds two pages before "6" is sent.
  nav->pushViewController(pushed, false);
  pushed->navBarFuntion("6");
  // The virtual loop's time moves only when advanced; this lets the pop finish before the stack is
  // counted.
  page.loop().advance(1);
  EXPECT_EQ(nav->viewControllers().size(), 1u);
  // Zero shows that the page was popped instead of sent back in its web view.
  EXPECT_EQ(pageWebView(*pushed)->goBackCount(), 0);
  // A root page has neither history nor a page below it, so both ways are closed and the stack
  // stays at 1.
  root->navBarFuntion("6");
  page.loop().advance(1);
  EXPECT_EQ(nav->viewControllers().size(), 1u);
  EXPECT_EQ(pageWebView(*root)->goBackCount(), 0);
}

TEST(PageFunctions, QuitAsksFirstAndEndsTheAppOnlyOnConfirm) {
  OnePage p;
  p.vc->navBarFuntion("8");
  auto alert = p.alert();
  ASSERT_NE(alert, nullptr);
  EXPECT_EQ(alert->title(), "提醒");
  EXPECT_EQ(alert->message(), "是否关闭应用");
  // The order matters as well as the words: the style check below takes index 0 to be the cancel
  // button.
  EXPECT_EQ(alert->actionTitles(), (std::vector<std::string>{"取消", "确定"}));
  EXPECT_EQ(alert->actions()[0].style, ui::AlertAction::Style::Cancel);
  ASSERT_TRUE(alert->tapAction("取消"));
  EXPECT_FALSE(ui::Application::shared().exitCode());
  // The first alert is taken down before asking again, so that p.alert() below finds the second
  // one.
  p.vc->dismissViewControllerAnimated(false);
  p.vc->navBarFuntion("8");
  ASSERT_TRUE(p.alert()->tapAction("确定"));
  EXPECT_EQ(ui::Application::shared().exitCode(), 0);
}

// Two tabs, each a navigation container holding one web page; the second on
// the window. Tab pages load when their tab is first tapped.
struct TwoTabs {
  // Both pages are loaded on one context, so a single notice reaches both and each has to decide
  // whether it is meant.
  TwoTabs()
      : page(Value{{"is_bottom_menu", "1"},
                   {"Tabbar", Value::array({Value{{"btn_url", kFirst}}, Value{{"btn_url", kSecond}}})}}) {
    first = page.load([](ViewController& v) { v.setBeginUrl(kFirst); });
    second = page.load([](ViewController& v) { v.setBeginUrl(kSecond); });
    tabs = std::make_shared<ui::TabBarController>();
    tabs->setViewControllers({std::make_shared<ui::NavigationController>(first),
                              std::make_shared<ui::NavigationController>(second)});
    // Selecting the second tab puts its page in the window and leaves the first page outside it,
    // which the quit test depends on.
    tabs->setSelectedIndex(1);
    window = std::make_shared<ui::Window>(ui::Rect{0, 0, 375, 667});
    window->setRootViewController(tabs);
    window->makeKeyAndVisible();
    tabs->view()->layoutIfNeeded();
    // Lays out the unselected tab as well, which the window's own layout need not reach.
    for (const auto& tab : tabs->viewControllers()) tab->view()->layoutIfNeeded();
  }
  void post(const std::string& name, Value object, Value userInfo = nullptr) {
    page.ctx().notificationCenter().post(name, std::move(object), std::move(userInfo));
  }
  // Tab 0 is the first page; any other number gives the second.
  web::HeadlessWebView& web(int tab) { return *pageWebView(tab == 0 ? *first : *second); }

  Page page;
  std::shared_ptr<ViewController> first, second;
  std::shared_ptr<ui::TabBarController> tabs;
  std::shared_ptr<ui::Window> window;
};

TEST(PageFunctions, APageKnowsTheTabThatHoldsIt) {
  TwoTabs t;
  EXPECT_EQ(t.first->tabIndex(), 0);
  EXPECT_EQ(t.second->tabIndex(), 1);
  // A page outside any tab bar also answers 0, so 0 does not tell the first tab from no tab.
  OnePage alone;
  EXPECT_EQ(alone.vc->tabIndex(), 0);
}

TEST(PageFunctions, FunctionTabsActOnlyOnThePagesOfTheTabSelectedAtTheTouch) {
  TwoTabs t;
  // The loaded address is what "/row" is resolved against further down, and the back entry set
  // next is what "6" needs.
  t.web(1).simulateLoad(kSecond);
  t.web(1).setBackForwardList({kFirst}, {});
  // The loop is advanced after the notice so that work the page puts off is done before the counts
  // are read.
  auto tap = [&](Value object) {
    t.post("TabBarFunctionClick", std::move(object));
    t.page.loop().advance(1);
  };
  // "6" goes back in the page, never pops.
  tap({{"previousIndex", "1"}, {"function", "6"}, {"index", "3"}, {"count", "4"}, {"url", ""}});
  // "previousIndex" chose the page. The touched entry's own "index", 3, matches neither tab and
  // plays no part.
  EXPECT_EQ(t.web(1).goBackCount(), 1);
  EXPECT_EQ(t.web(0).goBackCount(), 0);
  tap({{"previousIndex", "1"}, {"function", "7"}});
  EXPECT_EQ(t.web(1).reloadCount(), 1);
  EXPECT_EQ(t.web(0).reloadCount(), 0);

  // Drop-up rows load their jump address, relative to the page; without one
  // nothing happens.
  std::size_t loads = t.web(1).loadedRequests().size();
  tap({{"previousIndex", "1"}, {"function", "other"}, {"jumpUrl", "/row"}});
  ASSERT_EQ(t.web(1).loadedRequests().size(), loads + 1);
  EXPECT_EQ(t.web(1).loadedRequests().back().url, "http://127.0.0.1/row");
  tap({{"previousIndex", "1"}, {"function", "10"}, {"jumpUrl", "http://127.0.0.1/ten"}});
  EXPECT_EQ(t.web(1).loadedRequests().back().url, "http://127.0.0.1/ten");
  tap({{"previousIndex", "1"}, {"function", "10"}});
  // Two loads since the count was taken, "/row" and the "10" with an address; the "10" without one
  // added none.
  EXPECT_EQ(t.web(1).loadedRequests().size(), loads + 2);

  // Any other function: a call address loads, anything else runs as script.
  tap({{"previousIndex", "1"}, {"function", "20"}, {"url", "tel:10086"}});
  EXPECT_EQ(t.web(1).loadedRequests().back().url, "tel:10086");
  std::size_t scripts = t.web(1).evaluatedScripts().size();
  tap({{"previousIndex", "1"}, {"function", "javascript"}, {"url", "window.shown = 1"}});
  ASSERT_EQ(t.web(1).evaluatedScripts().size(), scripts + 1);
  EXPECT_EQ(t.web(1).evaluatedScripts().back(), "window.shown = 1");
  // With neither a jump address nor a "url" there is nothing to load or run, so the script count
  // must stand still.
  tap({{"previousIndex", "1"}, {"function", "20"}});
  EXPECT_EQ(t.web(1).evaluatedScripts().size(), scripts + 1);
  EXPECT_TRUE(t.web(0).evaluatedScripts().empty());
}

TEST(PageFunctions, FunctionHVKWebviewActsOnEveryPageAndQuitShowsOnce) {
  TwoTabs t;
  // The notice carries just the code and no tab, so both pages act, also the one outside the
  // window.
  t.post("functionHVKWebview", "7");
  EXPECT_EQ(t.web(0).reloadCount(), 1);
  EXPECT_EQ(t.web(1).reloadCount(), 1);
  t.post("functionHVKWebview", "5");
  EXPECT_EQ(t.web(0).goForwardCount(), 1);
  EXPECT_EQ(t.web(1).goForwardCount(), 1);
  // Only the page in the window can ask.
  ASSERT_NE(t.second->view()->window(), nullptr);
  ASSERT_EQ(t.first->view()->window(), nullptr);
  t.post("functionHVKWebview", "8");
  // The alert is looked for on the tab controller, which presents on behalf of the page it
  // contains.
  auto alert = std::dynamic_pointer_cast<ui::AlertController>(t.tabs->presentedViewController());
  ASSERT_NE(alert, nullptr);
  EXPECT_EQ(alert->message(), "是否关闭应用");
  ASSERT_TRUE(alert->tapAction("确定"));
  EXPECT_EQ(ui::Application::shared().exitCode(), 0);
}

TEST(PageFunctions, TheFirstTapLoadsTheStartPageAndLaterTapsFollowTheRefreshMode) {
  TwoTabs t;
  // The tapped index travels as the notice's object and the refresh mode in its user info, both as
  // text.
  auto tapTab = [&](const char* index, const char* mode) {
    t.post("TabBarClick", index, Value{{"refreshMode", mode}});
    t.page.loop().advance(1);
  };
  // Mode "1" reloads a page that has been loaded; on the first tap the same mode loads the start
  // address instead.
  tapTab("1", "1");
  ASSERT_EQ(t.web(1).loadedRequests().size(), 1u);
  EXPECT_EQ(t.web(1).loadedRequests()[0].url, kSecond);
  EXPECT_EQ(t.second->currentIndex, "1");
  // The other page notes the tapped index too, though it loads nothing.
  EXPECT_EQ(t.first->SuspersionShowIndex, "1");
  EXPECT_TRUE(t.web(0).loadedRequests().empty());
  // Completes the first load, so the following taps meet a loaded page.
  t.web(1).simulateLoad(kSecond);

  const std::size_t loads = t.web(1).loadedRequests().size();
  tapTab("1", "1");
  EXPECT_EQ(t.web(1).reloadCount(), 1);
  // Mode "5" neither reloads nor loads: both counts stay where the tap before left them.
  tapTab("1", "5");
  EXPECT_EQ(t.web(1).reloadCount(), 1);
  EXPECT_EQ(t.web(1).loadedRequests().size(), loads);
  // "2": back to the start address in the base window.
  tapTab("1", "2");
  ASSERT_EQ(t.web(1).loadedRequests().size(), loads + 1);
  EXPECT_EQ(t.web(1).loadedRequests().back().url, kSecond);
}

TEST(PageFunctions, FloatingMenuActsOnThePagesOfTheLastTappedTab) {
  TwoTabs t;
  // The notice names no tab, so the pages have to go by the last tab tap they were told of.
  auto menu = [&](const char* function, const char* script = "") {
    t.post("SuspersionBtnClick", nullptr,
           Value{{"floatMenuItemFunction", function}, {"floatMenuItemJs", script}});
  };
  // Before any tap: the home tab.
  menu("7");
  EXPECT_EQ(t.web(0).reloadCount(), 1);
  EXPECT_EQ(t.web(1).reloadCount(), 0);
  // The loop is not advanced here: the new tab must count as soon as the notice has been sent.
  t.post("TabBarClick", "1", Value{{"refreshMode", "0"}});
  menu("7");
  EXPECT_EQ(t.web(0).reloadCount(), 1);
  EXPECT_EQ(t.web(1).reloadCount(), 1);
  // In the menu "11" runs the item's script, while as a navigation button's code it does nothing.
  menu("11", "menu()");
  EXPECT_EQ(t.web(1).evaluatedScripts().back(), "menu()");
  EXPECT_TRUE(t.web(0).evaluatedScripts().empty());
}

}  // namespace
}  // namespace qvb
