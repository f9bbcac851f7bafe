// The member page against a server on 127.0.0.1: the logged-out and
// logged-in replies, grid and list sizes, the count rule, the kept data on
// failure, newest-request-wins, logout, links and page functions, and no
// member data in the log or the trace.

#include <gtest/gtest.h>

#include <mutex>
#include <tuple>

#include "launch/AppDelegateNativePages.h"
#include "pages/NativePageHost.h"
#include "pages/PersonViewController.h"
#include "services/social/UserManager.h"
#include "support/BundleFiles.h"
#include "support/LocalHttpServer.h"
#include "support/LogCapture.h"
#include "support/TestContext.h"
#include "ui/NavigationController.h"
#include "ui/TabBarController.h"
#include "ui/Window.h"

namespace qvb::test {
namespace {

using fnd::Value;

// Looked up in the current context on each call, so tests may use it only after open() has created
// that context.
NativePageHost& host() { return AppContext::current().shared<NativePageHost>(); }

// Serves one member page from a local server. A test sets reply(), calls open(), then waits in
// settle() until the page has applied what it received; later replies are set the same way before
// a reload. Handlers run on the server's threads, so the replies and the request list are shared
// under mutex_.
class MemberFixture {
 public:
  explicit MemberFixture(Value config = Value::object(), double scaleH = 1) : scaleH_(scaleH) {
    server.server().Get("/member", [this](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard lock(mutex_);
      // A request without the parameter adds an empty string, so the list's length also counts the
      // requests.
      queries.push_back(req.get_param_value("complex"));
      res.status = status_;
      // The JSON goes out labelled as HTML, so the page has to parse the body whatever its content
      // type says.
      res.set_content(body_, "text/html");
    });
    server.server().Get("/logout", [this](const httplib::Request&, httplib::Response& res) {
      std::lock_guard lock(mutex_);
      res.set_content(logoutBody_, "text/html");
    });
    // Started before the addresses are built, because they need the server's port.
    server.start();
    const std::string base = "http://127.0.0.1:" + std::to_string(server.port());
    // Defaults fill only the keys a test left out, so a test can pass its own address or view
    // type.
    if (!config.contains("nativeMemberApiUrl")) config["nativeMemberApiUrl"] = base + "/member?uid=1";
    if (!config.contains("nativeMemberViewType")) config["nativeMemberViewType"] = "1";
    if (!config.contains("nativeUserQuitUrl")) config["nativeUserQuitUrl"] = base + "/logout";
    // Kept until open(), where the context is created and the bundle's config written.
    config_ = std::move(config);
  }
  ~MemberFixture() {
    // The server stops first: mutex_ and the reply bodies are declared after it and would be
    // destroyed before it, while a handler might still use them. The page, navigation and window
    // then go while their context is still alive, and the context goes last.
    server.stop();
    page.reset();
    nav.reset();
    window.reset();
    tc.reset();
  }

  // With `pushed` the page lies above a plain root controller, so there is something to pop back
  // to; otherwise it is the root itself.
  PersonViewController& open(bool pushed = false) {
    tc = std::make_unique<TestContext>([this](const std::filesystem::path& b) { writeConfig(b, config_); });
    installNativePageHost(tc->ctx(), 1, scaleH_);
    // Stands in for the web page: it records the address and returns an empty controller, so
    // nothing is loaded. It is set after the host is installed and before the page exists, so the
    // first login push is recorded too.
    host().webPage = [this](const std::string& link, const ui::Color&, std::optional<ui::Color>) {
      webPages.push_back(link);
      return std::make_shared<ui::ViewController>();
    };
    page = std::make_shared<PersonViewController>();
    window = std::make_shared<ui::Window>();
    nav = std::make_shared<ui::NavigationController>(pushed ? std::make_shared<ui::ViewController>() : page);
    window->setRootViewController(nav);
    window->makeKeyAndVisible();
    if (pushed) nav->pushViewController(page, false);
    tc->loop().advance(0);
    return *page;
  }
  // Applies to requests answered from now on. The status goes back to 200 unless it is given
  // again, so an error does not carry over to the next reply.
  void reply(std::string body, int status = 200) {
    std::lock_guard lock(mutex_);
    body_ = std::move(body);
    status_ = status;
  }
  void logoutReply(std::string body) {
    std::lock_guard lock(mutex_);
    logoutBody_ = std::move(body);
  }
  // The count runs from the fixture's start, so a test passes 2 after its second load, 3 after its
  // third. A failed load logs the line too, which lets failures be awaited in the same way.
  bool settle(int n = 1) {
    return tc->loop().waitUntil([&] { return log.count("PersonViewController: applied") >= n; });
  }
  // Counts member requests that reached the server, including those whose replies the page drops;
  // logout requests are not among them.
  std::size_t requests() {
    std::lock_guard lock(mutex_);
    return queries.size();
  }
  std::string logoutUrl() { return "http://127.0.0.1:" + std::to_string(server.port()) + "/logout"; }

  LocalHttpServer server;
  // Both captures exist before the context and the page, so they cover the first load as well.
  LogCapture log{LogCapture::Log};
  LogCapture traces{LogCapture::Trace};
  std::unique_ptr<TestContext> tc;
  std::shared_ptr<PersonViewController> page;
  std::shared_ptr<ui::NavigationController> nav;
  std::shared_ptr<ui::Window> window;
  std::vector<std::string> webPages;
  std::vector<std::string> queries;

 private:
  double scaleH_;
  Value config_;
  std::mutex mutex_;
  std::string body_ = "{}";
  std::string logoutBody_ = "{}";
  int status_ = 200;
};

// A good reply with traps in it: a list entry that is not an object, a secret in a link's query,
// and a header colour the page does not take over.
const char* const kLoggedIn =
    R"({"all_data":{"islogin":true,"type":"1","num":3,"img":"http://127.0.0.1:9/me.png",
  "name":"Zhang","bg_color":"#ff0000","list":[{"title":"订单","link":"http://shop.example/orders?token=s3cret"},
  7,{"title":"地址","link":"https://shop.example/addr"},{"title":"券"}]}})";

TEST(MemberPage, LoggedInRepliesShowTheHeaderAndRowsInAGridOrAList) {
  // A height scale of 2 with a width scale of 1 shows which sizes follow which scale.
  MemberFixture f(Value::object(), 2);
  f.reply(kLoggedIn);
  auto& page = f.open();
  ASSERT_TRUE(f.settle());
  EXPECT_EQ(f.queries, (std::vector<std::string>{"1"}));
  // The non-object row is skipped; the header is always first.
  ASSERT_EQ(page.dataArray().size(), 4u);
  EXPECT_EQ(page.dataArray()[0].type, "PersonTopModel");
  // The reply asked for #ff0000; the page's header model holds its own colour instead.
  EXPECT_EQ(page.dataArray()[0].top.bg_color, "#58c5c7");
  EXPECT_EQ(page.dataArray()[2].row.title, "地址");
  // The count is sent once, beside the list, and the page copies it into the row models. Index 2
  // is the second real row, since the 7 before it took no place.
  EXPECT_EQ(page.dataArray()[2].row.num, 3);
  EXPECT_TRUE(UserManager::shareInstance().isLogin());
  EXPECT_EQ(UserManager::shareInstance().name(), "Zhang");
  // 375 ÷ 3 = 125 wide, 125 + sH(30) high at a height scale of 2.
  auto& cv = *page.collectionView();
  // The header is 360 high at this scale, so the first row of the grid starts at y 360.
  EXPECT_EQ(cv.frameForItemAtIndexPath({0, 0}), (ui::Rect{0, 0, 375, 360}));
  EXPECT_EQ(cv.frameForItemAtIndexPath({0, 1}).size, (ui::Size{125, 185}));
  // The third item of the row starts after two widths of 125.
  EXPECT_EQ(cv.frameForItemAtIndexPath({0, 3}).x(), 250);
  auto grid = std::dynamic_pointer_cast<PersonTypeOneCollectionViewCell>(cv.cellForItemAtIndexPath({0, 1}));
  ASSERT_TRUE(grid);
  EXPECT_EQ(grid->imgView().frame(), (ui::Rect{0, 0, 125, 125}));
  EXPECT_EQ(grid->myLabel().text(), "订单");
  // The trace shows the bar and the rows in view, never the member's
  // name, picture or link query.
  EXPECT_TRUE(f.traces.contains("member item 1 0.0,360.0,125.0,185.0 grid title=订单"));
  EXPECT_FALSE(f.traces.contains("Zhang"));
  EXPECT_FALSE(f.log.contains("Zhang"));

  // Any other type: full-width rows of sH(50).
  f.reply(R"({"all_data":{"islogin":1,"type":"2","list":[{"title":"a"},{"title":"b"}]}})");
  page.reload();
  ASSERT_TRUE(f.settle(2));
  // List rows are 2 × 50 = 100 high, so the second one starts at 360 + 100 = 460.
  EXPECT_EQ(cv.frameForItemAtIndexPath({0, 2}), (ui::Rect{0, 460, 375, 100}));
  EXPECT_TRUE(std::dynamic_pointer_cast<PersonTypeTwoCollectionViewCell>(cv.cellForItemAtIndexPath({0, 1})));
}

TEST(MemberPage, AMissingZeroOrUnreadableCountKeepsTheLastOne) {
  // A new page starts with a count of 4, so 4 means that the reply's value was ignored. Zero, a
  // word, a negative, an absent key and a number too large are ignored; "5" as text is read.
  for (const auto& [num, kept] : std::vector<std::tuple<const char*, int>>{{R"("num":0)", 4},
                                                                           {R"("num":"abc")", 4},
                                                                           {R"("num":-2)", 4},
                                                                           {R"("num":"5")", 5},
                                                                           {"\"x\":1", 4},
                                                                           {R"("num":1e12)", 4}}) {
    SCOPED_TRACE(num);
    MemberFixture f;
    // The login flag is text here, a boolean or a number in other tests; all of these forms log
    // the member in.
    f.reply(std::string(R"({"all_data":{"islogin":"1","type":"1",)") + num + R"(,"list":[{"title":"a"}]}})");
    auto& page = f.open();
    ASSERT_TRUE(f.settle());
    EXPECT_EQ(page.num(), kept);
    // The kept count also decides the layout: 4 gives items 93.75 wide, 5 gives 75.
    EXPECT_EQ(page.collectionView()->frameForItemAtIndexPath({0, 1}).width(), 375.0 / kept);
  }
}

TEST(MemberPage, LoggedOutShowsTheHeaderAloneAndOpensTheLoginPageOncePerReply) {
  MemberFixture f(Value{{"nativeUserLoginUrl", "http://shop.example/login?token=abc"}});
  // The reply carries a name and a row although it says logged out, so the checks below show that
  // the page drops both.
  f.reply(R"({"all_data":{"islogin":false,"type":"1","num":3,"name":"Zhang","list":[{"title":"a"}]}})");
  auto& page = f.open();
  ASSERT_TRUE(f.settle());
  EXPECT_EQ(page.dataArray().size(), 1u);
  // The login page gets its address whole, token included; the log and the trace must not show it.
  EXPECT_EQ(f.webPages, (std::vector<std::string>{"http://shop.example/login?token=abc"}));
  EXPECT_EQ(UserManager::shareInstance().name(), "");
  auto header = std::dynamic_pointer_cast<PersonTopCollectionViewCell>(
      page.collectionView()->cellForItemAtIndexPath({0, 0}));
  ASSERT_TRUE(header);
  EXPECT_FALSE(header->loginBtn().isHidden());
  EXPECT_TRUE(header->headImgView().isHidden());
  EXPECT_TRUE(header->nameLabel().isHidden());
  // Coming back reloads and, still logged out, opens the login page again.
  f.nav->popToRootViewControllerAnimated(false);
  ASSERT_TRUE(f.settle(2));
  EXPECT_EQ(f.webPages.size(), 2u);
  // A pull racing an appearance: two requests, one applied, one push.
  f.nav->popToRootViewControllerAnimated(false);
  page.reload();
  page.reload();
  // Two loads came before; the return and the two reloads add three more. Waiting for all five
  // makes sure that the older requests really went out and were not merely late.
  ASSERT_TRUE(f.tc->loop().waitUntil([&] { return f.requests() >= 5; }));
  ASSERT_TRUE(f.settle(3));
  // Gives a superseded reply a chance to be applied before the exact count below; settle() alone
  // accepts more than it was asked for.
  f.tc->loop().advance(1);
  EXPECT_EQ(f.log.count("PersonViewController: applied"), 3);
  EXPECT_EQ(f.webPages.size(), 3u);
  EXPECT_FALSE(f.log.contains("token=abc"));
  EXPECT_FALSE(f.traces.contains("token=abc"));
}

TEST(MemberPage, AFailureShowsTheKeptDataOrTheLoggedOutHeader) {
  MemberFixture f;
  // Without a kept copy: the logged-out header, and the content notice.
  f.reply("not json");
  auto& page = f.open();
  ASSERT_TRUE(f.settle());
  int notices = 0;
  // The host exists only after open(), so the first load's notice is not counted and the page is
  // reloaded to see one.
  host().hiddenLunchImage = [&] { ++notices; };
  page.reload();
  ASSERT_TRUE(f.settle(2));
  EXPECT_EQ(page.dataArray().size(), 1u);
  EXPECT_FALSE(UserManager::shareInstance().isLogin());
  EXPECT_GE(notices, 1);
  EXPECT_TRUE(f.log.contains("showing no data"));

  // A good reply sets the copy that the failures below must leave alone.
  f.reply(kLoggedIn);
  page.reload();
  ASSERT_TRUE(f.settle(3));
  // An error status, a reply with a non-object "all_data" and an HTML body:
  // the first two fail or show nothing, and none replaces the kept data.
  f.reply(R"({"all_data":[1,2]})");
  page.reload();
  ASSERT_TRUE(f.settle(4));
  // The array holds no usable member data, so only the header is left; this reply counts as empty
  // and not as failed.
  EXPECT_EQ(page.dataArray().size(), 1u);
  f.reply("{}", 500);
  page.reload();
  ASSERT_TRUE(f.settle(5));
  EXPECT_TRUE(f.log.contains("showing the kept data"));
  // The header and three rows come back from the last good reply, which shows that the array reply
  // did not overwrite the kept copy.
  EXPECT_EQ(page.dataArray().size(), 4u);
  EXPECT_EQ(page.num(), 3);
}

TEST(MemberPage, LogoutReloadsOnCode200AsNumberOrText) {
  for (const auto& [body, reloads] : std::vector<std::tuple<const char*, bool>>{{R"({"code":200})", true},
                                                                                {R"({"code":"200"})", true},
                                                                                {R"({"code":201})", false},
                                                                                {"oops", false}}) {
    SCOPED_TRACE(body);
    // View type "0" is needed because the other layout has no quit button to press.
    MemberFixture f(Value{{"nativeMemberViewType", "0"}});
    f.reply(R"({"all_data":{"islogin":1}})");
    f.logoutReply(body);
    auto& page = f.open();
    ASSERT_TRUE(f.settle());
    auto header = std::dynamic_pointer_cast<PersonTopCollectionViewCell>(
        page.collectionView()->cellForItemAtIndexPath({0, 0}));
    ASSERT_TRUE(header && header->quitBtn());
    EXPECT_FALSE(header->quitBtn()->isHidden());
    header->quitBtn()->sendActions(ui::ControlEvent::TouchUpInside);
    if (reloads) {
      EXPECT_TRUE(f.settle(2));
    } else {
      // A refused logout brings no second "applied" line to wait for, so the test waits for the
      // logout's own log line before it counts requests.
      ASSERT_TRUE(f.tc->loop().waitUntil([&] { return f.log.contains("PersonViewController: logout"); }));
    }
    // Only member requests are counted: the first load, plus the reload after a successful logout.
    EXPECT_EQ(f.requests(), reloads ? 2u : 1u);
  }
}

}  // namespace
}  // namespace qvb::test

namespace qvb::test {
namespace {

TEST(MemberPage, RowLinksGoThroughOneAddressCheck) {
  struct Case {
    const char* link;
    bool opens;
  };
  const Case cases[] = {
      {"http://shop.example/a?token=s3cret", true},
      {"https://shop.example/b#token=s3cret", true},
      {"tel:10086", true},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"data:text/html,x", false},
      {"", false},
      {"not a url", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.link);
    MemberFixture f;
    // The link is pasted into the JSON as it stands, so a case may not contain a quote or a
    // backslash.
    f.reply(std::string(R"({"all_data":{"islogin":1,"list":[{"title":"a","link":")") + c.link + R"("}]}})");
    auto& page = f.open();
    ASSERT_TRUE(f.settle());
    page.collectionView()->testSelectItem({0, 1});
    EXPECT_EQ(f.webPages, c.opens ? std::vector<std::string>{c.link} : std::vector<std::string>{});
    // An empty link means that the row has none: it opens nothing and is not logged as refused.
    EXPECT_EQ(f.log.contains("refused"), !c.opens && *c.link);
    EXPECT_FALSE(f.log.contains("s3cret"));
    EXPECT_FALSE(f.traces.contains("s3cret"));
    // The header has no link of its own.
    page.collectionView()->testSelectItem({0, 0});
    // Item 0 is the header and the rows start at 1, so this second tap must leave the count as it
    // was.
    EXPECT_EQ(f.webPages.size(), c.opens ? 1u : 0u);
  }
}

TEST(MemberPage, BarButtonsTabFunctionsAndScans) {
  // One bar button set to a function code, and the one effect its tap may have. `pushed` matters
  // because the same code can differ by place: 9 on the left goes back from a pushed page but
  // shows an alert on a root page, and 6 on the right does nothing there.
  struct Button {
    const char* code;
    bool right, pushed;
    const char* sees;
  };
  const Button cases[] = {
      {"9", false, true, "pop"},     {"2", false, false, "about"},    {"9", false, false, "alert"},
      {"6", true, false, "nothing"}, {"6", true, true, "pop"},        {"7", true, false, "reload"},
      {"4", true, false, "browser"}, {"13", false, false, "nothing"},
  };
  for (const Button& c : cases) {
    SCOPED_TRACE(std::string(c.code) + (c.right ? " right" : " left") + (c.pushed ? " pushed" : " root"));
    MemberFixture f(Value{{c.right ? "nativeMemberNavRightFuntion" : "nativeMemberNavLeftFuntion", c.code},
                          {"JSControlOpenUrl", "1"},
                          {"isNativeMemberNav", "1"}});
    auto& page = f.open(c.pushed);
    ASSERT_TRUE(f.settle());
    std::vector<std::string> opened;
    host().openURLWithBrowser = [&](const std::string& url, long kind) {
      // Drops the host and port, which vary from run to run, and adds the kind, as in
      // "/member?uid=1 0". The browser gets the configured address without the "complex" parameter
      // that the page adds to its own requests.
      opened.push_back(url.substr(url.find("/member")) + " " + std::to_string(kind));
    };
    // Cleared after the load so that the alert check sees only what the tap caused.
    f.traces.clear();
    const auto depth = f.nav->viewControllers().size();
    auto& button = c.right ? page.navView()->rightButton() : page.navView()->leftButton();
    button.sendActions(ui::ControlEvent::TouchUpInside);
    const std::string sees = c.sees;
    // Each effect is also checked for absence in the other cases, so a button that did two things
    // would fail.
    EXPECT_EQ(f.nav->viewControllers().size(), sees == "pop"     ? depth - 1
                                               : sees == "about" ? depth + 1
                                                                 : depth);
    EXPECT_EQ(f.traces.contains("没有开启展示左栏功能"), sees == "alert");
    if (sees == "reload")
      EXPECT_TRUE(f.tc->loop().waitUntil([&] { return f.requests() == 2; }));
    else
      EXPECT_EQ(f.requests(), 1u);
    EXPECT_EQ(opened,
              sees == "browser" ? std::vector<std::string>{"/member?uid=1 0"} : std::vector<std::string>{});
  }

  // Tab functions reach the page only for its own tab.
  MemberFixture f(Value{{"qrcode_sure_ios", " 好的\n"}, {"is_qcode", "1"}});
  f.open();
  // A second member page in tab 1 of a tab bar takes over the window, since tab functions are
  // matched against the page's own tab index.
  auto tabs = std::make_shared<ui::TabBarController>();
  auto member = std::make_shared<PersonViewController>();
  tabs->setViewControllers(
      {std::make_shared<ui::NavigationController>(std::make_shared<ui::ViewController>()),
       std::make_shared<ui::NavigationController>(member)});
  f.window->setRootViewController(tabs);
  tabs->setSelectedIndex(1);
  // The count includes the page that open() made, so 2 means that the one in the tab has loaded
  // too.
  ASSERT_TRUE(f.settle(2));
  auto post = [&](const char* previous, const char* function) {
    f.traces.clear();
    f.tc->ctx().notificationCenter().post("TabBarFunctionClick",
                                          Value{{"previousIndex", previous}, {"function", function}});
  };
  // Function 3 for another tab and function 0 for this one must both leave the clear-cache alert
  // unshown.
  post("0", "3");
  post("1", "0");
  EXPECT_FALSE(f.traces.contains("没有开启清除缓存功能"));
  post("1", "3");
  EXPECT_TRUE(f.traces.contains("alert \"提示\" \"没有开启清除缓存功能\" [确定]"));
  // The alert is presented by the tab bar controller and is dismissed there, so the next function
  // starts with nothing on top.
  tabs->presentedViewController()->dismissViewControllerAnimated(false);
  post("1", "8");
  EXPECT_TRUE(f.traces.contains("alert \"提醒\" \"是否关闭应用\" [取消] [确定]"));
  tabs->presentedViewController()->dismissViewControllerAnimated(false);

  // Scans: only an http(s) address opens; other texts show with the
  // configured button.
  for (const auto& [text, opens] : std::vector<std::tuple<const char*, bool>>{
           {"http://shop.example/s", true}, {"httpx://shop.example", false}, {"hello", false}}) {
    SCOPED_TRACE(text);
    f.webPages.clear();
    f.traces.clear();
    member->QRCodeScanFinishiResult(text, "");
    EXPECT_EQ(f.webPages.size(), opens ? 1u : 0u);
    // The configured button text is " 好的\n"; the alert shows it without the space and the line
    // break.
    EXPECT_EQ(f.traces.contains(std::string("alert \"\" \"") + text + "\" [好的]"), !opens);
    if (tabs->presentedViewController())
      tabs->presentedViewController()->dismissViewControllerAnimated(false);
  }
  // Nothing to share.
  ShareMsg got;
  // Filled in first, so the empty title afterwards proves that the callback ran and handed over an
  // empty message.
  got.title = "x";
  member->getshareMsg([&](const ShareMsg& msg) { got = msg; });
  EXPECT_EQ(got.title, "");
}

}  // namespace
}  // namespace qvb::test
