// The long-press menu: what a press on a picture or a link offers under each
// switch with fixed or configured texts, and what each entry does.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "bridge/BridgeFixture.h"
#include "bridge/JSSDKManager.h"
#include "foundation/Crypto.h"
#include "foundation/DataUrl.h"
#include "foundation/Files.h"
#include "support/CodePicture.h"
#include "support/LocalHttpServer.h"
#include "ui/AlertView.h"
#include "ui/LongPressGestureRecognizer.h"
#include "ui/Pasteboard.h"
#include "ui/PhotoLibrary.h"
#include "web/LongPressPicture.h"

namespace qvb::test {
namespace {

using fnd::Value;

// A picture of a code holding `text`, as a data: address.
std::string codePicture(const std::string& text) {
  // An empty result from codePictureBytes stays empty instead of turning into a bare data: prefix,
  // so a caller can tell a failed picture with empty().
  std::string png = codePictureBytes(text, "120 120");
  return png.empty() ? "" : "data:image/png;base64," + fnd::base64Encode(png);
}

// Four by four pixels of four bytes make the 64 bytes. All of them are 90, so the picture is one
// flat colour with no code to find.
std::string plainPicture() {
  auto png = ui::Image::fromRGBA(4, 4, std::vector<std::uint8_t>(64, 90))->pngData();
  return "data:image/png;base64," + fnd::base64Encode(std::string(png.begin(), png.end()));
}

const Value kAllOn = {{"is_qcode", "1"},
                      {"longClickSaveImage", "1"},
                      {"longClickCopyImageUrl", "1"},
                      {"JSControlOpenUrl", "1"},
                      {"longClickCopyUrl", "1"}};
// The keys carry spaces in uneven places and are used exactly as they stand. Each text is a
// different single character, so a list such as {"存", "码", "图", "不"} shows which entry took which
// text, and none can be mistaken for a fixed title.
const Value kTexts = {{"longclick save_ image", "存"},     {"longclick_ grcode", "码"},
                      {"longclick_ copy_ imageurl", "图"}, {"longclick browser_ open", "开"},
                      {"longclick copy_ url", "址"},       {"longclick_ cance", "不"}};

// The first value is taken as a copy, so merging into kAllOn leaves the shared constant as it was
// for the next case.
Value merged(Value a, const Value& b) {
  a.update(b);
  return a;
}

// Built as a local object instead of through TEST_F, because each case passes its own config at
// construction and one test may need several fixtures.
struct LongPress : BridgeFixture {
  explicit LongPress(Value config) : BridgeFixture(std::move(config)) {}

  // Presses at (10, 20) of the page, which answers with `target`; the menu
  // shown, if any, once the picture was read.
  std::shared_ptr<ui::AlertController> press(const std::string& img, const std::string& href) {
    // The answer has to be in place before the gesture begins, since the press evaluates a script
    // that starts with this text and goes on from what it returns.
    page->setScriptResult("function ab(x,y)", Value{{"imgUrl", img}, {"hrefUrl", href}});
    std::shared_ptr<ui::LongPressGestureRecognizer> recognizer;
    // The last long-press recogniser on the page is the one used. Without one, press gives null,
    // which looks the same as no menu, so tests that expect nothing also check the root
    // controller.
    for (const auto& r : page->gestureRecognizers())
      if (auto lp = std::dynamic_pointer_cast<ui::LongPressGestureRecognizer>(r)) recognizer = lp;
    if (!recognizer) return nullptr;
    // Both are noted before the gesture: a fixture can be pressed several times, and only a change
    // from these values belongs to this press.
    const auto before = wrapper->saveImage();
    const auto asked = page->evaluatedScripts().size();
    // The recogniser takes the point in window coordinates, while the page is asked about its own.
    // Converting here lets the script end up with 10 and 20 again.
    recognizer->testBegin(page->convertPointTo({10, 20}, nullptr));
    recognizer->testEnd();
    tc.loop().runUntilIdle();
    // The wait makes sense only when there is a picture to read and the page was really asked.
    // Otherwise its condition might never come true.
    if (!img.empty() && page->evaluatedScripts().size() > asked)
      tc.loop().waitUntil([&] {
        // A picture press can end in a menu, in a saveImage other than the earlier one, or in a
        // hud line such as the one for an unreadable picture. Waiting for the menu alone would
        // stall in the cases that show none.
        return root->presentedViewController() || wrapper->saveImage() != before || traces.contains("hud ");
      });
    tc.loop().runUntilIdle();
    return presentedAlert();
  }
  LogCapture traces{LogCapture::Trace};
};

// Titles are compared as an ordered list, so a case fixes both which entries appear and their
// order. A press that hits a picture and a link together takes the fixed texts. A picture or a
// link alone takes the configured ones, and a missing text leaves an empty title: a plain picture
// under kAllOn gives three, for save, copy address and cancel.
TEST(LongPressMenuTest, TheMenuFollowsTheSwitchesAndTexts) {
  const std::string code = codePicture("https://code.example/x"), plain = plainPicture();
  // An empty address would turn the code cases into presses on a bare link or on nothing, and they
  // would then test something else.
  ASSERT_FALSE(code.empty());
  struct Case {
    const char* name;
    Value config;
    std::string img, href;
    std::vector<std::string> titles;  // empty: no menu
  };
  const Case cases[] = {
      {"linked code picture: fixed texts, every entry",
       kAllOn,
       code,
       "https://shop.example/a",
       {"保存图片", "二维码识别", "复制图片网址", "浏览器打开", "复制网址", "取消"}},
      {"linked code picture: fixed texts though configured",
       merged(kAllOn, kTexts),
       code,
       "https://shop.example/a",
       {"保存图片", "二维码识别", "复制图片网址", "浏览器打开", "复制网址", "取消"}},
      {"code picture alone: configured texts, no link entries",
       merged(kAllOn, kTexts),
       code,
       "",
       {"存", "码", "图", "不"}},
      {"picture alone without configured texts: empty titles", kAllOn, plain, "", {"", "", ""}},
      {"plain picture: no code entry",
       kAllOn,
       plain,
       "https://shop.example/a",
       {"保存图片", "复制图片网址", "浏览器打开", "复制网址", "取消"}},
      {"code entry needs is_qcode",
       Value{{"longClickSaveImage", "1"}},
       code,
       "https://shop.example/a",
       {"保存图片", "取消"}},
      {"linked picture, only the link copy",
       Value{{"longClickCopyUrl", "1"}},
       plain,
       "https://shop.example/a",
       {"复制网址", "取消"}},
      {"picture alone, only link switches: no menu",
       Value{{"JSControlOpenUrl", "1"}, {"longClickCopyUrl", "1"}},
       plain,
       "",
       {}},
      {"link: configured texts", merged(kAllOn, kTexts), "", "https://shop.example/a", {"开", "址", "不"}},
      {"link: only the copy", Value{{"longClickCopyUrl", "1"}}, "", "https://shop.example/a", {"", ""}},
      {"link without its switches: no menu",
       Value{{"is_qcode", "1"}, {"longClickSaveImage", "1"}},
       "",
       "https://shop.example/a",
       {}},
      {"plain text: nothing", kAllOn, "", "", {}},
      {"ShieldLongPress: nothing",
       merged(kAllOn, Value{{"ShieldLongPress", "1"}}),
       code,
       "https://shop.example/a",
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new fixture for each case keeps a menu still on screen from being taken for the next
    // one's.
    LongPress f(c.config);
    auto menu = f.press(c.img, c.href);
    if (c.titles.empty()) {
      // Checked on the root controller and not on the returned menu, which is also null when no
      // recogniser was found.
      EXPECT_FALSE(f.root->presentedViewController());
      continue;
    }
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->preferredStyle(), ui::AlertController::Style::ActionSheet);
    EXPECT_EQ(menu->title(), "");
    EXPECT_EQ(menu->message(), "");
    EXPECT_EQ(menu->actionTitles(), c.titles);
    EXPECT_EQ(menu->actions().back().style, ui::AlertAction::Style::Cancel);
    EXPECT_TRUE(menu->isBeingPresented()) << "animated";
  }
}

TEST(LongPressMenuTest, APressAsksThePageAtThePointOfTheTopWebView) {
  LongPress f(kAllOn);
  // With neither a picture nor a link there is no menu to wait for, but the page is still asked,
  // which is all this test needs.
  f.press("", "");
  ASSERT_FALSE(f.page->evaluatedScripts().empty());
  const std::string& script = f.page->evaluatedScripts().back();
  EXPECT_EQ(script.rfind("function ab(x,y){var e = document.elementFromPoint(x,y);", 0), 0u) << script;
  EXPECT_NE(script.find("ab(10.000000,20.000000);"), std::string::npos) << script;
}

TEST(LongPressMenuTest, APictureThatCannotBeReadSaysSoWhenSavingOrCodesAreOn) {
  // Copying the picture's address is on in both rounds and would work without the bytes, yet no
  // menu comes: once saving or code reading is on, a failed read ends the press.
  for (const Value& config : {Value{{"is_qcode", "1"}}, Value{{"longClickSaveImage", "1"}}}) {
    LongPress f(merged(config, Value{{"longClickCopyImageUrl", "1"}}));
    EXPECT_FALSE(f.press("data:image/png;base64,bm90IGEgcGljdHVyZQ==", "https://shop.example/a"));
    EXPECT_TRUE(f.traces.contains("hud \"读取图片失败\"")) << config.dump();
  }
  // Neither on: the menu without them.
  LongPress f(Value{{"longClickCopyImageUrl", "1"}});
  // With both reading switches off, an address that yields no picture still gets its menu: copy
  // and cancel, both with empty titles as no texts are configured.
  for (const char* address : {"data:image/png;base64,bm90IGEgcGljdHVyZQ==", "file:///etc/hostname"}) {
    auto menu = f.press(address, "");
    ASSERT_TRUE(menu) << address;
    EXPECT_EQ(menu->actionTitles(), (std::vector<std::string>{"", ""}));
    menu->tapAction("");
    // The old menu has to be gone before the next address, or press would return it as the new
    // one.
    f.tc.loop().advance(1);
  }
}

TEST(LongPressMenuTest, TheEntriesSaveCopyAndOpen) {
  const std::string code = codePicture("hello");
  LongPress f(merged(kAllOn, Value{{"BrowserType", "0"}}));
  // Each tap needs its own press, since the menu closes with the entry. The ASSERTs leave only
  // this lambda, not the whole test.
  auto tap = [&](const char* title) {
    // The space in the link tells the two link entries apart: copying keeps it as it is, opening
    // turns it into %20.
    auto menu = f.press(code, "https://shop.example/a b");
    ASSERT_TRUE(menu);
    ASSERT_TRUE(menu->tapAction(title));
    f.tc.loop().advance(1);
  };
  tap("复制图片网址");
  EXPECT_EQ(ui::Pasteboard::general().string(), code);
  tap("复制网址");
  EXPECT_EQ(ui::Pasteboard::general().string(), "https://shop.example/a b");
  tap("保存图片");
  // The picture reaches the library some time after the tap, so the test waits for an item instead
  // of looking at once.
  ASSERT_TRUE(f.tc.loop().waitUntil([&] { return !ui::PhotoLibrary::shared().items().empty(); }));
  auto items = ui::PhotoLibrary::shared().items();
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].name, "IMG_0001.png");
  // Encoding the saved file again must give the pressed address, so the picture was not decoded
  // and written anew. A file that cannot be read becomes an empty string and fails the comparison.
  EXPECT_EQ("data:image/png;base64," + fnd::base64Encode(fnd::readFile(items[0].path).value_or("")), code)
      << "the bytes as they came";
  tap("浏览器打开");
  EXPECT_TRUE(f.traces.contains("open-url https://shop.example/a%20b"))
      << "escaped, in the configured browser";
}

TEST(LongPressMenuTest, ARecognisedCodeGoesWhereQrCallbackTypeSays) {
  // The quote, the line separator U+2028 and the backslash each have a meaning inside a script
  // string, so this text arrives whole only if the reply script escapes it.
  const std::string hostile = "x'); alert(1); ('\u2028\\";
  struct Case {
    const char* type;
    std::string code;
  };
  // Type "0" hands the code to the page as a qrResult reply. With "1" an http address is loaded in
  // the page and other text is shown in an alert. The empty type loads an address just as "1"
  // does.
  for (const auto& c : {Case{"0", hostile}, Case{"1", "https://code.example/next"}, Case{"1", hostile},
                        Case{"", "http://code.example/"}}) {
    SCOPED_TRACE(std::string(c.type) + " " + c.code);
    LongPress f(merged(kAllOn, Value{{"qrCallbackType", c.type}}));
    auto menu = f.press(codePicture(c.code), "https://shop.example/a");
    ASSERT_TRUE(menu);
    // Counted after the press, which evaluates a script of its own, so that only a script caused
    // by the tap makes the number grow.
    const auto before = f.page->evaluatedScripts().size();
    ASSERT_TRUE(menu->tapAction("二维码识别"));
    f.tc.loop().advance(1);
    EXPECT_EQ(f.wrapper->bridgeState().controlQRCodeResult, c.type);
    if (std::string(c.type) == "0") {
      ASSERT_GT(f.page->evaluatedScripts().size(), before);
      EXPECT_EQ(f.page->evaluatedScripts().back(), JSSDKManager::replyScript("qrResult", c.code));
    } else if (c.code.rfind("http", 0) == 0) {
      ASSERT_FALSE(f.page->loadedRequests().empty());
      EXPECT_EQ(f.page->loadedRequests().back().url, c.code);
    } else {
      auto alerts = f.alertViews();
      ASSERT_EQ(alerts.size(), 1u);
      EXPECT_EQ(alerts[0]->title(), "");
      EXPECT_EQ(alerts[0]->message(), c.code);
      EXPECT_EQ(alerts[0]->buttonTitles(), std::vector<std::string>{"确定"});
    }
  }
}

TEST(LongPressMenuTest, APictureLoadsOffTheMainThreadAndANewerPressWins) {
  LocalHttpServer server;
  const std::string png = codePicture("slow");
  server.server().Get("/slow.png", [&](const httplib::Request&, httplib::Response& res) {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // a slow server
    // codePicture gives a data: address, so the part after the comma is decoded back to the bytes
    // a server would send.
    auto bytes = fnd::base64Decode(png.substr(png.find(',') + 1)).value_or("");
    res.set_content(bytes, "image/png");
  });
  server.start();
  LongPress f(kAllOn);
  auto* loop = &f.tc.loop();
  // The gesture is driven by hand here because press() would wait until the picture was read, and
  // the test has to look while it is still loading.
  f.page->setScriptResult("function ab(x,y)", Value{{"imgUrl", server.url("/slow.png")}, {"hrefUrl", ""}});
  std::shared_ptr<ui::LongPressGestureRecognizer> recognizer;
  for (const auto& r : f.page->gestureRecognizers())
    if (auto lp = std::dynamic_pointer_cast<ui::LongPressGestureRecognizer>(r)) recognizer = lp;
  ASSERT_TRUE(recognizer);
  recognizer->testBegin(f.page->convertPointTo({10, 20}, nullptr));
  recognizer->testEnd();
  loop->runUntilIdle();
  EXPECT_FALSE(f.root->presentedViewController()) << "the main loop went on while the picture loads";

  // A press on a link meanwhile shows its menu at once.
  auto menu = f.press("", "https://shop.example/a");
  ASSERT_TRUE(menu);
  EXPECT_EQ(menu->actionTitles(), (std::vector<std::string>{"", "", ""}));
  // The log line shows that the slow picture did arrive and was dropped. Without this wait the
  // last check would pass before anything could have replaced the menu.
  ASSERT_TRUE(loop->waitUntil([&] { return f.log.contains("a newer press came first"); }));
  EXPECT_EQ(f.presentedAlert(), menu);
}

TEST(LongPressPictureTest, DataAddressesAndWhatIsNoPicture) {
  // The scheme and the base64 mark are matched in any letter case. Without the mark the body is
  // percent-decoded. An address with no comma, or with data: further inside, gives nullopt and not
  // an empty string.
  EXPECT_EQ(fnd::dataUrlBytes("DATA:image/png;BASE64,aGk="), "hi");
  EXPECT_EQ(fnd::dataUrlBytes("data:text/plain,a%20b"), "a b");
  EXPECT_EQ(fnd::dataUrlBytes("data:text/plain;base64"), std::nullopt);
  EXPECT_EQ(fnd::dataUrlBytes("https://a/data:,x"), std::nullopt);
  auto none = LongPressPicture::read("not a picture", 1000);
  // Even for bytes that are no picture, read returns a result object with both parts unset, so
  // callers test the parts and not the pointer.
  EXPECT_FALSE(none->image);
  EXPECT_FALSE(none->code);
}

TEST(LongPressPictureTest, OnlyAQrCodeIsReadAndAPictureTheDecoderThrowsOnIsStillAPicture) {
  auto thrower = fnd::readFile(sourceDir() / "tests/ui/fixtures/aztec-throws.png");
  ASSERT_TRUE(thrower);
  auto picture = LongPressPicture::read(*thrower, 1000);
  // A decoder that throws must cost only the code: the picture stays, so the entries that do not
  // need a code can still be offered.
  EXPECT_TRUE(picture->image);
  EXPECT_FALSE(picture->code);

  TempDir dir;
  // The last digit is the EAN-13 check digit: 20 from the odd places plus 3 x 23 from the even
  // ones is 89, and 1 more makes 90. The barcode is therefore valid, and an unset code is down to
  // its format.
  std::string command = (binaryDir() / "tools/qvb-qr/qvb-qr").string() + " --format ean13 4006381333931 " +
                        (dir / "ean.png").string() + " 300 150";
  // If the tool failed there would be no file, and the checks below would be about an empty string
  // instead of a barcode.
  ASSERT_EQ(std::system(command.c_str()), 0);
  auto ean = LongPressPicture::read(fnd::readFile(dir / "ean.png").value_or(""), 1'000'000);
  EXPECT_TRUE(ean->image);
  EXPECT_FALSE(ean->code) << "the menu reads QR codes only";
}

}  // namespace
}  // namespace qvb::test
