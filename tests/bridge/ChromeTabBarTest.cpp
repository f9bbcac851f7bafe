// The tab bar commands posted by a tab's page against the real tab bar:
// "ChangeTabbar" rewrites only tab buttons, and the bar hides, shows,
// recolours and changes its opacity under the page.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bridge/BridgeState.h"
#include "support/LogCapture.h"
#include "support/TestContext.h"
#include "ui/ImageView.h"
#include "web_pages/TabPagesFixture.h"

namespace qvb::test {
namespace {

// The title fills both the button text and the navigation title. The default function is a text of
// two quotation marks, not a text without characters.
Value tabEntry(const std::string& title, const std::string& url, const std::string& function = "\"\"") {
  return Value{{"btn_txt", title}, {"btn_url", url}, {"btn_function", function}, {"btn_nav_title", title}};
}

// Two page tabs, a function tab and a native list tab.
Value tabBarConfig() {
  // Tests address these tabs by position: A is 0, B is 1, F is 2 and L is 3. L becomes the native
  // one because its address, /list/3, matches the pattern in nativeListMatchUrl, so a change to
  // either must keep them matching.
  return Value{
      {"is_nav_menu", "1"},
      {"NavBarAlpha", "1"},
      {"TabbarAlpha", "1"},
      {"JSControlTabBar", "1"},
      {"tabBackgroundType", "1"},
      {"nativeListMatchUrl", "http://127.0.0.1/list/*"},
      {"Tabbar", Value::array({tabEntry("A", "http://127.0.0.1/a"), tabEntry("B", "http://127.0.0.1/b"),
                               tabEntry("F", "", "7"), tabEntry("L", "http://127.0.0.1/list/3")})}};
}

// Commands come from the page of tab 0, so a change to tab 1 shows that a page can reach a tab
// other than its own. The fixture in tabs has to exist before the page and its web view can be
// taken from it, which is why those are filled in the body.
struct TabCommands {
  explicit TabCommands(Value config = tabBarConfig(),
                       const std::function<void(const std::filesystem::path&)>& addFiles = {})
      : tabs(std::move(config), kPlain, addFiles) {
    page = tabs.page(0);
    web = pageWebView(*page);
    web->simulateLoad("http://127.0.0.1/a");
  }
  // The name is written into the body here, so callers pass only the arguments. The loop is
  // advanced so that the bar has changed when post returns.
  void post(const char* name, Value body = Value::object()) {
    body["methodName"] = name;
    web->postMessage("local_tarvex_obj", std::move(body));
    tabs.loop().advance(1);
  }
  // The arguments travel as JSON text inside "content", not as a nested object.
  void changeTabbar(const Value& content) { post("ChangeTabbar", Value{{"content", content.dump()}}); }
  // Dereferences without a check, so the index must be that of a tab button, 0 to 3 with the
  // default configuration.
  GXCustomButton& button(std::int64_t i) { return *tabs.tabs->tabButton(i); }

  TabPages tabs;
  std::shared_ptr<ViewController> page;
  std::shared_ptr<web::HeadlessWebView> web;
};

TEST(ChromeTabBar, ChangeTabbarRewritesATabButtonAndItsPage) {
  TabCommands t;
  t.changeTabbar(Value{{"itemId", 1},
                       {"title", "New"},
                       {"fontSize", "15"},
                       {"colorDefault", "#FF0000"},
                       {"colorSelect", "00ff00"},
                       {"name", "Nav \"B\""},
                       {"clickEvent", "1"},
                       {"selectId", 0}});
  GXCustomButton& b = t.button(1);
  EXPECT_EQ(b.titleForState(ui::ControlState::Normal), "New");
  // The size was sent as the text "15".
  EXPECT_EQ(b.titleLabel().font().pointSize, 15);
  EXPECT_EQ(b.titleColorForState(ui::ControlState::Normal), ui::Color::rgb255(255, 0, 0));
  // Sent as "00ff00": a colour is also read without its leading #.
  EXPECT_EQ(b.titleColorForState(ui::ControlState::Selected), ui::Color::rgb255(0, 255, 0));
  // "name" goes to the tab's page and not to the button, quotes included.
  EXPECT_EQ(t.tabs.page(1)->jsTitle, "Nav \"B\"");
  EXPECT_EQ(t.tabs.tabs->allTabbarArray()[1].refreshMode, "1");
  // selectId 0 selects nothing.
  EXPECT_EQ(t.tabs.tabs->selectedIndex(), 0u);
  // Selecting works from any item: item 0 is named, yet tab 1 becomes selected.
  t.changeTabbar(Value{{"itemId", 0}, {"selectId", 1}});
  EXPECT_EQ(t.tabs.tabs->selectedIndex(), 1u);
}

TEST(ChromeTabBar, ChangeTabbarActsOnlyOnTabButtons) {
  TabCommands t;
  // Titles are optional, so a button without one compares equal to itself afterwards just as well.
  std::vector<std::optional<std::string>> before;
  for (std::int64_t i = 0; i < 4; ++i) before.push_back(t.button(i).titleForState(ui::ControlState::Normal));
  // The tab count is the separator line's index.
  for (int id : {4, -1, 99}) {
    SCOPED_TRACE(id);
    // Each body also asks to select tab 1. An item that is no tab button must drop the whole
    // command, including that selection, and the selected index is checked to be 0 at the end.
    t.changeTabbar(Value{{"itemId", id}, {"title", "Changed"}, {"selectId", 1}});
  }
  // Content that doesn't parse as JSON changes nothing either.
  t.post("ChangeTabbar", Value{{"content", "not json"}});
  for (std::int64_t i = 0; i < 4; ++i)
    EXPECT_EQ(t.button(i).titleForState(ui::ControlState::Normal), before[static_cast<std::size_t>(i)]);
  EXPECT_EQ(t.tabs.tabs->selectedIndex(), 0u);
}

TEST(ChromeTabBar, WithoutEntriesTheBarHasNoTabButtonToRewrite) {
  // The bar holds only its separator line; its one page is the start page.
  TabPages t(Value{{"is_nav_menu", "1"}, {"MainUrl", "http://127.0.0.1/main"}, {"Tabbar", Value::array()}});
  auto page = t.page(0);
  ASSERT_TRUE(page);
  // Index 0 holds no tab button here, although page 0 exists. That combination is what the direct
  // call below is about.
  ASSERT_FALSE(t.tabs->tabButton(0));
  // Called on the page itself, past the dispatcher. The address ending in /x and the title "N"
  // would show up in the two checks if the call wrote them despite the missing button.
  page->jsChangeTabbarBtnTitle("X", "12", "#FF0000", "", 0, "", "", "http://127.0.0.1/x", "7", "1", "N", 0,
                               "");
  EXPECT_EQ(page->beginUrl(), "http://127.0.0.1/main");
  EXPECT_EQ(page->jsTitle, "");
}

TEST(ChromeTabBar, ChangeTabbarStylesAndStartAddresses) {
  TabCommands t;
  GXCustomButton& b = t.button(1);
  // Style "2" leaves the button without a title even though the same command sends one.
  t.changeTabbar(Value{{"itemId", 1}, {"title", "Gone"}, {"style", "2"}});
  EXPECT_EQ(b.titleForState(ui::ControlState::Normal), "");
  t.changeTabbar(Value{{"itemId", 1}, {"imageDefault", "x"}, {"imageSelect", "y"}, {"style", "3"}});
  // With style "3" no image remains, although names for both states were sent.
  EXPECT_EQ(b.imageForState(ui::ControlState::Normal), nullptr);

  auto tabPage = t.tabs.page(1);
  t.changeTabbar(Value{{"itemId", 1}, {"url", "http://127.0.0.1/c"}});
  EXPECT_EQ(tabPage->beginUrl(), "http://127.0.0.1/c");
  // An address without a function gives the button the function "indexUrl". When both are sent, as
  // in the next step, the sent function is kept.
  EXPECT_EQ(b.function(), "indexUrl");
  t.changeTabbar(Value{{"itemId", 1}, {"url", "http://127.0.0.1/d"}, {"function", "7"}});
  EXPECT_EQ(tabPage->beginUrl(), "http://127.0.0.1/d");
  EXPECT_EQ(b.function(), "7");
  // A script or file address never becomes a tab's start.
  LogCapture log(LogCapture::Log);
  for (const char* url : {"javascript:alert(1)", "file:///etc/passwd"}) {
    t.changeTabbar(Value{{"itemId", 1}, {"url", url}});
    // A refused address takes the function down with it: both stay as the previous command left
    // them, /d and "7", and the button does not fall back to "indexUrl".
    EXPECT_EQ(tabPage->beginUrl(), "http://127.0.0.1/d");
    EXPECT_EQ(b.function(), "7");
  }
  // One message for each of the two refused addresses.
  EXPECT_EQ(log.count("keeps its start address"), 2);
  // A native tab's button changes; its page has no start address to take.
  t.changeTabbar(Value{{"itemId", 3}, {"url", "http://127.0.0.1/e"}, {"name", "Native"}});
  EXPECT_EQ(t.button(3).function(), "indexUrl");
}

TEST(ChromeTabBar, ThePageHidesShowsAndRecoloursTheBar) {
  TabCommands t;
  auto other = t.tabs.page(1);
  ui::View& bar = t.tabs.bar();
  // The bar is 49 high in a height of 667, so it starts at 667 - 49 = 618, and the page's bottom
  // constraint keeps the same 49 free.
  ASSERT_EQ(bar.y(), 618);
  ASSERT_EQ(t.page->webViewBottom.constant(), 49);
  t.post("controlBottomTabLayout", Value{{"show", 0}});
  // Hiding moves the bar down by its own height, 618 + 49 = 667, and gives the 49 back to the
  // page.
  EXPECT_EQ(bar.y(), 667);
  EXPECT_TRUE(bar.isHidden());
  EXPECT_EQ(t.page->webViewBottom.constant(), 0);
  // Without "show" the command toggles, so the hidden bar returns to where it was.
  t.post("controlBottomTabLayout");
  EXPECT_EQ(bar.y(), 618);
  EXPECT_FALSE(bar.isHidden());
  EXPECT_EQ(t.page->webViewBottom.constant(), 49);

  t.post("tabbarColor", Value{{"color", "#FF0000"}});
  EXPECT_EQ(bar.backgroundColor(), ui::Color::rgb255(255, 0, 0));
  EXPECT_EQ(t.page->tabbarAlpha, 1);
  // See-through: the page runs under the bar.
  t.post("tabbarAlpha", Value{{"alpha", 0.5}, {"forever", 1}});
  // Only the opacity changes; the red set by the previous command is kept.
  EXPECT_EQ(bar.backgroundColor(), ui::Color::rgb255(255, 0, 0).withAlpha(0.5));
  EXPECT_EQ(t.page->tabbarAlpha, 0.5);
  EXPECT_EQ(t.page->webViewBottom.constant(), 0);
  // The change was sent with "forever", and the page of the other tab gives up its margin too, not
  // just the one that posted.
  EXPECT_EQ(other->webViewBottom.constant(), 0);

  t.post("SlideHideTab", Value{{"open", 1}});
  EXPECT_TRUE(t.page->scorllHiddenTabbar);
  t.post("tabbarForeverHidden");
  EXPECT_TRUE(t.page->myWebView()->bridgeState().isTabbarForeverHidden);
  // The lasting hide also takes effect at once: the bar leaves the screen without waiting for
  // another page.
  EXPECT_EQ(bar.y(), 667);
}

// A colour for one page on an image bar: the next page without a preset
// gets the configured image back, at the bar's lasting opacity, and no
// colour over it.
TEST(ChromeTabBar, ThePageOnlyColourOfAnImageBarGivesWayToTheConfiguredImage) {
  // The opacity is set to 0.8 so that the restored image can be told from one drawn at the default
  // of 1.
  Value config = tabBarConfig();
  config["TabbarAlpha"] = "0.8";
  config["tabBackgroundImage"] = "tabbg.png";
  TabCommands t(config, [](const std::filesystem::path& bundle) {
    // The picture is handed over as a file callback because it must be in the bundle when the
    // fixture builds the bar.
    std::filesystem::copy_file(sourceDir() / "tests/shell/fixtures/picture-30x20.png", bundle / "tabbg.png");
  });
  // A bar with a configured image is an image view, and the checks below need its image.
  auto* bar = dynamic_cast<ui::ImageView*>(&t.tabs.bar());
  ASSERT_TRUE(bar);
  ASSERT_TRUE(bar->image());
  // What a colour for this page alone leaves on the bar.
  bar->setBackgroundColor(ui::Color::rgb255(255, 0, 0));
  t.tabs.tabs->changeTabbarColor = true;

  // Loading another address in the same tab is what triggers the restoring; changeTabbarColor, set
  // just above, marks the colour as one to be taken back.
  t.web->simulateLoad("http://127.0.0.1/a2");
  t.tabs.loop().advance(1);
  EXPECT_EQ(bar->backgroundColor(), ui::Color::clear());
  ASSERT_TRUE(bar->image());
  EXPECT_EQ(bar->image()->path().filename(), "tabbg.png");
  // The lasting opacity sits in the drawn image, while the background behind it is clear.
  EXPECT_DOUBLE_EQ(bar->image()->drawnAlpha(), 0.8);
  // The mark is cleared once the colour has been taken back.
  EXPECT_FALSE(t.tabs.tabs->changeTabbarColor);
}

}  // namespace
}  // namespace qvb::test
