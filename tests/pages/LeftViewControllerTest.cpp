// The side menu: entries read from "leftMenu" and shown as rows, the top
// header, and what a tap on each kind of entry does.

#include <gtest/gtest.h>

#include <fstream>

#include "launch/AppDelegateNativePages.h"
#include "pages/AboutViewController.h"
#include "pages/ColorFromHexText.h"
#include "pages/LeftViewController.h"
#include "pages/NativePageHost.h"
#include "support/BundleFiles.h"
#include "support/CounterEndpoint.h"
#include "support/LocalHttpServer.h"
#include "support/LogCapture.h"
#include "support/TestContext.h"
#include "ui/ActivityViewController.h"
#include "ui/AlertController.h"
#include "ui/Image.h"
#include "ui/Pasteboard.h"
#include "ui/Window.h"
#include "views/YPopView.h"
#include "web/QRCodeResultController.h"

namespace qvb::test {
namespace {

// Encodes a 2 by 2 image whose 16 bytes are all 200, so each name written gets identical bytes.
// iconSize() builds the same image and relies on that to know the file's length.
void writePng(const std::filesystem::path& file) {
  auto png = ui::Image::fromRGBA(2, 2, std::vector<std::uint8_t>(16, 200))->pngData();
  std::ofstream(file, std::ios::binary)
      .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
}

// One running app per test: a bundle written from `config`, a window and the menu. The host's
// callbacks and one observer turn what the menu does into `closed`, `browsed` and `posted`, which
// the tests compare. The callbacks capture `this`, so a fixture must stay where it was built.
struct MenuFixture {
  explicit MenuFixture(fnd::Value config, Settings settings = TestContext::testSettings())
      : tc(
            [&](const std::filesystem::path& bundle) {
              writeConfig(bundle, config);
              writeInfoPlist(bundle, {{"CFBundleDisplayName", "Shop"},
                                      {"CFBundleIcons",
                                       {{"CFBundlePrimaryIcon", {{"CFBundleIconFiles", {"Icon60"}}}}}}});
              // "Icon60" is the icon the Info.plist above names, "home" and "arrow" are used by
              // menu entries, and "AppIcon60x60" by a share case.
              for (const char* name : {"Icon60", "home", "arrow", "AppIcon60x60"})
                writePng(bundle / (std::string(name) + ".png"));
            },
            std::move(settings), {}, 4, "375x667@2x") {
    // The install comes before the assignments below, so the recorders have the last word on what
    // the host does.
    installNativePageHost(tc.ctx(), 1, 1);
    auto& host = tc.ctx().shared<NativePageHost>();
    host.closeLeftMenu = [this] { ++closed; };
    host.currentWebAddress = [this] { return webAddress; };
    host.openURLWithBrowser = [this](const std::string& url, long kind) {
      browsed.push_back(url + " " + std::to_string(kind));
    };
    // One observer records posts of different names, QRCodeResult and functionHVKWebview alike, so
    // a test can check the name, the payload and the order.
    tc.ctx().notificationCenter().addObserver("",
                                              [this](const fnd::Notification& n) { posted.push_back(n); });
    window->makeKeyAndVisible();
  }

  // Style, width and offset are set before the menu becomes the root controller, because the view
  // is laid out from them. The advance by 0 runs work already queued without letting time pass.
  std::shared_ptr<LeftViewController> show(long style = 0, double x = 0) {
    menu->setStyle(style);
    menu->setContenViewWidth(247);
    menu->setContentViewX(x);
    window->setRootViewController(menu);
    tc.loop().advance(0);
    return menu;
  }
  // Goes through the table's row selection, so the menu's own handling of the entry runs.
  void tap(std::int64_t row) { menu->myTabelVeiw()->testSelectRow({0, row}); }
  // Null when the row has no cell or its cell is of another class, so callers check the result
  // before using it.
  std::shared_ptr<LeftViewCell> cell(std::int64_t row) {
    return std::dynamic_pointer_cast<LeftViewCell>(menu->myTabelVeiw()->cellForRowAtIndexPath({0, row}));
  }
  // Blank when nothing is presented or when something other than an alert is. Comparing with a
  // real message therefore also proves that an alert is up.
  std::string alertMessage() {
    auto alert = std::dynamic_pointer_cast<ui::AlertController>(menu->presentedViewController());
    return alert ? alert->message() : "";
  }

  // Declared first, so the context exists before the window and the menu are made and is destroyed
  // after them.
  TestContext tc;
  std::shared_ptr<ui::Window> window = std::make_shared<ui::Window>();
  std::shared_ptr<LeftViewController> menu = std::make_shared<LeftViewController>();
  std::vector<fnd::Notification> posted;
  std::vector<std::string> browsed;
  // Without a value there is no web page on screen; a test sets it to stand for one.
  std::optional<std::string> webAddress;
  // How often the menu asked to be closed. A refused tap must leave it unchanged.
  int closed = 0;
};

TEST(SideMenuEntries, KeysDefaultsAndStyles) {
  const fnd::Value notAList = "x";
  // A value that is no list and a missing one both give no entries instead of failing.
  EXPECT_TRUE(sidemenuBtn::list(&notAList).empty());
  EXPECT_TRUE(sidemenuBtn::list(nullptr).empty());
  fnd::Value list = {
      {{"menuText", "Home"}, {"menuImage", "home"}, {"leftStyle", "2"}, {"menuTextFont", "15"}},
      "not an entry",
      {{"menuText", "Text"}, {"menuImage", "home"}, {"leftStyle", "3"}, {"menuTextAlignment", "right"}},
      {{"menuText", "Both"}, {"menuRightImage", ""}, {"menuLineColor", "0x00FF00"}, {"menuType", 9}},
  };
  auto entries = sidemenuBtn::list(&list);
  // The text in the middle is skipped, so four values give three entries and entries[1] is the
  // third value, not the second.
  ASSERT_EQ(entries.size(), 3u);
  // leftStyle "2" keeps the icon and drops the title, although menuText is set. Style "3" below
  // does the reverse and drops the icon.
  EXPECT_EQ(entries[0].txt, "");
  EXPECT_EQ(entries[0].ico, "home");
  // Numbers and text are both accepted: the font "15" is read as the number 15, and the numeric
  // menuType 9 becomes the text "9".
  EXPECT_EQ(entries[0].titleFont, 15);
  EXPECT_EQ(entries[0].menuTextAlignment, "left");
  EXPECT_EQ(entries[1].txt, "Text");
  EXPECT_EQ(entries[1].ico, "");
  EXPECT_EQ(entries[1].menuTextAlignment, "right");
  EXPECT_EQ(entries[2].menuRightImage, "menuRightImageNull");
  EXPECT_EQ(entries[2].menuLineColor, colorFromHexText("0x00FF00"));
  EXPECT_EQ(entries[2].menuType, "9");
  // An entry that sets no menuLineColor gets a clear line, so nothing is drawn for it.
  EXPECT_EQ(entries[0].menuLineColor, ui::Color::clear());
}

// Row 0 sets no style or font and row 1 sets both, so each check on one row has a counterpart on
// the other. Giving the second cell the first entry then shows whether anything from its earlier
// entry is left behind.
TEST(SideMenuRows, ShowTheirOwnEntryEvenWhenReused) {
  MenuFixture f({{"leftMenuTextColor", "0xFF0000"},
                 {"leftMenu",
                  {{{"menuText", "Home"}, {"menuImage", "home"}, {"menuRightImage", "arrow"}},
                   {{"menuText", "Text"},
                    {"menuImage", "home"},
                    {"leftStyle", "3"},
                    {"menuTextAlignment", "center"},
                    {"menuTextFont", 15}}}}});
  f.show();
  auto icon = f.cell(0);
  ASSERT_TRUE(icon);
  EXPECT_EQ(icon->nameLabel()->text(), "Home");
  EXPECT_EQ(icon->nameLabel()->textColor(), colorFromHexText("0xFF0000"));
  EXPECT_EQ(icon->nameLabel()->textAlignment(), ui::TextAlignment::Left);
  // Without menuTextFont the title uses the bold 17 point headline; row 1 asks for 15 and gets the
  // plain system font in that size.
  EXPECT_EQ(icon->nameLabel()->font(), (ui::Font{"headline", 17, true}));
  EXPECT_TRUE(icon->myImageView()->image());
  EXPECT_EQ(icon->titleLeft(), LeftViewCell::kTitleLeft);
  EXPECT_TRUE(icon->rightImageView()->image());
  // The arrow is tinted with leftMenuTextColor, the same colour as the title.
  EXPECT_EQ(icon->rightImageTint(), colorFromHexText("0xFF0000"));

  auto text = f.cell(1);
  EXPECT_EQ(text->nameLabel()->textAlignment(), ui::TextAlignment::Center);
  EXPECT_EQ(text->nameLabel()->font(), ui::Font::systemFont(15));
  EXPECT_FALSE(text->myImageView()->image());
  // With no icon the title moves left from kTitleLeft to -24, into the space the icon would take.
  // The frame comparison below confirms that the label really moved.
  EXPECT_EQ(text->titleLeft(), -24);
  EXPECT_LT(text->nameLabel()->frame().x(), icon->nameLabel()->frame().x());

  // The same cell given the icon entry again, on a system before 13: the
  // icon's inset comes back and no right image shows.
  text->setEntry(f.menu->dataArray()[0], ui::Color::white(), 12);
  EXPECT_EQ(text->titleLeft(), LeftViewCell::kTitleLeft);
  EXPECT_TRUE(text->myImageView()->image());
  EXPECT_FALSE(text->rightImageView()->image());
}

TEST(SideMenuView, TheListStartsBelowTheHeaderWhenTheTopImageShows) {
  // What each pair of switches should give. The icon is 50 wide, so a radius of 25 makes it a full
  // circle, while 8 only rounds the corners.
  struct Case {
    bool topImage, circle;
    double listY, radius;
  } cases[] = {{false, false, 20, 0}, {true, false, 142, 8}, {true, true, 142, 25}};
  for (const auto& c : cases) {
    // The sums are 20, 150 and 167, all different, so a failure names its case.
    SCOPED_TRACE(c.listY + c.radius);
    MenuFixture f({{"is_left_menu_top_image", c.topImage},
                   {"is_left_menu_top_image_circle", c.circle},
                   {"LeftAppNameColor", "0x0000FF"}});
    auto menu = f.show();
    EXPECT_EQ(menu->myTabelViewY(), c.listY);
    EXPECT_EQ(menu->myTabelVeiw()->frame().y(), c.listY);
    EXPECT_EQ(menu->myTabelVeiw()->frame().width(), 247);
    // The bottom edge stays at 667 - 40 = 627, so a lower start makes the list shorter: 607 high
    // from 20, but 485 from 142.
    EXPECT_EQ(menu->myTabelVeiw()->frame().maxY(), 667 - 40);
    if (!c.topImage) {
      // Without the top image there is no icon object, so the checks further down would
      // dereference null.
      EXPECT_FALSE(menu->topIcon());
      continue;
    }
    EXPECT_EQ(menu->topIcon()->cornerRadius(), c.radius);
    // Centred in the menu's width of 247: (247 - 50) / 2 = 98.5.
    EXPECT_EQ(menu->topIcon()->frame(), (ui::Rect{(247 - 50) / 2.0, 46, 50, 50}));
    // The name comes from CFBundleDisplayName in the fixture's Info.plist.
    EXPECT_EQ(menu->appNameLabel()->text(), "Shop");
    EXPECT_EQ(menu->appNameLabel()->textColor(), colorFromHexText("0x0000FF"));
  }
}

// In style 1 the background is a child of the content view and so travels with it. In style 0 it
// hangs on the root view and stays behind the content.
TEST(SideMenuView, StyleOneCarriesTheBackgroundAndStartsAtTheOffset) {
  MenuFixture f(fnd::Value::object());
  auto menu = f.show(1, -60);
  EXPECT_EQ(menu->bgImageView()->superview(), menu->contentView().get());
  EXPECT_EQ(menu->contentView()->frame().x(), -60);
  // Later offsets move it by the drawer's transform, not its frame.
  menu->setContentViewX(0);
  // Forces a layout pass, so a frame recomputed from the new offset would show up in the next
  // check.
  menu->view()->layoutIfNeeded();
  EXPECT_EQ(menu->contentView()->frame().x(), -60);

  MenuFixture other(fnd::Value::object());
  auto behind = other.show(0);
  EXPECT_EQ(behind->bgImageView()->superview(), behind->view().get());
}

// Five entries cover the ways a tap is routed: an address with a type, a type with no address, a
// script address, an address with no type, and a web function. Each accepted tap posts one
// notification and closes the menu once.
TEST(SideMenuActions, AddressesOpenInTheCurrentPageAndWebFunctionsGoToIt) {
  fnd::Value config = fnd::Value::object();
  config["leftMenu"] = {{{"menuType", "9"}, {"menuUrl", "https://shop.example/a?token=1"}},
                        {{"menuType", "12"}, {"menuUrl", ""}},
                        {{"menuUrl", "javascript:alert(1)"}},
                        {{"menuUrl", "http://shop.example/b"}},
                        {{"menuType", "7"}, {"menuUrl", "http://ignored.example"}}};
  MenuFixture f(config);
  f.show();
  f.tap(0);
  ASSERT_EQ(f.posted.size(), 1u);
  EXPECT_EQ(f.posted[0].name, "QRCodeResult");
  EXPECT_EQ(f.posted[0].object, (fnd::Value{{"urlString", "https://shop.example/a?token=1"}}));
  EXPECT_EQ(f.closed, 1);
  // These two taps, on the blank address and the script address, neither post nor close the menu,
  // so both counts stay at 1.
  f.tap(1);
  f.tap(2);
  EXPECT_EQ(f.posted.size(), 1u);
  EXPECT_EQ(f.closed, 1);
  f.tap(3);
  ASSERT_EQ(f.posted.size(), 2u);
  EXPECT_EQ(f.posted[1].object, (fnd::Value{{"urlString", "http://shop.example/b"}}));
  f.tap(4);
  ASSERT_EQ(f.posted.size(), 3u);
  // Type "7" is passed on as the payload itself and its menuUrl is left out, so the page in front
  // decides what to do.
  EXPECT_EQ(f.posted[2].name, "functionHVKWebview");
  EXPECT_EQ(f.posted[2].object, fnd::Value("7"));
  // Rows 0, 3 and 4 closed the menu; rows 1 and 2 did not.
  EXPECT_EQ(f.closed, 3);
}

// The configuration switches on none of the features, so each of the types 1, 3 and 4 must answer
// with its own alert.
TEST(SideMenuActions, DisabledFeaturesSayWhichOne) {
  fnd::Value config = fnd::Value::object();
  config["leftMenu"] = {{{"menuType", "1"}}, {{"menuType", "3"}}, {{"menuType", "4"}}};
  MenuFixture f(config);
  f.show();
  const char* messages[] = {"没有开启扫码功能", "没有开启清除缓存功能", "没有开启浏览器打开地址功能"};
  for (std::int64_t row = 0; row < 3; ++row) {
    f.tap(row);
    EXPECT_EQ(f.alertMessage(), messages[row]);
    // Dismissed and given time to go before the next tap, so the next message read cannot be a
    // leftover from this row.
    f.menu->presentedViewController()->dismissViewControllerAnimated(false);
    f.tc.loop().advance(1);
  }
  EXPECT_TRUE(f.posted.empty());
}

TEST(SideMenuActions, AboutAndTheBrowserOpenWhatTheyShould) {
  MenuFixture f({{"JSControlOpenUrl", true},
                 {"BrowserType", "2"},
                 {"leftMenu", {{{"menuType", "2"}}, {{"menuType", "4"}}}}});
  f.show();
  f.tap(0);
  auto about = f.menu->presentedViewController();
  ASSERT_TRUE(std::dynamic_pointer_cast<AboutViewController>(about));
  EXPECT_EQ(about->modalPresentationStyle(), ui::ModalPresentationStyle::FullScreen);
  about->dismissViewControllerAnimated(false);
  f.tc.loop().advance(1);
  // No web page on screen: nothing; then the web page's own address.
  f.tap(1);
  EXPECT_TRUE(f.browsed.empty());
  f.webAddress = "https://shop.example/page";
  f.tap(1);
  // The trailing 2 is BrowserType, given as text and passed on as a number.
  EXPECT_EQ(f.browsed, std::vector<std::string>{"https://shop.example/page 2"});
}

// Each case starts with an older advertisement in the user defaults, lets the menu fetch once,
// then checks what is stored, whether the picture shows and what a tap on it does.
TEST(SideMenuStrip, StoresTheAdvertisementAndOpensItsAddress) {
  struct Case {
    const char* name;
    int status;
    const char* body;
    // `stored` means that "advdata" exists afterwards, be it the new reply or the old one; `url`
    // tells which of the two it is.
    bool stored, hidden;
    const char* url;  // the stored "ad_url"
  } cases[] = {
      {"no picture", 200,
       R"({"code":"200","datas":{"ad_pic":"","ad_url":"http://shop.example/ad","x":null}})", true, true,
       "http://shop.example/ad"},
      {"picture", 200,
       R"({"code":200,"datas":{"ad_pic":"http://127.0.0.1:9/a.png","ad_url":"http://shop.example/ad"}})",
       true, false, "http://shop.example/ad"},
      // User defaults refuse a null at any depth.
      {"nested nulls", 200,
       R"({"code":"200","datas":{"ad_pic":"","ad_url":"http://shop.example/ad","x":{"y":null},"z":[null,1]}})",
       true, true, "http://shop.example/ad"},
      {"other code", 200, R"({"code":"500","datas":{"ad_url":"http://other.example"}})", false, false, ""},
      {"null datas", 200, R"({"code":"200","datas":null})", true, false, "http://shop.example/old"},
      {"server error", 500, "oops", true, false, "http://shop.example/old"},
  };
  // Three outcomes are told apart. A code of 200, as text or number, with data replaces the old
  // advertisement. Another code deletes it. Null data or an HTTP error leaves it as it was.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LocalHttpServer server;
    // Atomic because the server handles requests on threads of its own while the test reads the
    // count.
    std::atomic<int> posts{0};
    server.server().Post("/adv", [&](const httplib::Request&, httplib::Response& res) {
      res.status = c.status;
      // The body goes out as text/html and is still read as JSON, so the content type plays no
      // part.
      res.set_content(c.body, "text/html");
      ++posts;
    });
    server.start();
    MenuFixture f(fnd::Value{{"is_leftAdve", true},
                             {"api_adve", "http://127.0.0.1:" + std::to_string(server.port()) + "/adv"}});
    // What an earlier launch stored.
    f.tc.ctx().userDefaults().setObject("advdata", fnd::Value{{"ad_url", "http://shop.example/old"}});
    // Capturing starts before show(), which sends the request; starting later could miss the line
    // waited for.
    LogCapture log{LogCapture::Log};
    auto menu = f.show();
    ASSERT_TRUE(f.tc.loop().waitUntil([&] {
      // Success and failure log different lines and either one ends the wait. A sum of exactly 1
      // also means that one request was finished, not two.
      return log.count("advertisement answered") + log.count("advertisement request failed") == 1;
    }));
    EXPECT_EQ(posts, 1);
    auto stored = f.tc.ctx().userDefaults().objectForKey("advdata");
    EXPECT_EQ(stored.has_value(), c.stored);
    if (stored) {
      EXPECT_EQ(fnd::textOrEmpty(fnd::member(*stored, "ad_url")), c.url);
      // Nulls are cut out where they sit: {"y":null} is stored as {} and [null,1] as [1]. Cases
      // without these keys skip the checks.
      if (stored->contains("x")) {
        EXPECT_EQ((*stored)["x"], fnd::Value::object());
      }
      if (stored->contains("z")) {
        EXPECT_EQ((*stored)["z"], fnd::Value::array({1}));
      }
    }
    EXPECT_EQ(menu->advImgView()->isHidden(), c.hidden);
    // The strip fills the menu's width at the bottom of the screen, starting at 667 - 49 = 618.
    EXPECT_EQ(menu->advImgView()->frame(), (ui::Rect{0, 667 - 49, 247, 49}));
    // The action is sent straight to the button, so it also fires in the cases where the picture
    // is hidden.
    menu->advButton()->sendActions(ui::ControlEvent::TouchUpInside);
    // The tap needs a stored address. After the "500" code nothing is stored, so nothing is
    // posted.
    if (c.stored) {
      ASSERT_EQ(f.posted.size(), 1u);
      EXPECT_EQ(f.posted[0].name, "QRCodeResult");
      EXPECT_EQ(f.closed, 1);
    } else {
      EXPECT_TRUE(f.posted.empty());
    }
    server.stop();
  }
}

// ---- Sharing ----

// The menu with one share entry, the tab's share data `msg`, every panel
// item and the outside apps' shares recorded.
struct ShareMenu {
  explicit ShareMenu(ShareMsg given, fnd::Value config = {{"is_share", true}})
      : f([&] {
          // The share entry is added to whatever configuration the test passes, so tests give only
          // the switches and the entry is always row 0.
          config["leftMenu"] = {{{"menuType", "0"}}};
          return config;
        }()),
        msg(std::move(given)) {
    auto& host = f.tc.ctx().shared<NativePageHost>();
    // Returns false without calling the block when the tab has no data, which is how the menu
    // learns that there is nothing to share.
    host.tabRootShareMsg = [this](std::function<void(const ShareMsg&)> block) {
      if (!hasData) return false;
      block(msg);
      return true;
    };
    // The order matters, because choose() counts on it: 0 to 4 are the outside apps, 5 is the
    // system sheet, 6 the browser and 7 copies the link.
    host.sharePanelItems = [] {
      std::vector<YItemPtr> items;
      for (const char* title :
           {"朋友圈", "微信好友", "QQ空间", "QQ好友", "微博", "系统分享", "浏览器打开", "复制链接"})
        items.push_back(YItem::initWithTitle(title, ""));
      return items;
    };
    host.shareToPlatform = [this](const std::string& platform, const ShareMsg& m,
                                  const std::optional<fnd::Bytes>& bytes, bool isLocal) {
      // Recorded as platform, picture name or "-", byte count or "none", then " local" if set. A
      // fetched picture of 300 bytes ends in " 300".
      shared.push_back(platform + " " + m.imageurl.value_or("-") + " " +
                       (bytes ? std::to_string(bytes->size()) : "none") + (isLocal ? " local" : ""));
    };
    f.show();
  }
  // The panel is a subview of the window, not of the menu's view. One that is still closing
  // remains among the subviews and must not be taken for a newly opened one.
  std::shared_ptr<YPopView> panel() {
    for (const auto& view : f.window->subviews())
      if (auto pop = std::dynamic_pointer_cast<YPopView>(view); pop && !pop->isClosing()) return pop;
    return nullptr;
  }
  // The result of the wait is dropped on purpose: on a timeout panel() returns null and the
  // caller's check reports it.
  std::shared_ptr<YPopView> waitPanel() {
    f.tc.loop().waitUntil([&] { return panel() != nullptr; }, 10);
    return panel();
  }
  // Opens the panel and picks the item at `index` of the eight.
  void choose(std::size_t index) {
    f.tap(0);
    auto pop = waitPanel();
    // A failed ASSERT leaves only this helper, not the test that called it, so callers still check
    // what the tap produced.
    ASSERT_TRUE(pop);
    // The items are split over two rows. An index past the first row is reduced by that row's
    // length, and checking the total of 8 first keeps both lookups in range.
    ASSERT_EQ(pop->homeBtns().size() + pop->moreBtns().size(), 8u);
    (index < pop->homeBtns().size() ? pop->homeBtns()[index]
                                    : pop->moreBtns()[index - pop->homeBtns().size()])
        ->tap();
    f.tc.loop().advance(1);
  }

  MenuFixture f;
  ShareMsg msg;
  // Read at the moment of the tap, so a test may clear it after construction.
  bool hasData = true;
  std::vector<std::string> shared;
};

// The length of the file writePng makes. It is computed because the PNG encoder decides it, not
// the test.
std::string iconSize() {
  return std::to_string(ui::Image::fromRGBA(2, 2, std::vector<std::uint8_t>(16, 200))->pngData().size());
}

TEST(SideMenuShare, ThePictureComesFromTheBundleOrOverHttpBeforeThePanelShows) {
  LocalHttpServer server;
  // 300 bytes that are no real picture: they only have to arrive unchanged in number.
  const std::string picture(300, 'p');
  std::atomic<int> gets{0};
  server.server().Get("/pic.png", [&](const httplib::Request&, httplib::Response& res) {
    ++gets;
    res.set_content(picture, "image/png");
  });
  server.server().Get("/gone.png", [&](const httplib::Request&, httplib::Response& res) {
    ++gets;
    res.status = 404;
  });
  server.start();
  struct Case {
    std::optional<std::string> imageurl;
    std::string shared;  // what WeChat gets: picture name, bytes, local
    // True for values that look like an address, even one that fails or is refused; bundle
    // pictures are ready at once.
    bool waits;          // the panel waits for a fetch
    int gets;
  } cases[] = {
      {std::nullopt, "WEIXIN Icon60 " + iconSize() + " local", false, 0},
      {"", "WEIXIN Icon60 " + iconSize() + " local", false, 0},
      {"AppIcon60x60", "WEIXIN AppIcon60x60 " + iconSize(), false, 0},
      {server.url("/pic.png"), "WEIXIN " + server.url("/pic.png") + " 300", true, 1},
      {server.url("/gone.png"), "WEIXIN " + server.url("/gone.png") + " none", true, 1},
      {"file:///etc/passwd", "WEIXIN file:///etc/passwd none", true, 0},
  };
  // No name falls back to the app icon and is marked local. A bundle name gives that file's bytes.
  // An http address is fetched first, and if that fails the panel still opens, without bytes. The
  // file address yields no bytes and never reaches the server.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shared);
    // The server and its counter are shared by all cases, so the count starts again for each.
    gets = 0;
    ShareMsg msg;
    msg.imageurl = c.imageurl;
    ShareMenu m(msg);
    m.f.tap(0);
    // Looked at right after the tap, before the loop runs: the panel is already there exactly when
    // nothing has to be fetched.
    EXPECT_EQ(m.panel() == nullptr, c.waits);
    auto pop = m.waitPanel();
    ASSERT_TRUE(pop);
    pop->homeBtns()[1]->tap();  // "微信好友"
    EXPECT_EQ(m.shared, std::vector<std::string>{c.shared});
    EXPECT_EQ(gets, c.gets);
  }
}

TEST(SideMenuShare, NoShareDataOrSharingOffShowsNoPanel) {
  {
    ShareMenu m({});
    m.hasData = false;
    LogCapture log{LogCapture::Log};
    m.f.tap(0);
    m.f.tc.loop().advance(1);
    EXPECT_FALSE(m.panel());
    EXPECT_EQ(log.count("offers no share data"), 1);
  }
  {
    // Without is_share the tap ends in an alert, before any share data matters.
    ShareMenu m({}, fnd::Value::object());
    m.f.tap(0);
    EXPECT_EQ(m.f.alertMessage(), "没有开启分享功能");
    EXPECT_FALSE(m.panel());
  }
}

TEST(SideMenuShare, EachItemDoesItsOwnThing) {
  const std::vector<std::string> platforms = {"WEIXIN_TIMELINE", "WEIXIN", "QZONE", "QQ", "SINA"};
  // A new menu for each platform, so the single record can only come from this item.
  for (std::size_t i = 0; i < platforms.size(); ++i) {
    ShareMenu m({});
    m.choose(i);
    ASSERT_EQ(m.shared.size(), 1u);
    // Compares only the start, leaving the byte count out. The space after the platform keeps
    // "WEIXIN" from matching "WEIXIN_TIMELINE".
    EXPECT_EQ(m.shared[0].rfind(platforms[i] + " Icon60 ", 0), 0u) << m.shared[0];
  }
  ShareMsg link{"T", "", "C", "https://shop.example/p?token=1", ""};
  {
    ShareMenu m(link);
    m.choose(5);  // "系统分享"
    auto sheet = std::dynamic_pointer_cast<ui::ActivityViewController>(m.f.menu->presentedViewController());
    ASSERT_TRUE(sheet);
    ASSERT_EQ(sheet->activityItems().size(), 3u);
    EXPECT_EQ(sheet->activityItems()[0].text, "T");
    EXPECT_EQ(sheet->activityItems()[1].kind, ui::ActivityItem::Kind::Image);
    EXPECT_EQ(sheet->activityItems()[2].text, link.targetUrl);
    EXPECT_EQ(sheet->modalPresentationStyle(), ui::ModalPresentationStyle::FullScreen);
  }
  {
    ShareMenu m(link, {{"is_share", true}, {"JSControlOpenUrl", true}});
    // Differs from the link's own target, so the record shows which of the two was opened. The
    // kind is 0 as no BrowserType is set.
    m.f.webAddress = "https://shop.example/page";
    m.choose(6);  // "浏览器打开": the page on screen, as the browser entry does
    EXPECT_EQ(m.f.browsed, std::vector<std::string>{"https://shop.example/page 0"});
  }
  // With a target it is copied and confirmed by an alert; with none the pasteboard must keep its
  // text and only a log line tells why.
  for (const std::string target : {"https://shop.example/p?token=1", ""}) {
    SCOPED_TRACE(target);
    ShareMsg msg = link;
    msg.targetUrl = target;
    ShareMenu m(msg);
    // A known text put in first makes "nothing was copied" provable.
    ui::Pasteboard::general().setString("before");
    LogCapture log{LogCapture::Log};
    m.choose(7);  // "复制链接"
    auto alert = std::dynamic_pointer_cast<ui::AlertController>(m.f.menu->presentedViewController());
    if (target.empty()) {
      EXPECT_EQ(ui::Pasteboard::general().string(), "before");
      EXPECT_FALSE(alert);
      EXPECT_EQ(log.count("no address to copy"), 1);
    } else {
      EXPECT_EQ(ui::Pasteboard::general().string(), target);
      ASSERT_TRUE(alert);
      EXPECT_EQ(alert->title(), "复制成功");
    }
    // The address carries a token in its query, which must not turn up in the log in either case.
    EXPECT_EQ(log.count("token="), 0);
  }
}

// ---- Red packet ----

TEST(SideMenuRedPacket, TheFirstTapOnlyFetchesLaterTapsOpenTheLastReply) {
  CounterEndpoint counter;
  Settings settings = TestContext::testSettings();
  // Points the red packet request at the local counter, which records the fields sent and answers
  // with the reply set last.
  settings.builderHost = counter.host();
  MenuFixture f({{"inid", "7"}, {"hb_mark", "m"}, {"leftMenu", {{{"menuType", "13"}}}}}, settings);
  f.show();
  // `hits` is the total so far, not an increase. A hit only shows that the request arrived, so
  // checks on the stored reply wait for redpacketID separately.
  auto tapAndWait = [&](int hits) {
    f.tap(0);
    EXPECT_TRUE(f.tc.loop().waitUntil([&] { return counter.hits() == hits; }, 10));
    f.tc.loop().advance(1);
  };
  counter.setReply(R"({"code":"200","url":"http://127.0.0.1:9/hb.html","title":"红包","redpacket_id":"r1"})");
  tapAndWait(1);
  EXPECT_FALSE(f.menu->presentedViewController());
  auto fields = counter.fields();
  // No reply has come yet, so the first report carries no packet id; the second one sends "r1".
  EXPECT_EQ(fields["redpacket_id"], "");
  EXPECT_EQ(fields["type"], "99");
  EXPECT_EQ(fields["inid"], "7");
  EXPECT_EQ(fields["mark"], "m");
  EXPECT_FALSE(fields["deviceid"].empty());
  // The next tap uses this reply, so it has to be stored before the test goes on.
  ASSERT_TRUE(f.tc.loop().waitUntil([&] { return f.menu->redpacketID() == "r1"; }, 10));

  // A failed report keeps the last reply; a script address is refused.
  counter.setReply(R"({"code":"500","url":"http://other.example/"})");
  // This tap reports "r1" and opens the page from the first reply. Its own answer has code "500",
  // so the address and title stay those of the first.
  tapAndWait(2);
  EXPECT_EQ(counter.fields()["redpacket_id"], "r1");
  auto page = std::dynamic_pointer_cast<QRCodeResultController>(f.menu->presentedViewController());
  ASSERT_TRUE(page);
  EXPECT_EQ(page->beginUrl, "http://127.0.0.1:9/hb.html");
  EXPECT_EQ(page->title(), "红包");
  EXPECT_EQ(page->modalPresentationStyle(), ui::ModalPresentationStyle::FullScreen);
  page->dismissViewControllerAnimated(false);
  f.tc.loop().advance(1);
  EXPECT_EQ(f.menu->hongbaoURL(), "http://127.0.0.1:9/hb.html");

  // The delimiter x is needed because the body contains )" after alert(1, which would end a plain
  // raw string early.
  counter.setReply(R"x({"code":"200","url":"javascript:alert(1)","redpacket_id":"r2"})x");
  tapAndWait(3);
  // The id of the new reply is stored although its address is a script; the refusal comes only
  // when a tap tries to open it.
  ASSERT_TRUE(f.tc.loop().waitUntil([&] { return f.menu->redpacketID() == "r2"; }, 10));
  ASSERT_TRUE(f.menu->presentedViewController());  // still the last reply's page
  f.menu->presentedViewController()->dismissViewControllerAnimated(false);
  f.tc.loop().advance(1);
  LogCapture log{LogCapture::Log};
  // Now the script address is the last reply, so this tap opens nothing and logs one refusal.
  tapAndWait(4);
  EXPECT_FALSE(f.menu->presentedViewController());
  EXPECT_EQ(log.count("refused"), 1);
}

TEST(SideMenuRows, TheTitleCellRoundsItsPictureAsConfigured) {
  for (bool circle : {false, true}) {
    // The cell is built outside any table. The fixture is there only to make its configuration
    // current while the cell reads it.
    MenuFixture f(fnd::Value{{"is_left_menu_top_image_circle", circle}});
    LetfViewTitleCell cell("title");
    EXPECT_EQ(cell.titleImageView()->cornerRadius(), circle ? 25 : 8);
    // Without clipping the corner radius would not cut the picture itself.
    EXPECT_TRUE(cell.titleImageView()->clipsToBounds());
  }
}

}  // namespace
}  // namespace qvb::test
