// The share commands through the dispatcher: the outside apps are scripted
// fakes, the pages' pictures come from a real server on 127.0.0.1.

#include <gtest/gtest.h>

#include <random>

#include "bridge/LoginFixture.h"
#include "bridge/ShareCommands.h"
#include "sdk/PeerScript.h"
#include "services/login/WXLoginAndShare.h"
#include "support/MainLoopGap.h"
#include "support/PlainPicture.h"
#include "ui/ActivityViewController.h"
#include "ui/Application.h"
#include "ui/Image.h"
#include "ui/Pasteboard.h"
#include "ui/PhotoLibrary.h"
#include "ui/Screen.h"

namespace qvb::test {
namespace {

using sdk::PeerAnswer;

// Adds two switches to the login configuration, both as the string "1" and not as numbers. Every
// ShareFixture starts from this, and the panel test copies it to turn on one more switch.
fnd::Value shareConfig() {
  fnd::Value config = loginConfig();
  config["is_share"] = "1";
  config["jsOpenXCX"] = "1";
  return config;
}

// A picture of random pixels: nothing compresses it well.
std::string noisyPng(int width, int height) {
  // The fixed seed gives the same pixels on every run, so the sizes the tests compare with their
  // limits do not vary between runs.
  std::mt19937 random(7);
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * height * 4);
  // Bytes 3, 7, 11 and so on are the alpha channel and stay 255, so the picture is opaque. Only
  // the three colour bytes of a pixel are random.
  for (std::size_t i = 0; i < rgba.size(); ++i)
    rgba[i] = i % 4 == 3 ? 255 : static_cast<std::uint8_t>(random());
  auto png = ui::Image::fromRGBA(width, height, rgba)->pngData();
  return std::string(png.begin(), png.end());
}
std::string noisyPng(int side) { return noisyPng(side, side); }

// The login fixture plus a local picture server and outside apps that answer every share with
// success. A test changes `picture` or an app's script first, then posts a command through `f`,
// then waits for what the command leaves behind: a recorded call, a panel, a sheet or a callback's
// answer. Each case of a table builds its own fixture, so calls and replies do not carry over.
class ShareFixture : public LoginFixture {
 public:
  ShareFixture() : LoginFixture(shareConfig()) {
    // The handler reads `picture` when a request comes in, not when the route is set up, so a test
    // may replace the picture after construction. It has to do so before posting the command that
    // fetches it.
    images.server().Get("/pic.png", [this](const httplib::Request&, httplib::Response& res) {
      res.set_content(picture, "image/png");
    });
    // Started after the route is registered, and before any test body can ask for the port through
    // pictureUrl().
    images.start();
    // Success is only the default answer. A test that needs a cancelled share, or one that stays
    // open, sets the script again before it posts.
    weChat().script().set("share", PeerAnswer::success());
    weChat().script().set("miniProgram", PeerAnswer::success());
    qq().script().set("share", PeerAnswer::success());
    weibo().script().set("share", PeerAnswer::success());
  }
  sdk::ScriptedWeChatClient& weChat() {
    return sdk::fakeOf<sdk::ScriptedWeChatClient>(f.tc.ctx().clients().weChat);
  }
  sdk::ScriptedQQClient& qq() { return sdk::fakeOf<sdk::ScriptedQQClient>(f.tc.ctx().clients().qq); }
  sdk::ScriptedWeiboClient& weibo() {
    return sdk::fakeOf<sdk::ScriptedWeiboClient>(f.tc.ctx().clients().weibo);
  }
  // The port belongs to this fixture's running server, so the address can't be written into a
  // table of cases that is built before the fixture.
  std::string pictureUrl() const { return "http://127.0.0.1:" + std::to_string(images.port()) + "/pic.png"; }

  // The recorded share calls of the outside apps.
  std::vector<std::string> shares() const {
    // The space before "share" lets "qq shareQzone" through along with "wechat share", while
    // "wechat launchMiniProgram" is left out. Tests of the latter read the whole text of `calls`
    // instead.
    std::vector<std::string> out;
    for (const auto& line : calls->lines())
      if (line.find(" share") != std::string::npos) out.push_back(line);
    return out;
  }
  std::vector<std::string> waitShares(std::size_t count) {
    // The result of the wait is ignored: when time runs out, the caller gets the calls recorded so
    // far. Callers therefore assert the size before they index the lines.
    f.tc.loop().waitUntil([&] { return shares().size() >= count; }, 10);
    return shares();
  }

  // The share panel on the wrapper's window, once it shows.
  std::shared_ptr<YPopView> waitPanel() {
    // The panel is looked for by type among the window's subviews, since the command hands no
    // reference to it back. Null means none came in time, which callers must check before tapping
    // a button.
    auto find = [this]() -> std::shared_ptr<YPopView> {
      for (const auto& view : f.window->subviews())
        if (auto pop = std::dynamic_pointer_cast<YPopView>(view)) return pop;
      return nullptr;
    };
    f.tc.loop().waitUntil([&] { return find() != nullptr; }, 10);
    return find();
  }
  // Asks for the link panel. Passing false gives the picture panel, which has no "复制链接".
  std::vector<std::string> panelTitles() {
    std::vector<std::string> titles;
    for (const auto& item : ShareCommands::panelItems(true)) titles.push_back(item->title);
    return titles;
  }
  std::shared_ptr<ui::ActivityViewController> waitSheet() {
    // Waits for any presented controller. If it is not an activity sheet, the cast gives null and
    // the caller's assertion fails.
    f.tc.loop().waitUntil([&] { return f.root->presentedViewController() != nullptr; }, 10);
    return std::dynamic_pointer_cast<ui::ActivityViewController>(f.root->presentedViewController());
  }
  // Turns the items into strings so that a whole sheet can be compared with one list. A picture
  // becomes just "image", so its size needs a check of its own.
  static std::vector<std::string> kinds(const ui::ActivityViewController& sheet) {
    std::vector<std::string> out;
    for (const auto& item : sheet.activityItems())
      out.push_back(item.kind == ui::ActivityItem::Kind::Text  ? "text:" + item.text
                    : item.kind == ui::ActivityItem::Kind::Url ? "url:" + item.text
                                                               : "image");
    return out;
  }

  // Declared before `images`, so it is ready before the server starts and is destroyed after it.
  // At 8 by 8 pixels the file is far below the 32 KiB thumbnail limit, so it reaches WeChat byte
  // for byte and tests can compare thumbBytes with its size.
  std::string picture = noisyPng(8);
  LocalHttpServer images;
};

TEST(ShareCommands, AShareToOnePlatformReachesItsAppAndAnswersTheCallback) {
  struct Case {
    const char* platform;
    const char* call;
  };
  for (const Case& c :
       {Case{"WEIXIN_TIMELINE",
             "wechat share kind=webpage scene=1 title=T description=C url=https://t.example/"},
        Case{"WEIXIN", "wechat share kind=webpage scene=0 title=T description=C url=https://t.example/"},
        Case{"QZONE", "qq shareQzone kind=news url=https://t.example/ title=T description=C"},
        Case{"QQ", "qq share kind=news url=https://t.example/ title=T description=C"},
        Case{"SINA", "weibo share text=Thttps://t.example/"}}) {
    SCOPED_TRACE(c.platform);
    ShareFixture s;
    s.f.post("local_tarvex_obj", {{"methodName", "ShareImgWithTxt"},
                                  {"platform", c.platform},
                                  {"title", "T"},
                                  {"content", "C"},
                                  {"targetUrl", "https://t.example/"},
                                  {"imageurl", s.pictureUrl()},
                                  {"callbackMethod", "done"}});
    auto lines = s.waitShares(1);
    ASSERT_EQ(lines.size(), 1u);
    // Only the start of the line is compared here; the picture's size is looked for separately,
    // because its field name differs between the apps.
    EXPECT_EQ(lines[0].rfind(c.call, 0), 0u) << lines[0];
    // WeChat's card carries a small picture as its thumbnail.
    std::string bytes =
        (lines[0].rfind("wechat", 0) == 0 ? "thumbBytes=" : "imageBytes=") + std::to_string(s.picture.size());
    EXPECT_NE(lines[0].find(bytes), std::string::npos) << lines[0];
    EXPECT_EQ(s.waitReply("done"), "1");
  }
}

// Platform names are matched exactly, including case. An unmatched one gets no answer at all, not
// even the "0" of a cancelled share.
TEST(ShareCommands, UnknownPlatformsAndLowerCaseDoNothing) {
  for (const char* platform : {"weixin", "FACEBOOK", ""}) {
    ShareFixture s;
    s.f.post("local_tarvex_obj",
             {{"methodName", "ShareImgWithTxt"}, {"platform", platform}, {"callbackMethod", "done"}});
    // Nothing is expected, so there is nothing to wait for; running the loop until idle gives a
    // wrong share or reply the chance to show up.
    s.f.tc.loop().runUntilIdle();
    EXPECT_TRUE(s.shares().empty()) << platform;
    EXPECT_FALSE(s.lastReply("done")) << platform;
  }
}

// With no targetUrl in the message, the shared link falls back to the address of the page itself.
// The scripted cancel also shows the other answer a callback can get: "0" where success gives "1".
TEST(ShareCommands, WithoutTargetAndPictureTheLinkIsThePageWithTheAppIcon) {
  ShareFixture s;
  s.weChat().script().set("share", PeerAnswer::cancel());
  s.f.post("local_tarvex_obj",
           {{"methodName", "ShareImgWithTxt"}, {"platform", "WEIXIN"}, {"callbackMethod", "done"}});
  auto lines = s.waitShares(1);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find(std::string("url=") + BridgeFixture::kPageUrl), std::string::npos) << lines[0];
  EXPECT_EQ(s.waitReply("done"), "0");
}

// A picture that can't be had does not stop the share: QQ is still called, with zero image bytes.
// The whole line is compared, so no byte of the local file can have gone along unnoticed.
TEST(ShareCommands, APageCannotShareAnAppFileOrAnUnreachablePicture) {
  for (std::string address :
       {std::string("file:///etc/passwd"), std::string("http://127.0.0.1:1/none.png")}) {
    ShareFixture s;
    s.f.post("local_tarvex_obj", {{"methodName", "ShareImgByPlatfrom"},
                                  {"platform", "QQ"},
                                  {"imageurl", address},
                                  {"callbackMethod", "done"}});
    auto lines = s.waitShares(1);
    ASSERT_EQ(lines.size(), 1u) << address;
    EXPECT_EQ(lines[0], "qq share kind=image imageBytes=0") << address;
  }
}

TEST(ShareCommands, OnlyTheLatestCallbackHearsTheAnswer) {
  ShareFixture s;
  // An empty answer leaves both shares open, so the test itself decides when the app responds.
  s.weChat().script().set("share", PeerAnswer{});
  for (const char* callback : {"first", "second"})
    s.f.post("local_tarvex_obj", {{"methodName", "ShareImgWithTxt"},
                                  {"platform", "WEIXIN"},
                                  {"targetUrl", "https://t.example/"},
                                  {"callbackMethod", callback}});
  // Both shares must have reached the app before it responds; otherwise "second" might not have
  // taken the place of "first" yet.
  s.waitShares(2);
  sdk::WeChatResponse answer;
  answer.type = sdk::WeChatResponse::Type::SendMessage;
  ASSERT_TRUE(s.weChat().respond(answer));
  EXPECT_EQ(s.waitReply("second"), "1");
  EXPECT_FALSE(s.lastReply("first"));

  // The block outlives its answer, but not the wrapper.
  s.f.wrapper->removeFromSuperview();
  s.f.wrapper.reset();
  // The window, the wrapper and the page have all been let go by now, so the next response finds
  // the block still registered but its web view gone. The log line is the only trace this leaves.
  s.f.page.reset();
  s.weChat().respond(answer);
  s.f.tc.loop().runUntilIdle();
  EXPECT_TRUE(s.f.log.contains("dropped, its web view is gone"));
}

// 131072 is 128 * 1024. The bound is inclusive, and the picture is served at 600 by 600 so that it
// has to be shrunk on the way.
TEST(ShareCommands, AMiniProgramCardFromANoisyPictureStaysUnder128KiB) {
  ShareFixture s;
  s.picture = noisyPng(600);
  // Guards the test itself: a picture already under the limit would pass without any shrinking.
  ASSERT_GT(s.picture.size(), 131072u);
  s.f.post("local_tarvex_obj", {{"methodName", "shareApplet"},
                                {"imageUrl", s.pictureUrl()},
                                {"pageUrl", "https://t.example/"},
                                {"appletId", "gh_1"},
                                {"path", "pages/a"},
                                {"title", "T"},
                                {"desc", "D"},
                                {"callbackMethod", "done"}});
  auto lines = s.waitShares(1);
  ASSERT_EQ(lines.size(), 1u);
  auto at = lines[0].find("imageBytes=");
  ASSERT_NE(at, std::string::npos);
  // "imageBytes=" is 11 characters long, and stol stops at the first character after the digits,
  // so whatever follows the number in the line does no harm.
  long bytes = std::stol(lines[0].substr(at + 11));
  // A picture that failed to load would count as 0 bytes and pass the upper bound, so zero is
  // ruled out first.
  EXPECT_GT(bytes, 0);
  EXPECT_LE(bytes, 131072);
  EXPECT_NE(lines[0].find("kind=miniprogram scene=0"), std::string::npos) << lines[0];
  EXPECT_EQ(s.waitReply("done"), "1");
}

// The source is square, so fixing the height at 110 and keeping the proportions gives a width of
// 110 too.
TEST(ShareCommands, CardThumbnailsOver32KiBAreRedrawn110PixelsHigh) {
  std::string big = noisyPng(200);
  fnd::Bytes data(std::vector<std::uint8_t>(big.begin(), big.end()));
  ASSERT_GT(data.size(), 32u * 1024);
  auto thumb = ui::Image::fromData(WXLoginAndShare::thumbnail(data));
  ASSERT_TRUE(thumb);
  EXPECT_EQ(thumb->pixelHeight(), 110);
  EXPECT_EQ(thumb->pixelWidth(), 110);
  // Exactly 32768 bytes, so the limit itself still counts as small enough. The bytes are no
  // picture, yet they come back unchanged: at this size the data is passed on without having to
  // decode.
  fnd::Bytes small(std::vector<std::uint8_t>(32 * 1024, 1));
  EXPECT_EQ(WXLoginAndShare::thumbnail(small), small);
  // compressImage does need a picture: the same bytes give no result, although they are well under
  // the limit passed in.
  EXPECT_FALSE(WXLoginAndShare::compressImage(small, 131072));
}

// The card picture used to stay above the limit when shrinking by the square
// root stopped: a side reaching 0 (a row one or two pixels high whose last
// quality tried is still too long), or a length that stopped changing.
TEST(ShareCommands, MiniProgramCardPicturesAlwaysFitTheLimit) {
  struct Case {
    int width, height;
    std::size_t limit;
  };
  // The rows of 8000 pixels hold at least 24000 random colour bytes, far above their limit of
  // 1000, so lowering the quality alone is not enough to count on. The 600 by 600 case is the
  // ordinary one.
  const Case cases[] = {{8000, 1, 1000}, {8000, 2, 1000}, {600, 600, 131072}, {40000, 1, 131072}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    std::string png = noisyPng(c.width, c.height);
    auto out = WXLoginAndShare::compressImage(fnd::Bytes(std::vector<std::uint8_t>(png.begin(), png.end())),
                                              c.limit);
    ASSERT_TRUE(out);
    EXPECT_LE(out->size(), c.limit);
    // The result must still decode, so the limit can't be met by cutting the data short.
    EXPECT_TRUE(ui::Image::fromData(*out));
  }
}

// The page may send the type as text: "2" arrives as the integer 2, and a message without a type
// arrives as 0.
TEST(ShareCommands, OpenMiniProgramTakesTheTypeAsAnIntegerAndAnswersItsResult) {
  struct Case {
    fnd::Value type;
    const char* call;
  };
  for (const Case& c : {Case{"2", "wechat launchMiniProgram userName=gh_1 path=p type=2"},
                        Case{nullptr, "wechat launchMiniProgram userName=gh_1 path=p type=0"}}) {
    ShareFixture s;
    fnd::Value body = {
        {"methodName", "OpenMiniProgram"}, {"name", "gh_1"}, {"path", "p"}, {"callbackMethod", "mp"}};
    // A null in the table means the key is left out of the message, not that a null is sent.
    if (!c.type.is_null()) body["type"] = c.type;
    s.f.post("local_tarvex_obj", body);
    // The reply comes after the launch, so waiting for it also makes sure the call has been
    // recorded before the next line reads it.
    EXPECT_EQ(s.waitReply("mp"), "1");
    EXPECT_NE(s.calls->text().find(c.call), std::string::npos) << s.calls->text();
  }
}

// The order is JSON text inside the message, which is why one case can be no JSON at all. Type 1
// works as a number or as a string, and a missing type gives a web page card. Scenes must match to
// the letter: "WXSceneTimeline " with its trailing space sends nothing. A local file as picture
// still sends the share, with zero bytes.
TEST(ShareCommands, UnishareSendsOnlyKnownTypesAndScenesAndNeverAnswers) {
  struct Case {
    const char* order;
    const char* call;  // nullptr: nothing sent
  };
  for (
      const Case& c :
      {Case{R"({"provider":"weixin","type":1,"summary":"hi","scene":"WXSceneTimeline"})",
            "wechat share kind=text scene=1 text=hi"},
       Case{R"({"provider":"weixin","type":"1","summary":"hi","scene":"WXSceneFavorite"})",
            "wechat share kind=text scene=2 text=hi"},
       Case{R"({"provider":"weixin","type":1,"summary":"hi","scene":"WXSceneTimeline "})", nullptr},
       Case{R"({"provider":"weixin","type":3,"summary":"hi","scene":"WXSceneSession"})", nullptr},
       Case{R"({"provider":"qq","type":1,"summary":"hi","scene":"WXSceneSession"})", nullptr},
       Case{"not json", nullptr},
       Case{R"({"provider":"weixin","type":2,"imageUrl":"file:///etc/passwd","scene":"WXSceneSession"})",
            "wechat share kind=image scene=0 thumbBytes=0 imageBytes=0"},
       Case{
           R"({"provider":"weixin","title":"T","summary":"S","href":"https://h.example/","scene":"WXSceneSession"})",
           "wechat share kind=webpage scene=0 title=T description=S url=https://h.example/"}}) {
    SCOPED_TRACE(c.order);
    ShareFixture s;
    s.f.post("local_tarvex_obj", {{"methodName", "unishare"}, {"order", c.order}, {"callbackMethod", "u"}});
    if (c.call) {
      auto lines = s.waitShares(1);
      ASSERT_EQ(lines.size(), 1u);
      EXPECT_EQ(lines[0].rfind(c.call, 0), 0u) << lines[0];
    } else {
      s.f.tc.loop().runUntilIdle();
      EXPECT_TRUE(s.shares().empty());
    }
    // Runs the loop once more after the share has gone out, so that a late answer to "u" would be
    // seen before the check that none came.
    s.f.tc.loop().runUntilIdle();
    EXPECT_FALSE(s.lastReply("u"));
  }
}

// One body serves both methods, with a video and a music address in it; the method name alone
// decides which kind is sent. The thumbnail size equals the served file, so the picture was
// fetched and not redrawn.
TEST(ShareCommands, VideoAndMusicGoToWeChatOnlyWithTheirThumbnail) {
  struct Case {
    const char* method;
    const char* platform;
    const char* call;
  };
  for (const Case& c : {Case{"ShareVideo", "WEIXIN", "wechat share kind=video scene=0 title=V"},
                        Case{"ShareMusic", "WEIXIN_TIMELINE", "wechat share kind=music scene=1 title=V"}}) {
    SCOPED_TRACE(std::string(c.method) + " " + c.platform);
    ShareFixture s;
    s.f.post("local_tarvex_obj", {{"methodName", c.method},
                                  {"platform", c.platform},
                                  {"title", "V"},
                                  {"thumbImgUrl", s.pictureUrl()},
                                  {"videoUrl", "https://v.example/v.mp4"},
                                  {"musicUrl", "https://m.example/"},
                                  {"callbackMethod", "done"}});
    auto lines = s.waitShares(1);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind(c.call, 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find("thumbBytes=" + std::to_string(s.picture.size())), std::string::npos) << lines[0];
    EXPECT_EQ(s.waitReply("done"), "1");
  }
}

// WeChat and QQ are listed only while installed, two entries each. Weibo needs no installed app,
// just its id, and the system sheet is there in every case.
TEST(ShareCommands, ThePanelListsTheAppsThatCanShare) {
  using V = std::vector<std::string>;
  {
    ShareFixture s;  // ids configured, no app installed, no browser switch
    EXPECT_EQ(s.panelTitles(), (V{"微博", "系统分享", "复制链接"}));
    s.weChat().script().setSwitch("installed", true);
    s.qq().script().setSwitch("installed", true);
    EXPECT_EQ(s.panelTitles(), (V{"朋友圈", "微信好友", "QQ空间", "QQ好友", "微博", "系统分享", "复制链接"}));
    std::vector<std::string> imagePanel;
    for (const auto& item : ShareCommands::panelItems(false)) imagePanel.push_back(item->title);
    EXPECT_EQ(imagePanel, (V{"朋友圈", "微信好友", "QQ空间", "QQ好友", "微博", "系统分享"}));
  }
  {
    fnd::Value config = shareConfig();
    config["JSControlOpenUrl"] = "1";
    // A plain LoginFixture, because this case needs its own configuration and no pictures. WeChat
    // is marked as installed below and is still not listed, which shows that an installed app
    // without an id is not enough.
    LoginFixture l(config, false);  // no ids at all
    sdk::fakeOf<sdk::ScriptedWeChatClient>(l.f.tc.ctx().clients().weChat)
        .script()
        .setSwitch("installed", true);
    std::vector<std::string> titles;
    for (const auto& item : ShareCommands::panelItems(true)) titles.push_back(item->title);
    EXPECT_EQ(titles, (V{"系统分享", "浏览器打开", "复制链接"}));
  }
}

// The message has no targetUrl, so what lands on the pasteboard is the page's address, filled in
// before the panel opened.
TEST(ShareCommands, CopyLinkCopiesTheFilledInTarget) {
  ShareFixture s;
  s.f.post("local_tarvex_obj", {{"methodName", "share"}, {"title", "T"}, {"callbackMethod", "done"}});
  auto panel = s.waitPanel();
  ASSERT_TRUE(panel);
  // "复制链接" is the last entry of the link panel. The tap takes effect at once, so the pasteboard
  // and the alert are checked without running the loop.
  panel->homeBtns().back()->tap();
  EXPECT_EQ(ui::Pasteboard::general().string(), BridgeFixture::kPageUrl);
  ASSERT_FALSE(s.f.alertViews().empty());
  EXPECT_EQ(s.f.alertViews().back()->title(), "复制成功");
}

// The same two characters are E4 BD A0 E5 A5 BD in UTF-8 and C4 E3 BA C3 in GBK, so the title
// decodes correctly only with the charset the page reports. In "满100%减" no hex digits follow the
// percent sign, and such a text is shared as it stands.
TEST(ShareCommands, TheLinkPanelDecodesTextsByThePagesCharset) {
  struct Case {
    const char* charset;
    const char* title;
    const char* shared;
  };
  for (const Case& c : {Case{"UTF-8", "%E4%BD%A0%E5%A5%BD", "你好"}, Case{"GBK", "%C4%E3%BA%C3", "你好"},
                        Case{"UTF-8", "满100%减", "满100%减"}, Case{"GBK", "plain", "plain"}}) {
    SCOPED_TRACE(c.title);
    ShareFixture s;
    // Set before the post, because the command asks the page for its charset while handling the
    // message.
    s.f.page->setScriptResult("document.charset", c.charset);
    s.f.post("local_tarvex_obj", {{"methodName", "share"},
                                  {"title", c.title},
                                  {"targetUrl", "https://t.example/"},
                                  {"callbackMethod", "done"}});
    auto panel = s.waitPanel();
    ASSERT_TRUE(panel);
    // Weibo comes first only because this fixture has neither WeChat nor QQ installed.
    panel->homeBtns().front()->tap();  // "微博"
    auto lines = s.waitShares(1);
    ASSERT_EQ(lines.size(), 1u);
    // The expected text goes through sdk::Call so that it is written the same way as the recorded
    // line. substr(4) drops the leading "x y " and leaves the text argument.
    EXPECT_NE(
        lines[0].find(
            sdk::Call("x", "y").arg("text", std::string(c.shared) + "https://t.example/").clear().substr(4)),
        std::string::npos)
        << lines[0];
    EXPECT_EQ(s.waitReply("done"), "1");
  }
}

// An unreachable picture is left out while the link and title still open the sheet. systemShareTxt
// opens one for a link, which it passes as text and not as a URL, but not for "hello". A local
// file as the only picture opens nothing.
TEST(ShareCommands, SystemSheetsHoldWhatThePageGave) {
  struct Case {
    fnd::Value body;
    std::vector<std::string> items;  // empty: no sheet
  };
  for (const Case& c : {Case{{{"methodName", "systemShare"},
                              {"targetUrl", "https://t.example/"},
                              {"imageurl", "http://127.0.0.1:1/x"},
                              {"title", "T"}},
                             {"url:https://t.example/", "text:T"}},
                        Case{{{"methodName", "systemShareTxt"}, {"content", "https://t.example/"}},
                             {"text:https://t.example/"}},
                        Case{{{"methodName", "systemShareTxt"}, {"content", "hello"}}, {}},
                        Case{{{"methodName", "systemShareImg"}, {"image", "file:///etc/passwd"}}, {}}}) {
    SCOPED_TRACE(c.body.dump());
    ShareFixture s;
    s.f.post("local_tarvex_obj", c.body);
    if (c.items.empty()) {
      s.f.tc.loop().runUntilIdle();
      EXPECT_FALSE(s.f.root->presentedViewController());
      continue;
    }
    auto sheet = s.waitSheet();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(ShareFixture::kinds(*sheet), c.items);
  }
  // The picture case stands outside the table because its address depends on the port of a fixture
  // that already runs.
  ShareFixture s;
  s.f.post("local_tarvex_obj", {{"methodName", "systemShareImg"}, {"image", s.pictureUrl()}});
  auto sheet = s.waitSheet();
  ASSERT_TRUE(sheet);
  EXPECT_EQ(ShareFixture::kinds(*sheet), std::vector<std::string>{"image"});
}

// The size follows the number of addresses asked for, not the number that decoded: one picture of
// three arrives, and it is still fitted to 1280 / 1.732, so 1000 points become 739.
TEST(ShareCommands, SeveralPicturesOpenOneSheetOfThoseThatDecodeScaledDown) {
  for (const char* method : {"ShareMultiImage", "systemShareImgs"}) {
    SCOPED_TRACE(method);
    ShareFixture s;
    s.picture = noisyPng(1000);
    // The two commands read their list from different keys, and only ShareMultiImage narrows the
    // sheet, by 15 excluded activity types.
    bool moments = std::string(method) == "ShareMultiImage";
    fnd::Value list = fnd::Value::array({s.pictureUrl(), "http://127.0.0.1:1/none.png", "file:///etc/hosts"});
    s.f.post("local_tarvex_obj", {{"methodName", method}, {moments ? "data" : "images", list}});
    auto sheet = s.waitSheet();
    ASSERT_TRUE(sheet);
    ASSERT_EQ(sheet->activityItems().size(), 1u);
    // At most 1280 / sqrt(3) points a side.
    EXPECT_EQ(sheet->activityItems()[0].image->size().width, 739);
    EXPECT_EQ(sheet->excludedActivityTypes.size(), moments ? 15u : 0u);
  }
}

// Decoding 36 million pixels takes far longer than the gap allowed below, so the test fails if
// that work moves onto the main thread.
TEST(ShareCommands, AHugePictureIsDecodedAndFittedWhileTheMainLoopTurns) {
  ShareFixture s;
  s.picture = plainPng(6000, 6000);
  s.f.post("local_tarvex_obj", {{"methodName", "ShareMultiImage"},
                                {"data", fnd::Value::array({s.pictureUrl(), s.pictureUrl()})}});
  // The command is read and the first picture asked for (a fresh context's
  // first command also reads the configuration); from here on the main
  // thread only waits for the pictures.
  s.f.tc.loop().runUntilIdle();
  auto gap =
      longestMainLoopGap(s.f.tc.loop(), [&] { return s.f.root->presentedViewController() != nullptr; });
  // If the sheet never came, the measured gap would say nothing about decoding, so this is checked
  // first.
  ASSERT_TRUE(gap.done);
  EXPECT_LT(gap.longestSeconds, 0.05);
  auto sheet = std::dynamic_pointer_cast<ui::ActivityViewController>(s.f.root->presentedViewController());
  ASSERT_TRUE(sheet);
  // The same address given twice counts as two pictures: it gives two items, and the divisor is
  // sqrt(2), so the width is 1280 / 1.414, cut to 905.
  ASSERT_EQ(sheet->activityItems().size(), 2u);
  // At most 1280 / sqrt(2) points a side, as before.
  for (const auto& item : sheet->activityItems()) EXPECT_EQ(item.image->size().width, 905);
}

TEST(ShareCommands, AScreenshotIsTheUprightScreenAtItsPixelSizeAndStaysInTheAlbum) {
  struct Case {
    ui::InterfaceOrientation orientation;
    bool turned;
  };
  for (const Case& c : {Case{ui::InterfaceOrientation::Portrait, false},
                        Case{ui::InterfaceOrientation::LandscapeLeft, true}}) {
    SCOPED_TRACE(c.turned);
    ShareFixture s;
    // Set before the post, since the screenshot is taken while the command is handled and has to
    // be turned by the orientation of that moment.
    ui::Application::shared().setStatusBarOrientation(c.orientation);
    s.f.post("local_tarvex_obj",
             {{"methodName", "ShareCImgByPlatform"}, {"platform", "QQ"}, {"callbackMethod", "done"}});
    auto lines = s.waitShares(1);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("qq share kind=image imageBytes=", 0), 0u) << lines[0];
    EXPECT_EQ(s.waitReply("done"), "1");
    // Saving to the album is separate from the share, so it is waited for separately. The count of
    // exactly 1 relies on each fixture beginning with an empty album.
    ASSERT_TRUE(s.f.tc.loop().waitUntil([] { return ui::PhotoLibrary::shared().items().size() == 1; }));
    auto album = ui::PhotoLibrary::shared().items();
    auto picture = ui::Image::fromFile(album[0].path);
    ASSERT_TRUE(picture);
    const auto& screen = ui::Screen::main();
    double w = screen.profile().points.width, h = screen.profile().points.height;
    // The profile gives the size of the upright device, so width and height change places when the
    // interface is turned. Multiplying by the scale then turns points into pixels.
    if (c.turned) std::swap(w, h);
    EXPECT_EQ(picture->pixelWidth(), static_cast<int>(w * screen.scale()));
    EXPECT_EQ(picture->pixelHeight(), static_cast<int>(h * screen.scale()));
    // The shared bytes are the same picture as PNG.
    EXPECT_NE(lines[0].find("imageBytes=" + std::to_string(std::filesystem::file_size(album[0].path))),
              std::string::npos);
  }
}

// This is the picture panel: with no app installed it holds Weibo and the system sheet, and no
// "复制链接", since a screenshot has no link to copy.
TEST(ShareCommands, TheScreenshotPanelOffersAppsAndTheSheetAndKeepsTheAlbumCopyWhenDismissed) {
  ShareFixture s;
  s.f.post("local_tarvex_obj", {{"methodName", "shareCutImage"}, {"callbackMethod", "done"}});
  auto panel = s.waitPanel();
  ASSERT_TRUE(panel);
  std::vector<std::string> titles;
  for (const auto& button : panel->homeBtns())
    titles.push_back(button->titleForState(ui::ControlState::Normal).value_or(""));
  EXPECT_EQ(titles, (std::vector<std::string>{"微博", "系统分享"}));
  // Checked before any button is tapped, so the album copy can't depend on what is chosen in the
  // panel.
  EXPECT_TRUE(s.f.tc.loop().waitUntil([] { return ui::PhotoLibrary::shared().items().size() == 1; }));
  panel->homeBtns().back()->tap();  // "系统分享": the screenshot itself
  auto sheet = s.waitSheet();
  ASSERT_TRUE(sheet);
  ASSERT_EQ(ShareFixture::kinds(*sheet), std::vector<std::string>{"image"});
  EXPECT_EQ(sheet->activityItems()[0].image->pixelWidth(),
            static_cast<int>(ui::Screen::main().bounds().width() * ui::Screen::main().scale()));

  // A fresh fixture gives an empty album again, so the single item found below must come from the
  // panel that is closed without a choice.
  ShareFixture dismissed;
  dismissed.f.post("local_tarvex_obj", {{"methodName", "shareCutImage"}, {"callbackMethod", "done"}});
  auto other = dismissed.waitPanel();
  ASSERT_TRUE(other);
  other->close();
  EXPECT_TRUE(dismissed.f.tc.loop().waitUntil([] { return ui::PhotoLibrary::shared().items().size() == 1; }));
  // Closing the panel is not reported as a cancelled share: the page gets no "0", just silence.
  EXPECT_FALSE(dismissed.lastReply("done"));
}

}  // namespace
}  // namespace qvb::test
