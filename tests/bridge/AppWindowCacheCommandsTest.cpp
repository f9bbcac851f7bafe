// App, browser, window and cache commands: each command's gate, alert and
// reply, and the addresses a page may hand to other apps and browsers.

#include <gtest/gtest.h>

#include <filesystem>

#include "bridge/AppWindowCacheCommands.h"
#include "bridge/BridgeFixture.h"
#include "bridge/OutsideAddress.h"
#include "services/media/PlayerVC.h"
#include "services/media/ZRQPhotoPageController.h"
#include "support/BundleFiles.h"
#include "ui/Application.h"
#include "ui/ProgressHUD.h"
#include "web/CacheManager.h"

namespace qvb::test {
namespace {

namespace fs = std::filesystem;
using fnd::Value;

// An app bundle that may ask about the usual apps and answers "qvbdemo"
// and "WXPAYBACK" itself.
void infoPlist(const fs::path& bundle) {
  // "tmall" is left out of the query list so that a test can install it and still get no for an
  // answer. "qvbdemo" is in both lists, so when it is refused, the reason is that it is the app's
  // own scheme and not a missing entry.
  writeInfoPlist(
      bundle,
      Value{
          {"CFBundleIdentifier", "com.qvb.cmds"},
          {"LSApplicationQueriesSchemes", Value::array({"weixin", "WeChat", "alipay", "ucbrowser",
                                                        "mttbrowser", "googlechrome", "taobao", "qvbdemo"})},
          {"CFBundleURLTypes", Value::array({Value{{"CFBundleURLName", "BundleUrlScheme"},
                                                   {"CFBundleURLSchemes", Value::array({"qvbdemo"})}},
                                             Value{{"CFBundleURLName", "H5WXPayScheme"},
                                                   {"CFBundleURLSchemes", Value::array({"WXPAYBACK"})}}})}});
}

// Each test builds this itself instead of using TEST_F, since the configuration differs per test
// and some need two of them. The configuration is set on the shared AppDelegate, so a second
// instance replaces the first one's; finish with the first before making another.
struct Commands : BridgeFixture {
  // infoPlist is passed down because the bundle must be written before the context is made.
  explicit Commands(Value config = Value::object()) : BridgeFixture(std::move(config), infoPlist) {}
  ui::Application& app() { return tc.ctx().ui().application(); }
  void send(const std::string& name, Value body = Value::object()) {
    body["methodName"] = name;
    // Every command gets a callback by default. A test that expects no reply thus shows that the
    // command stays silent, not that it had nobody to answer.
    if (!body.contains("callbackMethod")) body["callbackMethod"] = "cb";
    post("local_tarvex_obj", std::move(body));
  }
  // The one reply's parameter, or "" with a failure when there is not one.
  std::string reply() {
    auto scripts = newScripts();
    if (scripts.size() != 1) {
      ADD_FAILURE() << scripts.size() << " replies";
      return "";
    }
    const std::string& s = scripts[0];
    // A reply has the form cb('...'). Four characters are cut from the front and two from the end,
    // so cb('0') gives "0", and the shortest one, cb(''), is six characters long and gives "".
    if (s.rfind("cb('", 0) != 0 || s.size() < 6) {
      ADD_FAILURE() << s;
      return "";
    }
    return s.substr(4, s.size() - 6);
  }
};

// ---- Addresses ----

TEST(OutsideAddressTest, RefusesWhatWouldOpenFilesScriptOrThisAppsReturn) {
  // The context is made with the test bundle, whose own schemes are what the qvbdemo and wxpayback
  // cases are refused for.
  TestContext tc(infoPlist);
  struct Case {
    const char* text;
    bool browser;
    bool app;
  };
  const Case cases[] = {
      {"https://shop.example/a?b=1", true, true},
      {"HTTP://shop.example/", true, true},
      {"weixin://dl/chat", false, true},
      {"ucbrowser://https://a.example", false, true},
      {"file:///etc/passwd", false, false},
      {"FILE:///etc/passwd", false, false},
      {"javascript:alert(1)", false, false},
      {"JavaScript:alert(1)", false, false},
      {"data:text/html,<script>1</script>", false, false},
      {"blob:https://a.example/x", false, false},
      {"about:blank", false, false},
      {"qvbdemo://pay?ok=1", false, false},
      {"QVBDEMO://pay?ok=1", false, false},
      {"wxpayback://x", false, false},
      {"", false, false},
      {"https://shop.example/a b", false, false},
      {" https://shop.example/", false, false},
      {"https://shop.example/\n", false, false},
      {"https://shop.example/\t", false, false},
      {"weixin://a\x7f", false, false},
      {"weixin://a\u2028b", false, false},
      {"weixin://a\u00a0b", false, false},
      {"weixin://a\xff", false, false},
      {"no scheme here", false, false},
      {"/relative/path", false, false},
      {"https://", false, true},
      {"https://shop.example/%E4%B8%AD", true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(OutsideAddress::forBrowser(c.text, "test").has_value(), c.browser);
    EXPECT_EQ(OutsideAddress::forApp(c.text, "test").has_value(), c.app);
  }
}

// A percent sign stays only when two hex digits follow it; otherwise it becomes %25. So "100%"
// turns into "100%25", and a second pass sees a valid escape and leaves it alone.
TEST(OutsideAddressTest, EscapingKeepsValidEscapesSoItCanRunTwice) {
  const std::pair<const char*, const char*> cases[] = {
      {"https://a.example/x y", "https://a.example/x%20y"},
      {"https://a.example/中", "https://a.example/%E4%B8%AD"},
      {"https://a.example/%E4%B8%AD", "https://a.example/%E4%B8%AD"},
      {"https://a.example/?q=100%", "https://a.example/?q=100%25"},
      {"https://a.example/%zz", "https://a.example/%25zz"},
      {"https://a.example/a;b?c=d&e=f+g$h,i#frag", "https://a.example/a;b?c=d&e=f+g$h,i#frag"},
      {"https://a.example/-_.!~*'()", "https://a.example/-_.!~*'()"},
      {"https://a.example/<\"{}|\\^`>", "https://a.example/%3C%22%7B%7D%7C%5C%5E%60%3E"},
  };
  for (const auto& [in, out] : cases) {
    SCOPED_TRACE(in);
    EXPECT_EQ(escapeUrlString(in), out);
    EXPECT_EQ(escapeUrlString(escapeUrlString(in)), out);
  }
}

// ---- Apps ----

TEST(AppWindowCacheCommandsTest, CheckAppInstalledAnswersForQueriedInstalledAppsOnly) {
  Commands f{Value{{"isCheckAppInstalled", "1"}}};
  f.send("checkAppInstalled", {{"urlScheme", "weixin://"}});
  EXPECT_EQ(f.reply(), "{code:0,app:weixin://}");
  f.app().setSchemeInstalled("weixin", true);
  f.send("checkAppInstalled", {{"urlScheme", "weixin://"}});
  EXPECT_EQ(f.reply(), "{code:1,app:weixin://}");
  // Installed but not in the bundle's query list: the app may not ask.
  f.app().setSchemeInstalled("tmall", true);
  f.send("checkAppInstalled", {{"urlScheme", "tmall://"}});
  EXPECT_EQ(f.reply(), "{code:0,app:tmall://}");
  // Without a urlScheme the command still answers, with (null) in place of the address.
  f.send("checkAppInstalled", Value::object());
  EXPECT_EQ(f.reply(), "{code:0,app:(null)}");
  // Asking whether an app is there must not open it.
  EXPECT_TRUE(f.app().openedURLs().empty());
}

TEST(AppWindowCacheCommandsTest, OpenAppOpensOnlyOutsideAppsThatAnswer) {
  Commands f{Value{{"isCheckAppInstalled", "1"}, {"isOpenOtherApp", "1"}}};
  for (const char* scheme : {"weixin", "alipay", "qvbdemo", "taobao"})
    f.app().setSchemeInstalled(scheme, true);
  // The second call replaces the plain entry from the loop: alipay is now installed but turns down
  // what it is asked to open.
  f.app().setSchemeInstalled("alipay", true, /*refuses=*/true);
  struct Case {
    const char* scheme;
    const char* reply;
  };
  // The reply repeats the address just as the page wrote it, even when refused. qvbdemo and taobao
  // are installed and may be queried, so their refusals come from the address itself: one would
  // lead back into this app, the other holds a space.
  const Case cases[] = {
      {"weixin://dl/scan", "{code:1,app:weixin://dl/scan}"},
      {"alipay://x", "{code:0,app:alipay://x}"},          // installed, refuses
      {"mttbrowser://x", "{code:0,app:mttbrowser://x}"},  // not installed
      {"qvbdemo://pay?ok=1", "{code:0,app:qvbdemo://pay?ok=1}"},
      {"QVBDEMO://pay", "{code:0,app:QVBDEMO://pay}"},
      {"file:///etc/passwd", "{code:0,app:file:///etc/passwd}"},
      {"javascript:alert(1)", "{code:0,app:javascript:alert(1)}"},
      {"data:,x", "{code:0,app:data:,x}"},
      {"about:blank", "{code:0,app:about:blank}"},
      {"taobao://a b", "{code:0,app:taobao://a b}"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.scheme);
    f.send("openApp", {{"urlScheme", c.scheme}});
    EXPECT_EQ(f.reply(), c.reply);
  }
  // Of the ten addresses just one was opened. The one that alipay refused is not in the list
  // either.
  EXPECT_EQ(f.app().openedURLs(), std::vector<std::string>{"weixin://dl/scan"});
  EXPECT_TRUE(f.nothingShown());
}

TEST(AppWindowCacheCommandsTest, ControlOpenAppTurnsOpeningOffUnlessTheVersionIsThree) {
  Commands f{Value{{"isCheckAppInstalled", "1"}, {"isOpenOtherApp", "1"}}};
  f.app().setSchemeInstalled("weixin", true);
  f.send("ControlOpenApp", {{"type", "false"}});
  for (const char* name : {"openApp", "openBrowser"}) {
    SCOPED_TRACE(name);
    // Both parameters go into one body so that the same loop can serve either command.
    f.send(name, {{"urlScheme", "weixin://"}, {"url", "https://a.example/"}});
    EXPECT_TRUE(f.newScripts().empty());
    ASSERT_EQ(f.alertViews().size(), 1u);
    EXPECT_EQ(f.alertViews()[0]->title(), "提示");
    EXPECT_EQ(f.alertViews()[0]->message(), "没有开启打开其他APP功能");
    EXPECT_EQ(f.alertViews()[0]->buttonTitles(), std::vector<std::string>{"确定"});
    // The alert must be dismissed, or the next round would find two where it expects one.
    f.alertViews()[0]->tapButton("确定");
  }
  // It may turn the switch on, too.
  f.send("ControlOpenApp", {{"type", 1}});
  f.send("openApp", {{"urlScheme", "weixin://"}});
  EXPECT_EQ(f.reply(), "{code:1,app:weixin://}");

  // With version 3 the page's "0" changes nothing, and the switch keeps the value from the
  // configuration.
  Commands v3{Value{{"WebAppCodeVersion", "3"}, {"isOpenOtherApp", "1"}}};
  v3.send("ControlOpenApp", {{"type", "0"}});
  EXPECT_TRUE(v3.wrapper->bridgeState().isOpenOtherApp);
}

TEST(AppWindowCacheCommandsTest, CheckWXAndCheckZFBAskTheirSchemes) {
  Commands f;
  f.send("checkWX");
  EXPECT_EQ(f.reply(), "0");
  // The bundle lists "WeChat" and the test installs "wechat", so the answer "1" also needs schemes
  // to match whatever their letter case.
  f.app().setSchemeInstalled("wechat", true);  // "weixin" alone does not answer
  f.app().setSchemeInstalled("alipay", true);
  f.send("checkWX");
  EXPECT_EQ(f.reply(), "1");
  f.send("checkZFB");
  EXPECT_EQ(f.reply(), "1");
}

// ---- Browsers ----

TEST(AppWindowCacheCommandsTest, OpenBrowserRepliesTheOutcomeWithoutFallingBack) {
  // The replies are "0" for opened, "1" for an address or app that refused, and "2" when the
  // browser is not installed or the system would not open the address.
  Commands f{Value{{"isOpenOtherApp", "1"}}};
  f.app().setSchemeInstalled("ucbrowser", true);
  f.app().setSchemeInstalled("mttbrowser", true, /*refuses=*/true);
  struct Case {
    const char* url;
    const char* type;
    const char* reply;
    const char* opened;  // "" for nothing
  };
  // UC gets the whole address behind its own scheme, and an unknown type opens the plain address.
  // A space is refused here and not escaped, unlike in awakeOtherWebview.
  const Case cases[] = {
      {"https://a.example/p", "UC", "0", "ucbrowser://https://a.example/p"},
      {"https://a.example/p", "QQ", "1", ""},      // installed, refuses
      {"https://a.example/p", "Google", "2", ""},  // not installed, no fallback
      {"https://a.example/p", "other", "0", "https://a.example/p"},
      {"file:///etc/passwd", "UC", "1", ""},
      {"javascript:alert(1)", "UC", "1", ""},
      {"qvbdemo://pay", "UC", "1", ""},
      {"https://a.example/x y", "UC", "1", ""},
      {"file:///etc/passwd", "", "2", ""},  // the system opens no files
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.url) + " " + c.type);
    auto before = f.app().openedURLs().size();
    f.send("openBrowser", {{"url", c.url}, {"type", c.type}});
    EXPECT_EQ(f.reply(), c.reply);
    // The list of opened addresses grows over all the cases, so only the part added by this one is
    // compared.
    auto opened = std::vector<std::string>(f.app().openedURLs().begin() + static_cast<long>(before),
                                           f.app().openedURLs().end());
    EXPECT_EQ(opened, std::string(c.opened).empty() ? std::vector<std::string>{}
                                                    : std::vector<std::string>{c.opened});
  }
}

TEST(AppWindowCacheCommandsTest, AwakeOtherWebviewOpensTheEscapedAddressInTheConfiguredBrowser) {
  // BrowserType 3 stands for Google, as browserCode says in the last test. Here the browser's
  // scheme takes the place of the leading https, while the second https inside the query stays.
  // The space and the Chinese character are escaped, and %41 is left as it is.
  Commands f{Value{{"JSControlOpenUrl", "1"}, {"BrowserType", "3"}}};
  f.app().setSchemeInstalled("googlechrome", true);
  f.send("awakeOtherWebview", {{"webviewUrl", "https://a.example/?r=https://b.example/中 x&p=%41"}});
  // The current page's address when the page names none.
  f.send("awakeOtherWebview");
  // Three commands leave two entries in the list: this one is dropped without a reply.
  f.send("awakeOtherWebview", {{"webviewUrl", "javascript:alert(1)"}});
  EXPECT_EQ(f.app().openedURLs(),
            (std::vector<std::string>{"googlechrome://a.example/?r=https://b.example/%E4%B8%AD%20x&p=%41",
                                      "googlechrome://shop.example/index.html"}));
  EXPECT_TRUE(f.newScripts().empty());

  // A browser type that is not known opens nothing, with no fallback to the system's browser.
  Commands off{Value{{"JSControlOpenUrl", "1"}, {"BrowserType", "7"}}};
  off.send("awakeOtherWebview");
  EXPECT_TRUE(off.app().openedURLs().empty());
}

// ---- Windows and resources ----

TEST(AppWindowCacheCommandsTest, OpenWindowPushesWebAddressesOnlyAndTheCloseCommandsPop) {
  Commands f{Value{{"apiNewWind", "1"}}};
  for (const char* refused : {"javascript:alert(1)", "file:///etc/passwd", "qvbdemo://x", "weixin://x", ""})
    f.send("OpenWindow", {{"url", refused}});
  EXPECT_EQ(f.wrapper->webArray().size(), 1u);
  f.send("OpenWindow", {{"url", "https://shop.example/second.html"}});
  ASSERT_EQ(f.wrapper->webArray().size(), 2u);
  // myWebView() now gives the new window's web view, while f.page still points to the one below
  // it.
  auto second = std::static_pointer_cast<web::HeadlessWebView>(f.wrapper->myWebView());
  ASSERT_EQ(second->loadedRequests().size(), 1u);
  EXPECT_EQ(second->loadedRequests()[0].url, "https://shop.example/second.html");

  auto reloadsBefore = f.page->reloadCount();
  f.send("CloseTopWindowRefresh");
  // Posting only runs what is already due, so the clock is moved on to let any delayed part of the
  // close happen before the count is read.
  f.tc.loop().advance(1);
  EXPECT_EQ(f.wrapper->webArray().size(), 1u);
  // The page that comes back on top is the one reloaded, once.
  EXPECT_EQ(f.page->reloadCount(), reloadsBefore + 1);
  // On the base window nothing happens.
  f.send("CloseTopWindow");
  f.tc.loop().advance(1);
  EXPECT_EQ(f.wrapper->webArray().size(), 1u);
  EXPECT_EQ(f.page->reloadCount(), reloadsBefore + 1);
}

TEST(AppWindowCacheCommandsTest, ReplacementCommandsSwitchTheInterceptionBehindTheirSilentGate) {
  // With the gate off the command does nothing and shows no alert, in contrast to openApp and
  // cleanCache.
  Commands off;
  off.send("ReplacementResource");
  EXPECT_FALSE(off.wrapper->isWKRegisterScheme());
  EXPECT_TRUE(off.nothingShown());

  Commands f{Value{{"isReadResource", "1"}}};
  // The interception is on from the start with this configuration, so it is switched off first;
  // otherwise the last check could not tell whether ReplacementResource did anything.
  EXPECT_TRUE(f.wrapper->isWKRegisterScheme());
  f.send("UNReplacementResource");
  EXPECT_FALSE(f.wrapper->isWKRegisterScheme());
  f.send("ReplacementResource");
  EXPECT_TRUE(f.wrapper->isWKRegisterScheme());
}

TEST(AppWindowCacheCommandsTest, PlayVideoPresentsThePlayerFullScreen) {
  Commands f{Value{{"interceptVideo", "1"}}};
  f.send("playVideo", {{"videoUrl", "https://cdn.example/v.mp4"}, {"title", "Clip"}});
  // The cast also proves that what root presents is the player and not an alert or some other
  // controller.
  auto player = std::dynamic_pointer_cast<PlayerVC>(f.root->presentedViewController());
  ASSERT_TRUE(player);
  EXPECT_EQ(player->videoUrl(), "https://cdn.example/v.mp4");
  EXPECT_EQ(player->videoTitle(), "Clip");
  EXPECT_EQ(player->modalPresentationStyle(), ui::ModalPresentationStyle::FullScreen);
  EXPECT_TRUE(f.newScripts().empty());
}

TEST(AppWindowCacheCommandsTest, OpenImagesShowsOnePagePerEntryFromTheFirstWithItsTitles) {
  Commands f;
  // A port nothing listens on: the pictures fail at once.
  f.send("OpenImages", {{"imgs", Value::array({"http://127.0.0.1:9/1.png", 7, "http://127.0.0.1:9/3.png"})},
                        {"title", "Photos"},
                        {"orientation", "1"}});
  auto pager = std::dynamic_pointer_cast<ZRQPhotoPageController>(f.root->presentedViewController());
  ASSERT_TRUE(pager);
  // The 7 in the middle is no address but still takes up a page, so the count is three and the
  // label reads "1/3".
  ASSERT_EQ(pager->photos().size(), 3u);
  EXPECT_EQ(pager->photos()[0]->url()->absoluteString(), "http://127.0.0.1:9/1.png");
  EXPECT_FALSE(pager->photos()[1]->url()) << "a number keeps its place without an address";
  EXPECT_EQ(pager->pageLabel()->text(), "1/3");
  EXPECT_EQ(pager->imgTitleLabel()->text(), "Photos") << "a text title is a one-entry list";
  EXPECT_TRUE(ui::Application::shared().isStatusBarHidden());
  EXPECT_TRUE(f.newScripts().empty()) << "no reply";
}

TEST(AppWindowCacheCommandsTest, OpenImagesWithoutAListOfPicturesDoesNothing) {
  // Covers a null, an empty list, a bare address and an object. The bare address is not taken as a
  // list of one, although a plain text title is. Each round starts with a new fixture, so nothing
  // shown earlier can affect it.
  for (const Value& imgs : {Value(), Value::array(), Value("http://127.0.0.1:9/1.png"), Value::object()}) {
    Commands f;
    f.send("OpenImages", {{"imgs", imgs}});
    EXPECT_TRUE(f.nothingShown()) << imgs.dump();
  }
  Commands missing;
  missing.send("OpenImages");
  EXPECT_TRUE(missing.nothingShown());
}

// ---- Caches ----

void writeBytes(const fs::path& path, std::size_t n) {
  // The folders are made first because the size test removes the whole library and tmp before
  // writing. ASSERT_NE works here since the function returns void, but it leaves only this helper;
  // the calling test goes on with the failure recorded.
  fs::create_directories(path.parent_path());
  std::FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  std::string bytes(n, 'x');
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
}

TEST(AppWindowCacheCommandsTest, GetCacheSizeRepliesTheSizeWithItsUnit) {
  Commands f;
  const auto& sandbox = f.tc.ctx().sandbox();
  // Starting the app may already have written files here, so both folders are removed to get a
  // known size of zero.
  fs::remove_all(sandbox.library());
  fs::remove_all(sandbox.tmp());
  f.send("getCacheSize");
  EXPECT_EQ(f.reply(), "0.00 B");
  // The two files in tmp add up to 1048576 + 524288 = 1572864 bytes, which is 1.50 times 1048576.
  // The file in the preferences is not counted; with it the reply would be "2.50 M".
  writeBytes(sandbox.tmp() / "a.bin", 1 << 20);
  writeBytes(sandbox.tmp() / "b.bin", 1 << 19);
  writeBytes(sandbox.preferences() / "kept.plist", 1 << 20);
  f.send("getCacheSize");
  EXPECT_EQ(f.reply(), "1.50 M");
}

struct CleanCase : Commands {
  CleanCase() : Commands(Value{{"JSControlCleanCache", "1"}}) {}
  // The removal hook is static and would outlive the test. Clearing it in the destructor also
  // covers a test that leaves early through an ASSERT.
  ~CleanCase() { CacheManager::setRemoveItem(nullptr); }
  // Looks among the window's direct subviews, so it finds the display only once cleanCache has put
  // it there, and gives null otherwise.
  std::shared_ptr<ui::ProgressHUD> hud() {
    for (const auto& view : window->subviews())
      if (auto hud = std::dynamic_pointer_cast<ui::ProgressHUD>(view)) return hud;
    return nullptr;
  }
};

TEST(AppWindowCacheCommandsTest, CleanCacheSaysDoneOnlyWhenTheCachesWent) {
  {
    // With the gate off, the command shows an alert instead of clearing.
    Commands off;
    off.send("cleanCache");
    ASSERT_EQ(off.alertViews().size(), 1u);
    EXPECT_EQ(off.alertViews()[0]->message(), "没有开启清除缓存功能");
  }
  {
    CleanCase f;
    const auto cached = f.tc.ctx().sandbox().caches() / "page.bin";
    writeBytes(cached, 10);
    f.send("cleanCache");
    auto hud = f.hud();
    ASSERT_TRUE(hud);
    EXPECT_EQ(hud->text(), "正在清缓存");
    // Waits for the text to change, not for the success text, so that a failed removal ends the
    // wait as well and shows up in the next check.
    f.tc.loop().waitUntil([&] { return hud->text() != "正在清缓存"; });
    EXPECT_EQ(hud->text(), "缓存已清除");
    EXPECT_FALSE(fs::exists(cached));
    // Clearing the caches must leave the preferences folder in place.
    EXPECT_TRUE(fs::exists(f.tc.ctx().sandbox().preferences()));
    // The result stays readable for a moment and the display then hides by itself, which takes a
    // step of the clock.
    f.tc.loop().advance(1);
    EXPECT_FALSE(hud->isShowing());
  }
  {
    // A removal that leaves its item: the display does not say it went.
    CleanCase f;
    const auto stuck = f.tc.ctx().sandbox().caches() / "stuck.bin";
    writeBytes(stuck, 10);
    // The path is captured by value because the hook is stored outside this block. It refuses the
    // parent folder as well as the file, since removing the folder would take the file with it.
    // Other paths really are removed, so one item left behind is enough for the failure text.
    CacheManager::setRemoveItem([stuck](const fs::path& path, std::error_code& error) {
      if (path == stuck || path == stuck.parent_path())
        error = std::make_error_code(std::errc::permission_denied);
      else
        fs::remove_all(path, error);
    });
    f.send("cleanCache");
    auto hud = f.hud();
    ASSERT_TRUE(hud);
    f.tc.loop().waitUntil([&] { return hud->text() != "正在清缓存"; });
    EXPECT_EQ(hud->text(), "缓存清除失败");
    EXPECT_TRUE(fs::exists(stuck));
  }
}

TEST(CommandTableTest, EveryAppWindowCacheCommandIsBuilt) {
  // Goes through the whole command table, so a command added to this family without a handler
  // fails here by name.
  for (const auto& c : bridgeCommands()) {
    if (c.family != CommandFamily::AppWindowCache) continue;
    EXPECT_TRUE(c.handler) << c.name;
  }
  // No browser name gives 0, and so does "uc" in lower case. "Google" gives 3, the number that the
  // awakeOtherWebview test puts in BrowserType.
  EXPECT_EQ(AppWindowCacheCommands::browserCode(std::nullopt), 0);
  EXPECT_EQ(AppWindowCacheCommands::browserCode("uc"), 0);
  EXPECT_EQ(AppWindowCacheCommands::browserCode("Google"), 3);
}

}  // namespace
}  // namespace qvb::test
