// Touches on the tab bar: page tabs, function tabs, the drop-up list and the
// promotion button with its red-packet report.

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

#include "shell/TabBarFixture.h"
#include "support/LocalHttpServer.h"
#include "support/LogCapture.h"
#include "ui/AlertController.h"
#include "ui/NavigationController.h"
#include "views/BHDropUpCell.h"

namespace qvb::test {
namespace {

using fnd::Value;

// Each row adds 40 points to a drop-up list, so the tests derive heights from n: rows(3) gives
// 120, rows(2) gives 80.
Value rows(int n) {
  Value out = Value::array();
  for (int i = 0; i < n; ++i)
    out.push_back(Value{{"displayName", "Row " + std::to_string(i)}, {"function", "7"}});
  return out;
}

// The second touch falls on a tab that is already selected and must still post, which is how a
// page can learn that its own tab was touched again.
TEST(TabBarTaps, PageTabSelectsAndPostsTabBarClickEveryTime) {
  Value items = fourPageTabs();
  items[1]["refreshMode"] = "1";
  TabBarFixture f(Value{{"Tabbar", items}});
  auto& tabs = f.load();
  // Drops whatever loading the tabs posted, so the count of two below belongs to the two touches
  // alone.
  f.posted.clear();
  f.button(1).touchDown();
  f.button(1).touchDown();
  EXPECT_EQ(tabs.selectedIndex(), 1u);
  EXPECT_TRUE(f.button(1).isSelected());
  EXPECT_FALSE(f.button(0).isSelected());
  ASSERT_EQ(f.posted.size(), 2u);
  for (const auto& n : f.posted) {
    EXPECT_EQ(n.name, "TabBarClick");
    EXPECT_EQ(n.object, "1");
    EXPECT_EQ(n.userInfo, (Value{{"refreshMode", "1"}}));
  }
  // A later refresh mode from a page goes with the next touch.
  tabs.jsChangeTabbarWithIndex(1, "2");
  // There are four buttons, so index 9 names none. The mode "3" must vanish: the next touch on tab
  // 1 still carries "2".
  tabs.jsChangeTabbarWithIndex(9, "3");
  f.button(1).touchDown();
  EXPECT_EQ(f.posted.back().userInfo, (Value{{"refreshMode", "2"}}));
  // Released outside: the selection stays.
  f.button(1).touchDragOutside();
  EXPECT_EQ(tabs.selectedIndex(), 1u);
}

// The page tab touched first supplies previousIndex "1"; the function tab then reports itself as
// index "3" of "4" without becoming selected. All numbers travel as strings, and the address
// arrives without its closing slash: ".../fn/" is posted as ".../fn".
TEST(TabBarTaps, FunctionTabPostsFiveKeysAndChangesNothing) {
  Value items = fourPageTabs();
  items[3] = tab("https://shop.example/fn/", "7");
  TabBarFixture f(Value{{"Tabbar", items}});
  auto& tabs = f.load();
  f.button(1).touchDown();
  f.posted.clear();
  f.button(3).touchDown();
  ASSERT_EQ(f.posted.size(), 1u);
  EXPECT_EQ(f.posted[0].name, "TabBarFunctionClick");
  EXPECT_EQ(f.posted[0].object, (Value{{"previousIndex", "1"},
                                       {"function", "7"},
                                       {"index", "3"},
                                       {"count", "4"},
                                       {"url", "https://shop.example/fn"}}));
  // The payload sits in object here, whereas TabBarClick puts the index in object and the refresh
  // mode in userInfo.
  EXPECT_TRUE(f.posted[0].userInfo.is_null());
  EXPECT_EQ(tabs.selectedIndex(), 1u);
  EXPECT_EQ(tabs.previousIndex(), 1);
  // The separator line and indexes that name no button do nothing.
  tabs.changeViewController(tabs.tabBarView->viewWithTag(GXViewController::kLineTag));
  // Valid indexes run from 0 to 3, so 4 and -1 are the nearest values outside on either side.
  tabs.selectedIndex(4);
  tabs.selectedIndex(-1);
  EXPECT_EQ(f.posted.size(), 1u);
}

struct DropUp : ::testing::Test {
  // Tabs 0, 2 and 3 open lists of three, two and one rows; tab 1 is the home page.
  static Value config() {
    // HomePage "1" makes tab 1 the start page. Since it is the one tab without a list, the tests
    // can open lists from the others and see that the selected page stays 1.
    Value items{tab("https://a.example/", "10", Value{{"btn_upItems", rows(3)}}), tab("https://b.example/"),
                tab("https://c.example/", "10", Value{{"btn_upItems", rows(2)}}),
                tab("https://d.example/", "10", Value{{"btn_upItems", rows(1)}})};
    return Value{{"Tabbar", items}, {"HomePage", "1"}};
  }
};

TEST_F(DropUp, FirstTouchOfTabZeroShowsThenHidesThenShows) {
  TabBarFixture f(config());
  auto& tabs = f.load();
  // The start value has to differ from every real index. Were it 0, the first touch of tab 0 would
  // look like a second touch of an open list and hide it instead of showing it.
  EXPECT_EQ(tabs.selectedBottomIndex(), GXViewController::kNoTab);
  f.button(0).touchDown();
  f.loop().advance(0.3);
  EXPECT_FALSE(tabs.itemTableViewHidden());
  auto& table = *tabs.itemTableView();
  // Three rows of 40 make 120, and the list rests on the 49-point bar, so y is 667 - 120 - 49 =
  // 498.
  EXPECT_EQ(table.frame(), (ui::Rect{1, 667 - 120 - 49, 92.5, 120}));
  EXPECT_EQ(table.superview(), tabs.view().get());
  // The bar stays in front of the list.
  EXPECT_EQ(tabs.view()->subviews().back(), tabs.tabBarView);
  f.button(0).touchDown();
  // The tests give the list 0.3 seconds to rise and 0.2 to sink before they read its resting
  // place; hidden, it waits at 667, below the visible area.
  f.loop().advance(0.2);
  EXPECT_TRUE(tabs.itemTableViewHidden());
  EXPECT_EQ(table.y(), 667);
  f.button(0).touchDown();
  f.loop().advance(0.3);
  EXPECT_FALSE(tabs.itemTableViewHidden());
  // Three touches on tab 0 have opened and closed its list, yet the page selection and
  // previousIndex still name the home tab.
  EXPECT_EQ(tabs.selectedIndex(), 1u);
  EXPECT_EQ(tabs.previousIndex(), 1);
}

TEST_F(DropUp, AnotherTabMovesTheListAndAPageTabHidesIt) {
  TabBarFixture f(config());
  auto& tabs = f.load();
  f.button(3).touchDown();
  f.loop().advance(0.3);
  f.button(2).touchDown();
  f.loop().advance(0.3);
  auto& table = *tabs.itemTableView();
  // The list opened for tab 3 is moved and resized rather than hidden, although a touch came while
  // it was open: only a touch on the same tab toggles it. Two rows give 80 points, so y is 667 -
  // 80 - 49 = 538.
  EXPECT_EQ(table.frame(), (ui::Rect{188, 667 - 80 - 49, 92.5, 80}));
  EXPECT_EQ(tabs.selectedBottomIndex(), 2);
  // Layout is forced here so that the cell lookup does not depend on a later pass of the loop.
  table.layoutIfNeeded();
  auto cell = std::dynamic_pointer_cast<BHDropUpCell>(table.cellForRowAtIndexPath({0, 1}));
  ASSERT_TRUE(cell);
  EXPECT_EQ(cell->nameLabel().text(), "Row 1");
  // The label takes a full quarter of the width, 375 / 4 = 93.75, and so is 1.25 points wider than
  // the list that holds it.
  EXPECT_EQ(cell->nameLabel().frame(), (ui::Rect{0, 0, 93.75, 40}));
  f.button(1).touchDown();
  f.loop().advance(0.2);
  EXPECT_TRUE(tabs.itemTableViewHidden());
  EXPECT_EQ(table.y(), 667);
}

TEST_F(DropUp, ThreeRowsRestAboveTheRealBarHeight) {
  // Three rows are 120 high, so the list ends at 498 + 120 = 618 on the plain phone and at 609 +
  // 120 = 729 on the notched one. Both are where that phone's bar begins; a fixed bar height of 49
  // could not satisfy both profiles.
  for (auto [profile, restY] : {std::pair{kPlainPhone, 498.0}, std::pair{kNotchedPhone, 609.0}}) {
    TabBarFixture f(config(), {profile});
    auto& tabs = f.load();
    f.button(0).touchDown();
    f.loop().advance(0.3);
    EXPECT_EQ(tabs.itemTableView()->y(), restY) << profile;
  }
}

TEST_F(DropUp, RowsPostTheirFunctionOrJumpAddress) {
  // The rows cover the order of choice. A jump address wins: function is sent as "other" and the
  // row's own "7" is dropped. Without an address the row's function is sent, and a row with
  // neither, or one that is no object at all, posts an empty function instead of failing.
  Value up{Value{{"displayName", "Go"}, {"jumpToUrl", "/a"}, {"function", "7"}},
           Value{{"displayName", "Fn"}, {"function", "6"}}, Value{{"displayName", "None"}}, "not a row"};
  TabBarFixture f(Value{{"Tabbar", Value{tab("https://a.example/"),
                                         tab("https://b.example/", "10", Value{{"btn_upItems", up}})}}});
  auto& tabs = f.load();
  f.button(1).touchDown();
  f.loop().advance(0.3);
  f.posted.clear();
  auto& table = *tabs.itemTableView();
  table.layoutIfNeeded();
  // The rows are selected without moving the clock in between, so all four taps reach the list
  // before its hiding has run; that is checked after the next advance.
  for (int row = 0; row < 4; ++row) table.testSelectRow({0, row});
  ASSERT_EQ(f.posted.size(), 4u);
  EXPECT_EQ(f.posted[0].object, (Value{{"previousIndex", "0"}, {"function", "other"}, {"jumpUrl", "/a"}}));
  EXPECT_EQ(f.posted[1].object, (Value{{"previousIndex", "0"}, {"function", "6"}}));
  EXPECT_EQ(f.posted[2].object, (Value{{"previousIndex", "0"}, {"function", ""}}));
  EXPECT_EQ(f.posted[3].object, (Value{{"previousIndex", "0"}, {"function", ""}}));
  f.loop().advance(0.2);
  EXPECT_TRUE(tabs.itemTableViewHidden());
}

// A btn_upItems that is no array counts as zero rows. The list still opens, with height 0, so the
// touch does not fail on bad configuration.
TEST_F(DropUp, TabWithoutRowsShowsAnEmptyList) {
  TabBarFixture f(
      Value{{"Tabbar", Value{tab("https://a.example/", "10", Value{{"btn_upItems", "no array"}})}}});
  auto& tabs = f.load();
  f.button(0).touchDown();
  f.loop().advance(0.3);
  EXPECT_EQ(tabs.itemTableView()->height(), 0);
  EXPECT_EQ(tabs.itemTableView()->numberOfRowsInSection(0), 0);
}

// ---- Promotion button ----

Value promotionConfig(const std::string& mode) {
  return Value{{"Tabbar", fourPageTabs()},
               {"is_copyrightBtn", "1"},
               {"WebAppCodeVersion", mode},
               {"copyrightTitle", "© Shop"},
               {"copyrightUrl", "https://c.example/"},
               {"inid", "42"},
               {"hb_mark", "m1"}};
}

TEST(TabBarPromotion, CopyrightModeKeepsItsTitleAndOpensTheAddress) {
  TabBarFixture f(promotionConfig("3"));
  auto& tabs = f.load();
  EXPECT_EQ(tabs.copyrightBtn()->currentTitle(), "© Shop");
  // The notification that retitles the button in red-packet mode must have no effect here, neither
  // on the title nor on the address the tap opens.
  f.ctx().notificationCenter().post("setCopyrightBtn",
                                    Value{{"urlStr", "Red"}, {"url", "https://r.example/"}});
  EXPECT_EQ(tabs.copyrightBtn()->currentTitle(), "© Shop");
  tabs.copyrightBtn()->tap();
  // Runs what is already due without moving the virtual clock, so the opened address can be read.
  f.loop().advance(0);
  EXPECT_EQ(f.ctx().ui().application().openedURLs(), (std::vector<std::string>{"https://c.example/"}));
}

// No setCopyrightBtn notification has been posted, so there is no red-packet address to open and
// the tap presents an alert with a single button instead of a page.
TEST(TabBarPromotion, RedPacketModeWithoutPromotionShowsTheEmptyAlert) {
  TabBarFixture f(promotionConfig("1"));
  auto& tabs = f.load();
  tabs.copyrightBtn()->tap();
  auto alert = std::dynamic_pointer_cast<ui::AlertController>(tabs.presentedViewController());
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->title(), "提示");
  EXPECT_EQ(alert->message(), "红包地址为空");
  ASSERT_EQ(alert->actions().size(), 1u);
  EXPECT_EQ(alert->actions()[0].title, "确定");
}

// The counter endpoint on 127.0.0.1: what it received, and its reply.
struct Counter {
  Counter() {
    // The handler runs on a server thread, so it fills fields under the mutex and the test must
    // take the same lock to read them. Clearing first means that fields holds the latest request
    // only, which lets the test check the exact number of fields. The reply and its content type
    // must be set before the request is sent.
    server.server().Post("/public/adv/index/appcount",
                         [this](const httplib::Request& req, httplib::Response& res) {
                           std::lock_guard lock(mutex);
                           fields.clear();
                           for (const auto& [k, v] : req.params) fields[k] = v;
                           res.set_content(reply, contentType);
                           ++hits;
                         });
    server.start();
  }
  LocalHttpServer server;
  std::mutex mutex;
  std::map<std::string, std::string> fields;
  std::string reply;
  std::string contentType = "application/json";
  std::atomic<int> hits{0};
};

// One tap does two things: it pushes the promotion page and sends the report. Only a reply whose
// code is the string "200" may change the button; the number 200, another code or a body that is
// not JSON leaves the title and the packet id as they were.
TEST(TabBarPromotion, RedPacketReportOverHttp) {
  struct Case {
    const char* name;
    std::string reply;
    std::string contentType;
    bool applied;
  };
  const Case cases[] = {
      {"200 applied", R"({"code":"200","url":"https://next.example/","title":"Next","redpacket_id":"r2"})",
       "application/json", true},
      {"absent values read empty", R"({"code":"200"})", "application/json", true},
      {"other code", R"({"code":"500","title":"No"})", "application/json", false},
      {"number code", R"({"code":200,"title":"No"})", "application/json", false},
      {"not json", "<html>", "text/html", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Counter counter;
    counter.reply = c.reply;
    counter.contentType = c.contentType;
    TabBarFixture f(promotionConfig("1"));
    auto& tabs = f.load();
    // The host has to be set before the tap, since the tap sends the report; url("") supplies just
    // the server's base, to which the report's path is added.
    f.ctx().settings().builderHost = counter.server.url("");
    f.ctx().notificationCenter().post(
        "setCopyrightBtn", Value{{"urlStr", "Red"}, {"url", "https://r.example/"}, {"redpacketID", "r1"}});
    EXPECT_EQ(tabs.copyrightBtn()->currentTitle(), "Red");
    LogCapture reported(LogCapture::Log);
    tabs.copyrightBtn()->tap();
    auto nav = std::dynamic_pointer_cast<ui::NavigationController>(tabs.selectedViewController());
    // This is checked before the loop runs, so the page is pushed at once and does not wait for
    // the reply. It opens the address and title given by the notification, not those that the
    // reply brings.
    ASSERT_EQ(nav->viewControllers().size(), 2u);
    auto promo = std::dynamic_pointer_cast<RecordedWebPage>(nav->viewControllers()[1]);
    ASSERT_TRUE(promo);
    EXPECT_EQ(promo->scene, "qrcode");
    EXPECT_EQ(promo->settings.beginUrl, "https://r.example/");
    EXPECT_EQ(promo->settings.title, "Red");
    // An applied reply shows as a changed title, either "Next" or empty. A refused one changes
    // nothing visible, so its log line is the only sign that it has been handled.
    ASSERT_TRUE(f.loop().waitUntil([&] {
      return c.applied ? tabs.copyrightBtn()->currentTitle() != "Red"
                       : reported.contains("red-packet report");
    }));
    // Leaves time for a late change, so that the checks below see the settled state.
    f.loop().advance(0.5);
    {
      std::lock_guard lock(counter.mutex);
      EXPECT_EQ(counter.fields["type"], "99");
      EXPECT_EQ(counter.fields["inid"], "42");
      EXPECT_EQ(counter.fields["mark"], "m1");
      // The report names the packet that was tapped, r1, even when the reply has meanwhile put r2
      // in its place.
      EXPECT_EQ(counter.fields["redpacket_id"], "r1");
      EXPECT_FALSE(counter.fields["deviceid"].empty());
      EXPECT_EQ(counter.fields.size(), 5u);
    }
    // Both applied cases overwrite the title and the address. Where the reply lacks them they
    // become empty rather than keeping "Red" and the old address.
    if (c.applied && c.reply.find("Next") != std::string::npos) {
      EXPECT_EQ(tabs.copyrightBtn()->currentTitle(), "Next");
      EXPECT_EQ(tabs.hongbaoURL, "https://next.example/");
      EXPECT_EQ(tabs.redpacketID, "r2");
    } else if (c.applied) {
      EXPECT_EQ(tabs.copyrightBtn()->currentTitle(), "");
      EXPECT_EQ(tabs.hongbaoURL, "");
    } else {
      EXPECT_EQ(tabs.copyrightBtn()->currentTitle(), "Red");
      EXPECT_EQ(tabs.redpacketID, "r1");
    }
  }
}

TEST(TabBarPromotion, RefusedConnectionChangesNothing) {
  int port;
  {
    // Starting and closing a server yields a port on which nothing listens any more, so the
    // connection is refused at once instead of timing out.
    LocalHttpServer gone;
    gone.start();
    port = gone.port();
  }
  TabBarFixture f(promotionConfig("1"));
  auto& tabs = f.load();
  f.ctx().settings().builderHost = "http://127.0.0.1:" + std::to_string(port);
  f.ctx().notificationCenter().post("setCopyrightBtn",
                                    Value{{"urlStr", "Red"}, {"url", "https://r.example/"}});
  LogCapture log(LogCapture::Log);
  // Sends the report directly, without a tap, so no promotion page is pushed. The log line is
  // waited for because a failed request leaves no other trace.
  tabs.getHongBao();
  ASSERT_TRUE(f.loop().waitUntil([&] { return log.contains("red-packet report: request failed"); }));
  EXPECT_EQ(tabs.copyrightBtn()->currentTitle(), "Red");
  EXPECT_EQ(tabs.hongbaoURL, "https://r.example/");
}

}  // namespace
}  // namespace qvb::test
