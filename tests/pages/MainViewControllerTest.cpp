// The home page against a server on 127.0.0.1: its address, its blocks and
// their layout, the kept copy when a fetch fails, pulls, taps and the page
// functions of its bar and of the tab bar.

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <tuple>

#include "HomePageFixture.h"
#include "foundation/Files.h"
#include "pages/ListViewController.h"
#include "pages/NativePageHost.h"
#include "shell/DataRequest.h"
#include "ui/AlertController.h"
#include "ui/Screen.h"
#include "ui/TabBarController.h"

namespace qvb::test {
namespace {

using fnd::Value;

const char* const kBlocks = R"({"code":0,"all_data":[
  {"type":"banner","height":150,"list":[{"imgurl":"http://127.0.0.1:9/a.png","link":""},{"imgurl":"b","link":"x"}]},
  {"type":"gongge","num":4,"list":[{"title":"a","height":40,"link":"http://shop.example/list/7"},{"title":"b","height":40},
                                   {"title":"c","height":40},{"title":"d","height":40},{"title":"e","height":40}]},
  {"type":"marquee"},
  {"type":"piclist","list":[{"title":"g1","link":"http://shop.example/goods/1"},{"title":"g2"}]},
  {"type":"imgrow","radius":"1","height":80,"list":[{"img":"i1","link":"http://shop.example/i1"},{"img":"i2"},{"img":"i3"}]}
]})";

// Looks the host up in the current context on each call, so a hook lands on the host of whichever
// context is current then. The tests open their page first and set hooks afterwards; a hook does
// not carry over to a fixture with another context.
NativePageHost& host() { return AppContext::current().shared<NativePageHost>(); }

TEST(HomePage, FetchesItsAddressShowsTheBlocksAndKeepsTheReply) {
  HomePageFixture f;
  f.reply(kBlocks);
  auto& page = f.open("p-1");
  ASSERT_TRUE(f.settle());
  EXPECT_EQ(f.requested(), (std::vector<std::string>{"/home/p-1"}));
  ASSERT_EQ(page.dataArray().size(), 5u);
  auto& cv = *page.collectionView();
  // The banner, a header band of 10, the icons in lines of four (93.75 → 93).
  EXPECT_EQ(cv.frameForItemAtIndexPath({0, 0}), (ui::Rect{0, 0, 375, 150}));
  EXPECT_EQ(cv.frameForHeaderInSection(1), (ui::Rect{0, 150, 375, 10}));
  // Four widths of 93 leave 375 - 372 = 3 points, one for each of the three gaps, so the second
  // icon starts at 94 rather than 93. The fifth icon opens the second line at 160 + 80 = 240.
  EXPECT_EQ(cv.frameForItemAtIndexPath({1, 1}), (ui::Rect{94, 160, 93, 80}));
  EXPECT_EQ(cv.frameForItemAtIndexPath({1, 4}), (ui::Rect{0, 240, 93, 80}));
  // The icons end at 240 + 80 = 320 and the next header band takes 10, which puts the marquee at
  // 330.
  EXPECT_EQ(cv.frameForItemAtIndexPath({2, 0}), (ui::Rect{0, 330, 375, 100}));
  // Picture row with "radius" 1: 5-point insets, 10-point gaps, 115 wide.
  EXPECT_EQ(cv.frameForItemAtIndexPath({4, 0}), (ui::Rect{5, 550, 115, 80}));
  // (375 - 2 * 5 - 2 * 10) / 3 = 115 per picture; the third starts at 5 + 2 * (115 + 10) = 255.
  EXPECT_EQ(cv.frameForItemAtIndexPath({4, 2}), (ui::Rect{255, 550, 115, 80}));
  EXPECT_TRUE(f.traces.contains("collection reload sections=5"));
  EXPECT_TRUE(f.traces.contains("collection cell 0.0 PageScrollCollectionViewCell 0,0 375x150"));
  EXPECT_EQ(cv.headerInSection(1)->backgroundColor(), ui::Color::rgb255(0xF5, 0xF5, 0xF5));
  EXPECT_TRUE(std::filesystem::exists(f.cacheFile()));
  EXPECT_FALSE(page.hudImage()->isShowing());
}

// Each case opens the page twice: a good reply first writes the copy, then a bad one must leave
// the second page showing that copy. Several bad bodies hold the same blocks, so the status, the
// content type or the size alone has to turn them down.
TEST(HomePage, AFailedFetchShowsTheKeptCopy) {
  struct Case {
    const char* name;
    int status;
    const char* type;
    std::string body;
  };
  // Blocks the page would show, padded past the cap on server JSON.
  std::string huge = std::string(R"({"pad":")") + std::string(9 * 1024 * 1024, 'x') + "\"," + (kBlocks + 1);
  // Status 0 is no HTTP status; it marks the case in which the server is stopped before the second
  // open. The "json label" case differs from the good reply only in its content type, since the
  // page expects its JSON as text/html.
  const Case cases[] = {{"server error", 500, "text/html", kBlocks},
                        {"json label", 200, "application/json", kBlocks},
                        {"not json", 200, "text/html", "<html>maintenance</html>"},
                        {"9 MiB", 200, "text/html", std::move(huge)},
                        {"server down", 0, "", ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HomePageFixture f;
    f.reply(kBlocks);
    // The last argument keeps the data directory, so the second open below finds the copy written
    // here.
    f.open("p", false, true);
    ASSERT_TRUE(f.settle());
    const auto kept = fnd::readFile(f.cacheFile());
    f.reply(c.body, c.status, c.type);
    if (c.status == 0) f.server.stop();
    // Drops the lines of the first open, so that the settle and the log checks below see only the
    // second one.
    f.log.clear();
    auto& page = f.open("p", false, true);
    ASSERT_TRUE(f.settle());
    EXPECT_TRUE(f.log.contains("MainViewController: applied kept copy, sections=5"));
    EXPECT_EQ(page.collectionView()->numberOfSections(), 5);
    // Compares the bytes: showing the copy must not rewrite it, nor may the refused body replace
    // it. A plain true/false check also keeps a mismatch from printing both contents.
    EXPECT_TRUE(fnd::readFile(f.cacheFile()) == kept);
    // Only the padded body is over the limit, and it must be refused for its length, not for some
    // other reason.
    if (c.body.size() > DataRequest::kMaxReplyBytes) {
      EXPECT_TRUE(f.log.contains("longer than allowed"));
    }
  }
}

TEST(HomePage, WithoutACopyAFailureLeavesAnEmptyPageAndStillReportsTheContent) {
  HomePageFixture f;
  f.reply("oops", 404);
  int reported = 0;
  f.open();
  ASSERT_TRUE(f.settle());
  // Set after the first fetch has already failed, so the count starts with the reload: one report
  // for the second failure, then one for the good reply.
  host().hiddenLunchImage = [&] { ++reported; };
  f.page->reload();
  // The log is not cleared in this test, so the number passed to settle grows with every fetch:
  // the first open, this reload, then the third.
  ASSERT_TRUE(f.settle(2));
  EXPECT_EQ(f.page->collectionView()->numberOfSections(), 0);
  EXPECT_EQ(reported, 1);
  // A reply reports too.
  f.reply(kBlocks);
  f.page->reload();
  ASSERT_TRUE(f.settle(3));
  EXPECT_EQ(reported, 2);
}

// These replies arrive with status 200 and parse as JSON but hold no list of blocks. Unlike a
// failed fetch, they empty the page instead of bringing back the copy, and the copy stays as it
// was.
TEST(HomePage, AnErrorBodyShowsNoBlocksAndKeepsTheCopy) {
  HomePageFixture f;
  f.reply(kBlocks);
  f.open("p", false, true);
  ASSERT_TRUE(f.settle());
  // The write time also reveals a rewrite with identical bytes, which comparing contents would
  // miss.
  auto before = std::filesystem::last_write_time(f.cacheFile());
  for (const char* body : {R"({"code":1,"msg":"denied"})", R"({"all_data":"none"})", R"([1,2])"}) {
    f.reply(body);
    f.page->reload();
    // Without this, settle would be satisfied at once by the line of the previous round, and the
    // section count would be read before the new reply was applied.
    f.log.clear();
    ASSERT_TRUE(f.settle());
    EXPECT_EQ(f.page->collectionView()->numberOfSections(), 0) << body;
  }
  EXPECT_EQ(std::filesystem::last_write_time(f.cacheFile()), before);
  // A reply holding a null cannot be kept; the page still shows it.
  f.reply(R"({"all_data":[{"type":"piclist","list":[{"title":null}]}]})");
  f.page->reload();
  f.log.clear();
  ASSERT_TRUE(f.settle());
  EXPECT_EQ(f.page->collectionView()->numberOfSections(), 1);
  EXPECT_EQ(std::filesystem::last_write_time(f.cacheFile()), before);
}

TEST(HomePage, APullDuringASlowFetchShowsTheBlocksOnce) {
  HomePageFixture f;
  f.reply(kBlocks);
  // Keeps the first reply out long enough for the pull to happen while the page still has no
  // sections.
  f.delayMs = 300;
  auto& page = f.open();
  // Pulled past the header while the first fetch is still out.
  page.collectionView()->setContentOffset({0, -80});
  EXPECT_TRUE(page.refreshHeader()->isRefreshing());
  EXPECT_EQ(page.collectionView()->numberOfSections(), 0);
  ASSERT_TRUE(f.settle());
  // Gives a second request time to reach the server. The result of the wait is not checked, so the
  // test does not demand that the pull fetches on its own; it demands that blocks are applied
  // once.
  f.tc->loop().waitUntil([&] { return f.requested().size() == 2; }, 2);
  f.tc->loop().advance(0.5);
  // The text also begins the line logged for a kept copy, so applying one of those would raise the
  // count too.
  EXPECT_EQ(f.log.count("MainViewController: applied"), 1);
  EXPECT_EQ(page.dataArray().size(), 5u);
  EXPECT_FALSE(page.refreshHeader()->isRefreshing());
}

TEST(HomePage, BarAndListGeometry) {
  struct Case {
    const char* profile;
    bool pushed;
    bool nav;
    double bar;
    double bottom;  // the list's distance from the view's bottom
  };
  // The bar is the status bar plus 44 points: 44 + 44 = 88 on the tall profile, 20 + 44 = 64 on
  // the other. A root page leaves 49 points at the bottom on top of the 34 a pushed page leaves on
  // the tall profile: 83 against 34, and 49 against 0. With the bar switched off the list starts
  // at 0.
  const Case cases[] = {
      {"390x844@3x", false, true, 88, 83}, {"390x844@3x", true, true, 88, 34},
      {"375x667@2x", false, true, 64, 49}, {"375x667@2x", true, true, 64, 0},
      {"375x667@2x", false, false, 0, 49},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.profile) + (c.pushed ? " pushed" : " root") + (c.nav ? "" : " no bar"));
    HomePageFixture f(Value{{"isNativeMainNav", c.nav ? "1" : "0"}}, c.profile);
    auto& page = f.open("p", c.pushed);
    page.viewWillAppear(false);
    const double h = page.view()->bounds().height();
    EXPECT_EQ(page.navView()->frame().height(), c.bar);
    EXPECT_EQ(page.collectionView()->frame().minY(), c.bar);
    EXPECT_EQ(h - page.collectionView()->frame().maxY(), c.bottom);
  }
}

TEST(HomePage, TapsPushANativePageOrAWebPage) {
  HomePageFixture f(Value{{"nativeListMatchUrl", "http://shop.example/list/*"}});
  f.reply(kBlocks);
  auto& page = f.open();
  ASSERT_TRUE(f.settle());
  std::vector<std::string> webPages;
  // Records each link handed over for a web page and returns an empty controller, so no web view
  // is needed.
  host().webPage = [&](const std::string& link, const ui::Color&, std::optional<ui::Color>) {
    webPages.push_back(link);
    return std::make_shared<ui::ViewController>();
  };
  // The banner's items report their own taps: the section ignores them.
  page.collectionView()->testSelectItem({0, 0});
  EXPECT_EQ(f.nav->viewControllers().size(), 1u);
  page.collectionView()->testSelectItem({1, 0});
  ASSERT_EQ(f.nav->viewControllers().size(), 2u);
  auto list = std::dynamic_pointer_cast<ListViewController>(f.nav->viewControllers()[1]);
  ASSERT_TRUE(list);
  // The part of the link that the * of nativeListMatchUrl covers becomes the parameter of the list
  // page: list/7 gives "7".
  EXPECT_EQ(list->param(), "7");
  // An empty link does nothing.
  page.collectionView()->testSelectItem({1, 1});
  // The marquee carries no link either. The next two links do not match the list pattern, so they
  // go to the web page hook, in the order of the taps.
  page.collectionView()->testSelectItem({2, 0});
  page.collectionView()->testSelectItem({3, 0});
  page.collectionView()->testSelectItem({4, 0});
  page.didSelectQuartetViewItem({"b", ""});
  EXPECT_EQ(webPages, (std::vector<std::string>{"http://shop.example/goods/1", "http://shop.example/i1"}));
}

// One tap on a bar button. The value of `sees` is compared as a whole, so "alert" and "scan alert"
// are different outcomes, and "nothing" demands an unchanged stack, no alert, no reload and no
// browser call.
struct Button {
  const char* code;
  bool right;
  bool pushed;
  const char* sees;  // what happens: "pop", "about", "alert …", "menu", "reload" or "nothing"
};

TEST(HomePage, BarButtonsRunTheirFunctions) {
  // On a pushed page the left button pops for code 9 and code 2 alike, while the right button with
  // code 2 still opens the about page. Code 6 pops a pushed page and does nothing on a root page,
  // which has nothing to go back to.
  const Button cases[] = {
      {"9", false, true, "pop"},     {"2", false, true, "pop"},     {"9", false, false, "alert"},
      {"2", false, false, "about"},  {"7", false, false, "reload"}, {"1", false, false, "scan alert"},
      {"6", true, false, "nothing"}, {"6", true, true, "pop"},      {"2", true, true, "about"},
      {"4", true, false, "browser"}, {"", false, false, "nothing"}, {"13", true, false, "nothing"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.code) + (c.right ? " right" : " left") + (c.pushed ? " pushed" : " root"));
    // Only the tapped side gets a function code. nativeMainMatchUrl is the address that code 4
    // passes to the browser hook.
    HomePageFixture f(Value{{c.right ? "nativeMainNavRightFuntion" : "nativeMainNavLeftFuntion", c.code},
                            {"JSControlOpenUrl", "1"},
                            {"nativeMainMatchUrl", "http://shop.example/home"}});
    auto& page = f.open("p", c.pushed);
    std::vector<std::string> opened;
    host().openURLWithBrowser = [&](const std::string& url, long kind) {
      opened.push_back(url + " " + std::to_string(kind));
    };
    // Opening the page leaves traces of its own; cleared here, whatever is found below comes from
    // the tap.
    f.traces.clear();
    f.log.clear();
    const auto depth = f.nav->viewControllers().size();
    if (c.right)
      page.navView()->rightButton().sendActions(ui::ControlEvent::TouchUpInside);
    else
      page.navView()->leftButton().sendActions(ui::ControlEvent::TouchUpInside);
    const std::string sees = c.sees;
    EXPECT_EQ(f.nav->viewControllers().size(), sees == "pop"     ? depth - 1
                                               : sees == "about" ? depth + 1
                                                                 : depth);
    EXPECT_EQ(f.traces.contains("alert \"提示\" \"没有开启展示左栏功能\" [确定]"), sees == "alert");
    EXPECT_EQ(f.traces.contains("alert \"提示\" \"没有开启扫码功能\" [确定]"), sees == "scan alert");
    // The page has no blocks and the loop is not run after the tap, so the reload shows up as an
    // immediate one with 0 sections, not as the result of a new fetch.
    EXPECT_EQ(f.traces.contains("collection reload sections=0"), sees == "reload");
    EXPECT_EQ(opened, sees == "browser" ? std::vector<std::string>{"http://shop.example/home 0"}
                                        : std::vector<std::string>{});
    if (sees == "about") {
      EXPECT_EQ(f.nav->viewControllers().back()->className(), "AboutViewController");
    }
  }
}

TEST(HomePage, SwitchedOnFunctionsAndScanResults) {
  // With is_left_menu and is_qcode set, codes 9 and 1 open the menu and the scanner instead of the
  // alerts seen in the previous test. The spaces around the button text are there to be trimmed.
  HomePageFixture f(Value{{"nativeMainNavLeftFuntion", "1"},
                          {"nativeMainNavRightFuntion", "9"},
                          {"is_qcode", "1"},
                          {"is_left_menu", "1"},
                          {"qrcode_sure_ios", "  好的 "}});
  auto& page = f.open();
  int menus = 0;
  std::function<void(const std::string&)> scanned;
  host().showLeftViewController = [&] { ++menus; };
  // Keeps the callback that the page passes in, so the test can deliver scan results by hand.
  host().scanner = [&](std::function<void(const std::string&)> result) {
    scanned = std::move(result);
    return std::make_shared<ui::ViewController>();
  };
  page.navView()->rightButton().sendActions(ui::ControlEvent::TouchUpInside);
  EXPECT_EQ(menus, 1);
  page.navView()->leftButton().sendActions(ui::ControlEvent::TouchUpInside);
  ASSERT_TRUE(scanned);
  EXPECT_EQ(f.nav->presentedViewController()->modalPresentationStyle(),
            ui::ModalPresentationStyle::FullScreen);
  f.nav->presentedViewController()->dismissViewControllerAnimated(false);
  f.traces.clear();
  scanned("WIFI:S:home;;");
  EXPECT_TRUE(f.traces.contains("alert \"\" \"WIFI:S:home;;\" [好的]"));
  std::vector<std::string> webPages;
  host().webPage = [&](const std::string& link, const ui::Color&, std::optional<ui::Color>) {
    webPages.push_back(link);
    return std::make_shared<ui::ViewController>();
  };
  f.nav->presentedViewController()->dismissViewControllerAnimated(false);
  // An https address opens a web page, whereas the Wi-Fi text above was shown in an alert.
  scanned("https://shop.example/x");
  EXPECT_EQ(webPages, (std::vector<std::string>{"https://shop.example/x"}));

  // The side menu's scan: shown by a page outside any tab bar.
  f.traces.clear();
  // This path does not use the configured button text: the alert says 确定 rather than 好的, and the
  // posted title "t" does not appear.
  f.tc->ctx().notificationCenter().post("QRCodeResult", Value{{"urlString", "plain text"}, {"title", "t"}});
  EXPECT_TRUE(f.traces.contains("alert \"\" \"plain text\" [确定]"));
  // A share request of four empty texts.
  ShareMsg got{};
  // A value the page would not send: finding it empty afterwards proves that the callback ran.
  got.title = "x";
  page.getshareMsg([&](const ShareMsg& msg) { got = msg; });
  EXPECT_EQ(got.title, "");
}

}  // namespace
}  // namespace qvb::test

namespace qvb::test {
namespace {

TEST(HomePage, TabFunctionsReachOnlyThePageOfTheTabOnScreen) {
  HomePageFixture f(Value{{"is_clear_cache", "1"}});
  f.open();
  ASSERT_TRUE(f.settle());
  // Posts what a tap on a function tab sends, with both values as strings, and clears the traces
  // first so that each check sees one tap only.
  auto post = [&](const char* previous, const char* function) {
    f.traces.clear();
    f.tc->ctx().notificationCenter().post("TabBarFunctionClick",
                                          Value{{"previousIndex", previous}, {"function", function}});
  };
  // Outside any tab bar the page takes no function tab's tap.
  post("0", "7");
  EXPECT_FALSE(f.traces.contains("collection reload sections=0"));

  auto tabs = std::make_shared<ui::TabBarController>();
  auto nav = std::make_shared<ui::NavigationController>(std::make_shared<MainViewController>());
  tabs->setViewControllers(
      {std::make_shared<ui::NavigationController>(std::make_shared<ui::ViewController>()), nav});
  f.window->setRootViewController(tabs);
  tabs->setSelectedIndex(1);
  f.tc->loop().advance(0);
  // The page sits in tab 1. It reloads only if previousIndex names its own tab and the function is
  // 7; another tab's index or another function leaves it alone.
  for (const auto& [previous, function, reloads] : std::vector<std::tuple<const char*, const char*, bool>>{
           {"1", "7", true}, {"0", "7", false}, {"1", "0", false}}) {
    SCOPED_TRACE(std::string(previous) + " " + function);
    post(previous, function);
    EXPECT_EQ(f.traces.contains("collection reload sections=0"), reloads);
  }
  post("1", "8");
  EXPECT_TRUE(f.traces.contains("alert \"提醒\" \"是否关闭应用\" [取消] [确定]"));
  tabs->presentedViewController()->dismissViewControllerAnimated(false);

  // Clearing: the worker clears, the text changes on the main thread.
  std::atomic<bool> cleared{false};
  host().cleanCache = [&] { cleared = true; };
  post("1", "3");
  // The progress text is there before the loop runs again; the final text needs the loop, hence
  // the wait below.
  EXPECT_TRUE(f.traces.contains("正在清缓存"));
  ASSERT_TRUE(f.tc->loop().waitUntil([&] { return f.traces.contains("缓存已清除"); }));
  EXPECT_TRUE(cleared);

  // As the first tab: a missing index names no tab, not the first.
  tabs->setViewControllers(
      {nav, std::make_shared<ui::NavigationController>(std::make_shared<ui::ViewController>())});
  tabs->setSelectedIndex(0);
  f.tc->loop().advance(0);
  post("", "7");
  EXPECT_FALSE(f.traces.contains("collection reload sections=0"));
  // The same tap with the page's real index does reload, so the silence above was due to the empty
  // index.
  post("0", "7");
  EXPECT_TRUE(f.traces.contains("collection reload sections=0"));
}

}  // namespace
}  // namespace qvb::test
