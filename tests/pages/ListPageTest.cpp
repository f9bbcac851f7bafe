// The list page against a server on 127.0.0.1: its addresses, the block
// kinds it shows, paging to the end, pulls, late and failed replies, the
// kept copy, taps and the page functions it shares with its siblings.

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>

#include "NativePageFixture.h"
#include "pages/ListViewController.h"
#include "pages/NativePageHost.h"
#include "ui/TabBarController.h"

namespace qvb::test {
namespace {

using fnd::Value;
using Fixture = NativePageFixture<ListViewController>;

// The star marks where the page's param goes, and "p" names the query key for the page number,
// giving "/list?cid=12&p=1". {port} becomes the local server's port, as the browser button case
// below shows.
const Value kConfig = {{"nativeListApiUrl", "http://127.0.0.1:{port}/list?cid=*"},
                       {"nativeListApiParam", "p"},
                       {"isNativeListNav", "1"}};

// Keys in `extra` replace those of kConfig, which is copied and stays unchanged for the next test.
Value config(Value extra = Value::object()) {
  Value out = kConfig;
  for (auto& [k, v] : extra.items()) out[k] = v;
  return out;
}

// A page of `n` goods, two to a row.
std::string goods(int n, int first = 0) {
  // The links are numbered from `first`, so goods(6) and goods(6, 6) make pages holding 0 to 5 and
  // 6 to 11 without duplicates.
  Value list = Value::array();
  for (int i = first; i < first + n; ++i)
    list.push_back({{"imgurl", ""}, {"link", "http://shop.example/g/" + std::to_string(i)}});
  return Value{{"all_data", {{"type", "goodslistimgup_subleft"}, {"list", list}}}}.dump();
}
// A well-formed reply whose list has no elements: this is what tells the page that there is
// nothing more to load.
const std::string kEnd = R"({"all_data":{"type":"goodslistimgup_subleft","list":[]}})";

// Looked up on each call, because every fixture brings its own context and with it its own host.
NativePageHost& host() { return AppContext::current().shared<NativePageHost>(); }

// Goes to the top first, so the second call is a real movement even if the list already stood at
// its end.
void scrollToEnd(ListViewController& page) {
  auto& cv = *page.collectionView();
  cv.setContentOffset({0, 0});
  cv.setContentOffset({0, cv.maximumContentOffset().y});
}

TEST(ListPage, TheParamStandsForEveryStarEncodedAndThePageFollows) {
  struct Case {
    const char* param;
    const char* target;
  };
  // Characters that mean something in a query have to be encoded: a raw & or # in "a&b#c" would
  // cut the value off after "a". A space becomes %20 and a plus sign %2B, so the two stay
  // distinct.
  const Case cases[] = {{"12", "/list?cid=12&p=1"},
                        {"a&b#c", "/list?cid=a%26b%23c&p=1"},
                        {"x=1 y+?", "/list?cid=x%3D1%20y%2B%3F&p=1"},
                        {"", "/list?cid=&p=1"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.param);
    Fixture f(config());
    f.open(c.param);
    ASSERT_TRUE(f.settle("ListViewController: applied"));
    // Compares the whole list, so it also proves that opening the page asks just once.
    EXPECT_EQ(f.requested(), (std::vector<std::string>{c.target}));
  }
  // Without an address nothing is asked and the page ends at once.
  Fixture f(config({{"nativeListApiUrl", ""}}));
  auto& page = f.open("12");
  // With no address the page takes the same way as after a failed first request: it applies the
  // kept copy, which here holds nothing.
  ASSERT_TRUE(f.settle("ListViewController: applied kept copy, items=0"));
  EXPECT_TRUE(f.requested().empty());
  EXPECT_EQ(page.refreshFooter()->stateLabel()->text(), "没有更多");
}

// Each body is served as page 1; the test then checks the number of items, the model tag, the
// first two frames and whether the footer reports the end.
TEST(ListPage, EachBlockKindMakesItsItems) {
  struct Case {
    const char* name;
    const char* body;
    std::size_t items;
    const char* tag;
    // Worked from the margins: two to a row, the second item starts at 5 + 177.5 + 10 = 192.5; one
    // to a row, it starts 160 + 10 = 170 down.
    ui::Rect first, second;
    bool ended;
  };
  // Elements that cannot be shown are skipped one by one. A title without its own type is left
  // out, so two elements give one item, and in the picture list only the one object counts, not
  // the number, text or null.
  const Case cases[] = {
      {"goods two to a row",
       R"({"all_data":{"type":"goodslistimgup_subleft","list":[{},{},{},{},{}]}})",
       5,
       "GoodsListImgModel2",
       {5, 0, 177.5, 310},
       {192.5, 0, 177.5, 310},
       false},
      {"goods one to a row",
       R"({"all_data":{"type":"goodslistimgleft_subleft","list":[{},{},{},{},{}]}})",
       5,
       "GoodsListImgModel1",
       {5, 0, 365, 160},
       {5, 170, 365, 160},
       false},
      {"the element's own title kind",
       R"({"all_data":{"type":"titleimg1","list":[{"type":"titleimg2"},{"title":"no type"}]}})",
       1,
       "TitleImgModel2",
       {5, 0, 365, 252.5},
       {},
       false},
      {"a grid without its own side",
       R"({"all_data":{"type":"img3left","list":[{"list":[]}]}})",
       1,
       "ThreeMapModel",
       {5, 0, 365, 200},
       {},
       false},
      {"picture list",
       R"({"all_data":{"type":"piclistimgright_subleft","list":[{"link":"x"},2,"y",null]}})",
       1,
       "ListImgModel",
       {5, 0, 365, 130},
       {},
       false},
      {"home-only kind", R"({"all_data":{"type":"banner","list":[{},{}]}})", 0, "", {}, {}, false},
      {"empty list", R"({"all_data":{"type":"img4","list":[]}})", 0, "", {}, {}, true},
      {"list not a list", R"({"all_data":{"type":"img4","list":{"a":1}}})", 0, "", {}, {}, true},
      {"all_data not an object", R"({"all_data":[{"type":"img4"}]})", 0, "", {}, {}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f(config());
    f.reply("/list?cid=&p=1", c.body);
    auto& page = f.open();
    ASSERT_TRUE(f.settle("ListViewController: applied"));
    ASSERT_EQ(page.dataArray().size(), c.items);
    // The end depends on the reply's list, not on the items made from it. The banner block has two
    // elements and shows none, yet more pages may follow; a blank or misshapen list ends the
    // paging.
    EXPECT_EQ(page.refreshFooter()->stateLabel()->text(), c.ended ? "没有更多" : "点击或者上拉刷新");
    if (!c.items) continue;
    EXPECT_EQ(page.dataArray()[0].type, c.tag);
    auto& cv = *page.collectionView();
    EXPECT_EQ(cv.frameForItemAtIndexPath({0, 0}), c.first);
    // For cases with a single item there is no second one, and its frame is expected to be the
    // zero rectangle.
    EXPECT_EQ(cv.frameForItemAtIndexPath({0, 1}), c.second);
  }
}

// Follows one list through its whole life: two full pages, an empty third that ends it, and a pull
// that starts over.
TEST(ListPage, PagesToTheEndAndAPullStartsAgain) {
  Fixture f(config());
  f.reply("/list?cid=12&p=1", goods(6));
  f.reply("/list?cid=12&p=2", goods(6, 6));
  f.reply("/list?cid=12&p=3", kEnd);
  auto& page = f.open("12");
  ASSERT_TRUE(f.settle("ListViewController: applied"));
  EXPECT_EQ(page.dataArray().size(), 6u);
  scrollToEnd(page);
  // Read before the loop runs again, so the footer must change as soon as the scroll asks for page
  // 2.
  EXPECT_EQ(page.refreshFooter()->stateLabel()->text(), "加载中 ...");
  // The number asks for the second such line, since the one for page 1 is already in the log.
  ASSERT_TRUE(f.settle("ListViewController: applied", 2));
  EXPECT_EQ(page.dataArray().size(), 12u);
  // The collection view must count the same items as dataArray; if the two drift apart, later
  // selections hit the wrong row.
  EXPECT_EQ(page.collectionView()->numberOfItemsInSection(0), 12);
  scrollToEnd(page);
  ASSERT_TRUE(f.settle("ListViewController: applied", 3));
  // The third reply adds nothing and removes nothing; only the footer changes.
  EXPECT_EQ(page.dataArray().size(), 12u);
  EXPECT_EQ(page.refreshFooter()->stateLabel()->text(), "没有更多");
  EXPECT_TRUE(f.traces.contains("refresh footer 没有更多"));
  // The end holds: neither a pull-up nor a tap asks again.
  scrollToEnd(page);
  page.refreshFooter()->tap();
  // Runs what is queued, so a request wrongly started by the scroll or the tap gets its chance to
  // show in the next check.
  f.tc->loop().advance(0);
  EXPECT_EQ(f.requested().size(), 3u);
  EXPECT_EQ(f.requested().back(), "/list?cid=12&p=3");

  // A pull empties the list at once and asks page 1 again.
  page.collectionView()->setContentOffset({0, -80});
  // Checked before any reply can arrive: the old items go when the pull starts, not when page 1
  // comes back.
  EXPECT_TRUE(page.dataArray().empty());
  EXPECT_EQ(page.collectionView()->numberOfItemsInSection(0), 0);
  ASSERT_TRUE(f.settle("ListViewController: applied", 4));
  EXPECT_EQ(f.requested().back(), "/list?cid=12&p=1");
  EXPECT_EQ(page.dataArray().size(), 6u);
  // Starting over also lifts the end, so the footer offers loading again.
  EXPECT_EQ(page.refreshFooter()->stateLabel()->text(), "点击或者上拉刷新");
  EXPECT_FALSE(page.refreshHeader()->isRefreshing());
}

TEST(ListPage, ALatePageAfterAReloadIsDropped) {
  Fixture f(config());
  f.reply("/list?cid=1&p=1", goods(6));
  f.reply("/list?cid=1&p=2", goods(6, 6));
  // Holds page 2 back long enough for the reload to come in between.
  f.delay("/list?cid=1&p=2", 300);
  auto& page = f.open("1");
  ASSERT_TRUE(f.settle("ListViewController: applied"));
  scrollToEnd(page);
  page.reload();
  ASSERT_TRUE(f.settle("dropped a late reply for page 2"));
  // The two applied replies are the first load and the reload. Page 2 belongs to the list before
  // the reload, so adding it would give 12 items and move the page number to 2.
  ASSERT_TRUE(f.settle("ListViewController: applied", 2));
  EXPECT_EQ(page.dataArray().size(), 6u);
  EXPECT_EQ(page.page(), 1);
}

// A pull-up while page 1 is out used to ask page 2, drop page 1 as late and
// show page 2 alone.
TEST(ListPage, APullUpWhileTheFirstPageIsOutLosesNothing) {
  Fixture f(config());
  f.reply("/list?cid=1&p=1", goods(6));
  f.reply("/list?cid=1&p=2", goods(6, 6));
  // Keeps page 1 on its way while the footer is tapped.
  f.delay("/list?cid=1&p=1", 300);
  auto& page = f.open("1");
  page.refreshFooter()->tap();
  // The footer does not switch to its loading text: the tap is ignored while a request for page 1
  // is out.
  EXPECT_EQ(page.refreshFooter()->stateLabel()->text(), "点击或者上拉刷新");
  ASSERT_TRUE(f.settle("ListViewController: applied reply"));
  EXPECT_EQ(page.dataArray().size(), 6u);
  EXPECT_FALSE(f.log.contains("dropped a late reply"));
  scrollToEnd(page);
  ASSERT_TRUE(f.settle("ListViewController: applied reply", 2));
  EXPECT_EQ(page.dataArray().size(), 12u);
  // Both pages are asked for once and in order, so the ignored tap was not saved up and sent
  // later.
  EXPECT_EQ(f.requested(), (std::vector<std::string>{"/list?cid=1&p=1", "/list?cid=1&p=2"}));
}

TEST(ListPage, AFailedLaterPageAddsNothingAndIsAskedAgain) {
  Fixture f(config());
  f.reply("/list?cid=1&p=1", goods(6));
  f.reply("/list?cid=1&p=2", "oops", 500);
  auto& page = f.open("1");
  ASSERT_TRUE(f.settle("ListViewController: applied"));
  scrollToEnd(page);
  ASSERT_TRUE(f.settle("ListViewController: page 2 failed"));
  EXPECT_EQ(page.dataArray().size(), 6u);
  // The page number moves on only with a good reply. It stays at 1 here, so the next pull-up asks
  // for page 2 again and not for page 3.
  EXPECT_EQ(page.page(), 1);
  EXPECT_EQ(page.refreshFooter()->stateLabel()->text(), "点击或者上拉刷新");
  // Replaces the failing answer, so the same address now succeeds.
  f.reply("/list?cid=1&p=2", goods(6, 6));
  scrollToEnd(page);
  ASSERT_TRUE(f.settle("ListViewController: applied", 2));
  EXPECT_EQ(page.dataArray().size(), 12u);
  EXPECT_EQ(f.requested().back(), "/list?cid=1&p=2");
}

// Opens the page several times against changing replies. The copy is kept under the request's own
// address, so "b" must not show what was kept for "a".
TEST(ListPage, AFailedFirstPageShowsOnlyTheCopyOfItsOwnAddress) {
  Fixture f(config());
  f.reply("/list?cid=a&p=1", goods(6));
  f.open("a", false, true);
  ASSERT_TRUE(f.settle("ListViewController: applied reply, items=6"));
  // A reply holding a null cannot be kept: the copy stays the last good one.
  f.reply("/list?cid=a&p=1", R"({"all_data":{"type":"goodslistimgup_subleft","list":[{"link":null}]}})");
  f.open("a", false, true);
  // The reply with the null is still shown, with its one item; it just isn't kept.
  ASSERT_TRUE(f.settle("ListViewController: applied reply, items=1"));

  f.reply("/list?cid=a&p=1", "down", 503);
  auto& other = f.open("b", false, true);
  ASSERT_TRUE(f.settle("ListViewController: applied kept copy, items=0"));
  EXPECT_EQ(other.refreshFooter()->stateLabel()->text(), "没有更多");
  auto& same = f.open("a", false, true);
  // Six items and not one: the copy is still that of the first reply.
  ASSERT_TRUE(f.settle("ListViewController: applied kept copy, items=6"));
  EXPECT_EQ(same.dataArray().size(), 6u);
  // The loading sign has to go away after a failed request as well, once the copy is on screen.
  EXPECT_FALSE(same.hudImage()->isShowing());
}

// Only an "all_data" whose "list" is a list is kept: a wrong shape used to
// replace the copy the next offline start shows.
TEST(ListPage, OnlyARealReplyReplacesTheKeptCopy) {
  for (const char* shape : kNotAListShapes) {
    const std::string wrapped = std::string(R"({"all_data":)") + shape + "}";
    // Each shape is tried twice, as the whole body and as the value of "all_data", so a wrong type
    // is caught at both levels.
    for (const std::string& body : {std::string(shape), wrapped}) {
      SCOPED_TRACE(body);
      Fixture f(config());
      f.reply("/list?cid=a&p=1", goods(6));
      f.open("a", false, true);
      ASSERT_TRUE(f.settle("ListViewController: applied reply, items=6"));
      f.reply("/list?cid=a&p=1", body);
      f.open("a", false, true);
      // The misshapen reply is applied to the screen and empties it; the next request then shows
      // that the kept copy was not touched.
      ASSERT_TRUE(f.settle("ListViewController: applied reply, items=0"));

      f.reply("/list?cid=a&p=1", "down", 503);
      auto& page = f.open("a", false, true);
      ASSERT_TRUE(f.settle("ListViewController: applied kept copy, items=6"));
      EXPECT_EQ(page.dataArray().size(), 6u);
    }
  }
}

TEST(ListPage, TapsOpenCheckedLinksAndLogNoQuery) {
  Fixture f(config());
  // The delimiter J is needed because the list contains )" after alert(1, which would end a plain
  // raw string.
  f.reply("/list?cid=&p=1", R"J({"all_data":{"type":"goodslistimgleft_subright","list":[
      {"link":"http://shop.example/g/1?token=SECRET#me"},{"link":"javascript:alert(1)"},{"link":""},
      {"link":"file:///etc/passwd"},{"link":"not a url"}]}})J");
  auto& page = f.open();
  ASSERT_TRUE(f.settle("ListViewController: applied"));
  std::vector<std::string> webPages;
  // Records the link and hands back a bare controller, so a push can be counted without loading a
  // web page.
  host().webPage = [&](const std::string& link, const ui::Color&, std::optional<ui::Color>) {
    webPages.push_back(link);
    return std::make_shared<ui::ViewController>();
  };
  // Drops the lines of the first load, so the count below belongs to the taps alone.
  f.log.clear();
  // There are five items, so the last index points past the end and must do nothing.
  for (int i = 0; i < 6; ++i) page.collectionView()->testSelectItem({0, i});
  EXPECT_EQ(webPages, (std::vector<std::string>{"http://shop.example/g/1?token=SECRET#me"}));
  // The list itself and the one web page: no other tap pushed anything.
  EXPECT_EQ(f.nav->viewControllers().size(), 2u);
  // The script, the file address and the text that is no address are each logged as refused. The
  // blank link is passed over without a line.
  EXPECT_EQ(f.log.count("refused the address"), 3);
  EXPECT_TRUE(f.log.contains("ListViewController: refused the address javascript:"));
  // The page was opened with its full query, yet neither the log nor the traces may repeat it.
  EXPECT_FALSE(f.log.contains("SECRET"));
  EXPECT_FALSE(f.traces.contains("SECRET"));
}

// One press of a bar button: the function code set in the configuration, the side it is set on,
// whether the page was pushed or is the root, and the single effect expected.
struct Button {
  const char* code;
  bool right;
  bool pushed;
  const char* sees;  // "pop", "about", "alert", "scan alert", "reload", "browser" or "nothing"
};

// Codes "9" and "6" depend on the page's place: both go back when pushed, but at the root "9"
// shows an alert and "6" does nothing.
TEST(ListPage, BarButtonsRunTheSharedFunctions) {
  const Button cases[] = {
      {"9", false, true, "pop"},      {"9", false, false, "alert"},      {"2", false, false, "about"},
      {"7", false, false, "reload"},  {"1", false, false, "scan alert"}, {"3", false, false, "nothing"},
      {"6", true, false, "nothing"},  {"6", true, true, "pop"},          {"4", true, false, "browser"},
      {"13", true, false, "nothing"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.code) + (c.right ? " right" : " left") + (c.pushed ? " pushed" : " root"));
    // Only the pressed side gets a function, so an effect cannot come from the other button.
    Fixture f(config({{c.right ? "nativeListNavRightFuntion" : "nativeListNavLeftFuntion", c.code},
                      {"JSControlOpenUrl", "1"}}));
    auto& page = f.open("12", c.pushed);
    ASSERT_TRUE(f.settle("ListViewController: applied"));
    std::vector<std::string> opened;
    host().openURLWithBrowser = [&](const std::string& url, long kind) {
      opened.push_back(url + " " + std::to_string(kind));
    };
    // Cleared after the first load, so a collection reload in the traces can only come from the
    // press.
    f.traces.clear();
    const auto depth = f.nav->viewControllers().size();
    auto& button = c.right ? page.navView()->rightButton() : page.navView()->leftButton();
    button.sendActions(ui::ControlEvent::TouchUpInside);
    const std::string sees = c.sees;
    // The stack is one shorter after going back, one longer after opening the about page, and
    // otherwise the same.
    EXPECT_EQ(f.nav->viewControllers().size(), sees == "pop"     ? depth - 1
                                               : sees == "about" ? depth + 1
                                                                 : depth);
    // Every effect is compared as a yes or no, so a case fails as well when a function does
    // something besides what it should.
    EXPECT_EQ(f.traces.contains("alert \"提示\" \"没有开启展示左栏功能\" [确定]"), sees == "alert");
    EXPECT_EQ(f.traces.contains("alert \"提示\" \"没有开启扫码功能\" [确定]"), sees == "scan alert");
    EXPECT_EQ(f.traces.contains("collection reload sections=1"), sees == "reload");
    // The configured text, its "*" in place.
    EXPECT_EQ(opened, sees == "browser"
                          ? std::vector<std::string>{"http://127.0.0.1:" + std::to_string(f.server.port()) +
                                                     "/list?cid=* 0"}
                          : std::vector<std::string>{});
  }
}

TEST(ListPage, ScansPushOnlyHttpAddressesAndShowTheRestWithTheConfiguredButton) {
  // The button's text is given with spaces around it and must show up trimmed, as "好的".
  Fixture f(config({{"nativeListNavLeftFuntion", "1"}, {"is_qcode", "1"}, {"qrcode_sure_ios", "  好的 "}}));
  auto& page = f.open();
  std::function<void(const std::string&)> scanned;
  // Keeps the page's result callback, so the test can hand over scanned texts itself without a
  // camera.
  host().scanner = [&](std::function<void(const std::string&)> result) {
    scanned = std::move(result);
    return std::make_shared<ui::ViewController>();
  };
  std::vector<std::string> webPages;
  host().webPage = [&](const std::string& link, const ui::Color&, std::optional<ui::Color>) {
    webPages.push_back(link);
    return std::make_shared<ui::ViewController>();
  };
  page.navView()->leftButton().sendActions(ui::ControlEvent::TouchUpInside);
  ASSERT_TRUE(scanned);
  EXPECT_EQ(f.nav->presentedViewController()->modalPresentationStyle(),
            ui::ModalPresentationStyle::FullScreen);
  // The scanner goes away first, because the results below may present an alert from the same
  // controller.
  f.nav->presentedViewController()->dismissViewControllerAnimated(false);
  for (const char* text : {"https://shop.example/x", "httpx://shop.example/x", "http", "some text"}) {
    SCOPED_TRACE(text);
    f.traces.clear();
    scanned(text);
    const bool pushed = std::string(text) == "https://shop.example/x";
    EXPECT_EQ(f.traces.contains("alert \"\" \"" + std::string(text) + "\" [好的]"), !pushed);
    if (auto shown = f.nav->presentedViewController()) shown->dismissViewControllerAnimated(false);
  }
  EXPECT_EQ(webPages, (std::vector<std::string>{"https://shop.example/x"}));
  ShareMsg got{};
  // Set beforehand, so a blank title afterwards proves that the callback ran and delivered the
  // list's own message.
  got.title = "x";
  page.getshareMsg([&](const ShareMsg& msg) { got = msg; });
  EXPECT_EQ(got.title, "");
  // The picture name is present but blank, which is different from having no value.
  EXPECT_EQ(got.imageurl, std::optional<std::string>(""));
}

TEST(ListPage, TabFunctionsReachOnlyTheListOfTheTabOnScreen) {
  Fixture f(config({{"is_clear_cache", "1"}}));
  f.open();
  ASSERT_TRUE(f.settle("ListViewController: applied"));
  // A second list, placed in tab 1. The one opened above stays outside any tab bar and must ignore
  // every post.
  auto list = std::make_shared<ListViewController>();
  auto tabs = std::make_shared<ui::TabBarController>();
  tabs->setViewControllers(
      {std::make_shared<ui::NavigationController>(std::make_shared<ui::ViewController>()),
       std::make_shared<ui::NavigationController>(list)});
  f.window->setRootViewController(tabs);
  // Selecting the tab brings its list on screen, which starts the second load waited for below.
  tabs->setSelectedIndex(1);
  f.tc->loop().advance(0);
  ASSERT_TRUE(f.settle("ListViewController: applied", 2));
  // Clears the traces before posting, so each check sees only what this one function caused.
  auto post = [&](const char* previous, const char* function) {
    f.traces.clear();
    f.tc->ctx().notificationCenter().post("TabBarFunctionClick",
                                          Value{{"previousIndex", previous}, {"function", function}});
  };
  // Only the page of the tab on screen reloads (the other one is outside any tab bar).
  for (const char* previous : {"0", "1"}) {
    post(previous, "7");
    EXPECT_EQ(f.traces.contains("collection reload sections=1"), previous == std::string("1"));
  }
  // Waits for the reload's reply; arriving later it could be mistaken for an effect of the next
  // post.
  ASSERT_TRUE(f.settle("ListViewController: applied", 3));
  post("1", "0");
  EXPECT_FALSE(f.traces.contains("collection reload"));
  post("1", "8");
  EXPECT_TRUE(f.traces.contains("alert \"提醒\" \"是否关闭应用\" [取消] [确定]"));
  // Takes the closing question off the screen before the next function is posted.
  tabs->presentedViewController()->dismissViewControllerAnimated(false);
  std::atomic<bool> cleared{false};
  host().cleanCache = [&] { cleared = true; };
  post("1", "3");
  // The first message is there as soon as the post returns; the second comes only after the loop
  // has run, so it has to be waited for.
  EXPECT_TRUE(f.traces.contains("正在清缓存"));
  ASSERT_TRUE(f.tc->loop().waitUntil([&] { return f.traces.contains("缓存已清除"); }));
  EXPECT_TRUE(cleared);
}

}  // namespace
}  // namespace qvb::test
