// The QR commands through the dispatcher: the scanner on a fake camera whose
// frames are code pictures from tools/qvb-qr, the photo picker on the photo
// library, pictures by address from a real server on 127.0.0.1.

#include <gtest/gtest.h>

#include <cstdlib>

#include "bridge/BridgeFixture.h"
#include "bridge/Replies.h"
#include "device/CaptureDevice.h"
#include "foundation/Files.h"
#include "services/scan/BarCodeViewController.h"
#include "support/LocalHttpServer.h"
#include "ui/ImagePickerController.h"
#include "ui/PhotoLibrary.h"

namespace qvb::test {
namespace {

// A code picture made by tools/qvb-qr: `text` centred on a w x h canvas.
std::filesystem::path codeFile(const std::filesystem::path& dir, const std::string& text, const char* size,
                               const char* format = "qr") {
  // Counts over the whole run, so pictures made in the same directory do not overwrite each other.
  static int n = 0;
  auto file = dir / ("code" + std::to_string(++n) + ".png");
  // The command goes through a shell, so the text is put in single quotes and each quote inside it
  // is closed, escaped and reopened: it's becomes 'it'\''s'.
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  quoted += "'";
  // size goes in unquoted on purpose: "300 300" has to reach the tool as two arguments, width and
  // height.
  std::string command = (binaryDir() / "tools/qvb-qr/qvb-qr").string() + " --format " + format + " " +
                        quoted + " " + file.string() + " " + size;
  // EXPECT and not ASSERT, because a fatal assertion returns without a value and this function has
  // to return a path.
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  return file;
}

// An unreadable file gives an empty string, with no error of its own.
std::string bytesOf(const std::filesystem::path& file) { return fnd::readFile(file).value_or(""); }

// A bridge with scanning enabled and a fake camera that is present and authorized. Tests post a
// command and take the scanner from the root's presented controller, then either hand it codes
// directly through captureOutput or let it read camera frames. Tests of refusal change the
// configuration or the camera's state before posting.
class QRFixture {
 public:
  explicit QRFixture(fnd::Value config = fnd::Value{{"is_qcode", "1"}, {"qrcode_sure_ios", " 好的\n"}})
      : f(std::move(config)) {
    camera->setHasCamera(true);
    camera->setAuthorizationStatus(dev::CameraAuthorization::Authorized);
    f.tc.ctx().devices().camera = camera;
  }
  // Null when nothing is presented and also when another kind of controller is, such as the photo
  // picker.
  std::shared_ptr<BarCodeViewController> scanner() const {
    return std::dynamic_pointer_cast<BarCodeViewController>(f.root->presentedViewController());
  }
  // Returns at once if a reply under this name is already there, so each request in a test needs
  // its own callback name. On a timeout the result is empty and the caller's comparison fails.
  std::optional<std::string> waitReply(const std::string& name) {
    f.tc.loop().waitUntil([&] { return lastReplyTo(f.page->evaluatedScripts(), name).has_value(); }, 10);
    return lastReplyTo(f.page->evaluatedScripts(), name);
  }

  BridgeFixture f;
  std::shared_ptr<dev::FakeCamera> camera = std::make_shared<dev::FakeCamera>();
  TempDir dir;
};

TEST(QRCommands, TheResultModeDecidesBetweenReplyLoadAndAlert) {
  struct Case {
    fnd::Value mode;  // null: absent
    const char* callback;
    const char* text;
    const char* replyTo;  // nullptr: no reply
    const char* loaded;   // nullptr: nothing loaded
    const char* alert;    // nullptr: no alert
  };
  // Without a mode, or with an empty one, the text decides: an address is loaded and anything else
  // shown in an alert. Mode 0, as number or text, sends even an address to the page. Without a
  // callback name the reply goes to qrcodeCallback.
  for (const Case& c : {
           Case{nullptr, "cb", "hello", nullptr, nullptr, "hello"},
           Case{nullptr, "cb", "https://x.example/a", nullptr, "https://x.example/a", nullptr},
           Case{0, "cb", "https://x.example/a", "cb", nullptr, nullptr},
           Case{"0", "cb", "hello", "cb", nullptr, nullptr},
           Case{"0", nullptr, "hello", "qrcodeCallback", nullptr, nullptr},
           Case{"", "cb", "hello", nullptr, nullptr, "hello"},
       }) {
    SCOPED_TRACE(c.mode.dump() + " " + c.text);
    QRFixture q;
    fnd::Value body = {{"methodName", "qrcoder"}};
    // A null mode leaves the key out altogether, which is a different input from the empty text in
    // the last row.
    if (!c.mode.is_null()) body["controlQRCodeResult"] = c.mode;
    if (c.callback) body["callbackMethod"] = c.callback;
    q.f.post("local_tarvex_obj", body);
    auto scanner = q.scanner();
    ASSERT_TRUE(scanner);
    // Only the first code of the first output may count; "second" and "third" must show up
    // nowhere.
    scanner->captureOutput({c.text, "second"});
    scanner->captureOutput({"third"});  // one result per scanner
    q.f.tc.loop().advance(1);
    if (c.replyTo) {
      // The full list of replies is compared, so a second result from the same scanner would fail.
      EXPECT_EQ(repliesTo(q.f.page->evaluatedScripts(), c.replyTo), std::vector<std::string>{c.text});
    } else {
      EXPECT_TRUE(q.f.page->evaluatedScripts().empty() || !lastReplyTo(q.f.page->evaluatedScripts(), "cb"));
    }
    if (c.loaded) {
      ASSERT_FALSE(q.f.page->loadedRequests().empty());
      EXPECT_EQ(q.f.page->loadedRequests().back().url, c.loaded);
    }
    if (c.alert) {
      ASSERT_EQ(q.f.alertViews().size(), 1u);
      EXPECT_EQ(q.f.alertViews()[0]->message(), c.alert);
      EXPECT_EQ(q.f.alertViews()[0]->title(), "");
    } else {
      EXPECT_TRUE(q.f.alertViews().empty());
    }
    // The scanner must be off the screen. The local pointer still holds the object, so its timer
    // can be checked after the dismissal.
    EXPECT_FALSE(q.scanner());
    EXPECT_FALSE(scanner->timerRunning());
  }
}

TEST(QRCommands, AScanOrAlbumWhileTheScannerIsOpenIsRefusedAndTheOpenOneStillAnswers) {
  QRFixture q;
  q.f.post("local_tarvex_obj",
           {{"methodName", "qrcoder"}, {"controlQRCodeResult", "0"}, {"callbackMethod", "first"}});
  auto scanner = q.scanner();
  ASSERT_TRUE(scanner);
  // The refused commands bring their own mode and callback. Had they replaced those of the open
  // scanner, "hello" would not come back under "first".
  q.f.post("local_tarvex_obj",
           {{"methodName", "qrcoder"}, {"controlQRCodeResult", "1"}, {"callbackMethod", "second"}});
  q.f.post("local_tarvex_obj",
           {{"methodName", "QRCodeAlbum"}, {"controlQRCodeResult", "1"}, {"callbackMethod", "third"}});
  // The same controller object must still be presented, not a new one of the same kind.
  EXPECT_EQ(q.scanner(), scanner);
  scanner->captureOutput({"hello"});
  q.f.tc.loop().advance(1);
  EXPECT_EQ(repliesTo(q.f.page->evaluatedScripts(), "first"), std::vector<std::string>{"hello"});
  EXPECT_FALSE(lastReplyTo(q.f.page->evaluatedScripts(), "second"));
  EXPECT_TRUE(q.f.alertViews().empty());
  EXPECT_FALSE(q.scanner());
}

TEST(QRCommands, ADeniedCameraShowsTheConfiguredAlertAndNoScanner) {
  QRFixture q(fnd::Value{{"is_qcode", "1"},
                         {"cameraappname", "相机"},
                         {"cameramessage", "请允许"},
                         {"cameramessageyeah", "好"}});
  // Denied access is noticed before anything is presented, so the user gets the configured texts
  // and not an empty scanner.
  q.camera->setAuthorizationStatus(dev::CameraAuthorization::Denied);
  q.f.post("local_tarvex_obj", {{"methodName", "qrcoder"}, {"callbackMethod", "cb"}});
  EXPECT_FALSE(q.scanner());
  ASSERT_EQ(q.f.alertViews().size(), 1u);
  EXPECT_EQ(q.f.alertViews()[0]->title(), "相机");
  EXPECT_EQ(q.f.alertViews()[0]->message(), "请允许");
}

TEST(QRCommands, AUserNeverAskedIsAskedAndTheCameraStartsOnConsent) {
  QRFixture q;
  // The scanner opens while the question is still undecided, and its session starts once the
  // consent has come in through the loop.
  q.camera->setAuthorizationStatus(dev::CameraAuthorization::NotDetermined);
  q.f.post("local_tarvex_obj", {{"methodName", "qrcoder"}, {"callbackMethod", "cb"}});
  auto scanner = q.scanner();
  ASSERT_TRUE(scanner);
  q.f.tc.loop().advance(1);
  EXPECT_EQ(q.camera->authorizationStatus(), dev::CameraAuthorization::Authorized);
  EXPECT_TRUE(scanner->isSessionRunning());
}

TEST(QRCommands, ScannerOffShowsTheOlderAlert) {
  // The value "0" turns scanning off even though the camera is present and authorized.
  QRFixture q(fnd::Value{{"is_qcode", "0"}});
  q.f.post("local_tarvex_obj", {{"methodName", "qrcoder"}, {"callbackMethod", "cb"}});
  EXPECT_FALSE(q.scanner());
  ASSERT_EQ(q.f.alertViews().size(), 1u);
  EXPECT_EQ(q.f.alertViews()[0]->message(), "没有开启扫码功能");
}

TEST(QRCommands, TheCameraReportsCodesInsideTheScanFrameOnly) {
  QRFixture q;
  // A frame the size of the screen: a small code in the top-left corner lies
  // outside the scan frame; an EAN-13 in the middle inside it.
  auto outside = q.dir / "outside.png";
  {
    auto code = ui::Image::fromFile(codeFile(q.dir.path(), "OUTSIDE", "100 100"));
    ASSERT_TRUE(code);
    // A screen-sized canvas with all bytes 255, that is opaque white.
    std::vector<std::uint8_t> rgba(375 * 667 * 4, 255);
    auto pixels = code->rgbaPixels(100, 100);
    // Copies the code row by row into the top-left corner. A source row is 100 pixels of 4 bytes,
    // 400 in all, and a target row 375 * 4 = 1500, so row 1 goes from offset 400 to offset 1500.
    for (int y = 0; y < 100; ++y)
      std::copy_n(&pixels[static_cast<std::size_t>(y) * 400], 400,
                  &rgba[static_cast<std::size_t>(y) * 375 * 4]);
    auto png = ui::Image::fromRGBA(375, 667, rgba)->pngData();
    ASSERT_TRUE(fnd::writeFileAtomic(outside, std::string(png.begin(), png.end())));
  }
  q.camera->setFrameFiles({outside});
  q.f.post("local_tarvex_obj",
           {{"methodName", "qrcoder"}, {"controlQRCodeResult", "0"}, {"callbackMethod", "cb"}});
  ASSERT_TRUE(q.scanner());
  EXPECT_TRUE(q.scanner()->isSessionRunning());
  q.f.tc.loop().advance(1);
  // The condition is always false, so this simply spends the half second, giving a wrong detection
  // time to finish. The next line then delivers whatever was queued.
  q.f.tc.loop().waitUntil([] { return false; }, 0.5);
  q.f.tc.loop().runUntilIdle();
  EXPECT_FALSE(lastReplyTo(q.f.page->evaluatedScripts(), "cb"));
  ASSERT_TRUE(q.scanner());

  // Back to the scanner with a new picture: the old session goes first.
  q.camera->setFrameFiles({codeFile(q.dir.path(), "4006381333931", "375 667", "ean13")});
  q.scanner()->setupCamera();
  q.f.tc.loop().advance(0.2);
  EXPECT_EQ(q.waitReply("cb"), "4006381333931");
}

TEST(QRCommands, TheScannerLayoutLineAndTorch) {
  QRFixture q;
  q.camera->setHasTorch(true);
  q.f.post("local_tarvex_obj", {{"methodName", "qrcoder"}, {"callbackMethod", "cb"}});
  auto scanner = q.scanner();
  ASSERT_TRUE(scanner);
  EXPECT_EQ(scanner->interestWidth(), 250);
  // The frame is centred on the 375 x 667 screen: (375 - 250) / 2 = 62.5 and (667 - 250) / 2 =
  // 208.5.
  EXPECT_EQ(scanner->imageView().frame(), (ui::Rect{62.5, 208.5, 250, 250}));
  EXPECT_EQ(scanner->topBar().frame(), (ui::Rect{0, 0, 375, 64}));
  EXPECT_EQ(scanner->titleLabel().font(), ui::Font::systemFont(18, 0.5));
  // The same frame as fractions of the screen, so the left edge is 62.5 / 375, one sixth.
  auto interest = scanner->rectOfInterest();
  EXPECT_DOUBLE_EQ(interest.origin.x, 62.5 / 375);
  EXPECT_DOUBLE_EQ(interest.size.height, 250.0 / 667);
  // Slightly more than 0.06 s, so the third step is certainly done: 3 * 2 = 6 points.
  q.f.tc.loop().advance(0.061);  // three steps of 0.02 s
  EXPECT_EQ(scanner->line().frame().origin.y, 6);
  EXPECT_EQ(scanner->line().frame().origin.x, 5);
  // Down to the bottom and back up: 250 - line height, 2 points a step.
  q.f.tc.loop().advance(3);
  EXPECT_LE(scanner->line().frame().origin.y, 250);

  // The app's own pictures: frame, line and the torch's two states.
  ASSERT_TRUE(scanner->imageView().image());
  EXPECT_EQ(scanner->imageView().image()->pixelWidth(), 250);
  ASSERT_TRUE(scanner->line().image());
  EXPECT_EQ(scanner->line().image()->pixelWidth(), 493);
  EXPECT_EQ(scanner->line().image()->pixelHeight(), 23);
  // Asks the button afresh each time, since a tap exchanges the picture.
  auto torchPicture = [&] { return scanner->torchButton().imageForState(ui::ControlState::Normal); };
  auto off = torchPicture();
  ASSERT_TRUE(off);
  scanner->torchButton().tap();
  EXPECT_TRUE(q.camera->isTorchOn());
  ASSERT_TRUE(torchPicture());
  // Compares the PNG bytes, so the two states must really look different and switching off must
  // bring back the first picture.
  EXPECT_NE(torchPicture()->pngData(), off->pngData());
  scanner->torchButton().tap();
  EXPECT_FALSE(q.camera->isTorchOn());
  EXPECT_EQ(torchPicture()->pngData(), off->pngData());
}

TEST(QRCommands, APickedPhotoWithOrWithoutACode) {
  struct Case {
    bool withCode;
    const char* reply;
  };
  // The first text holds angle brackets and quotes, which must survive the way to the page. The
  // second picture does contain a code, but a Code 128 one, and the album answers it as if there
  // were none.
  for (const Case& c : {Case{true, "from <photo> 'x'"}, Case{false, ""}}) {
    QRFixture q;
    auto* library = q.f.tc.ctx().ui().photoLibrary();
    ASSERT_TRUE(library);
    std::string bytes = c.withCode ? bytesOf(codeFile(q.dir.path(), "from <photo> 'x'", "300 300"))
                                   : bytesOf(codeFile(q.dir.path(), "x", "300 300", "code128"));
    ASSERT_TRUE(library->saveImageDataNow(bytes).ok());
    q.f.post("local_tarvex_obj",
             {{"methodName", "QRCodeAlbum"}, {"controlQRCodeResult", "0"}, {"callbackMethod", "album"}});
    auto picker = std::dynamic_pointer_cast<ui::ImagePickerController>(q.f.root->presentedViewController());
    ASSERT_TRUE(picker);
    // Gives the picker time to finish opening before a photo is chosen.
    q.f.tc.loop().advance(1);
    ASSERT_TRUE(picker->pick(0));
    q.f.tc.loop().advance(1);
    // An empty text is still a reply; no reply at all would be an empty optional and fail the
    // comparison.
    EXPECT_EQ(q.waitReply("album"), c.reply);
    EXPECT_FALSE(q.f.root->presentedViewController());
  }
}

TEST(QRCommands, APictureByAddressIsDecodedOrGivesTheEmptyText) {
  QRFixture q;
  // A closing script tag, both quotes, a backslash and U+2028 would all be risky in script text if
  // left unescaped. They must arrive exactly as encoded.
  std::string code = bytesOf(codeFile(q.dir.path(), "</script>\"'\\\u2028", "200 200"));
  LocalHttpServer server;
  server.server().Get("/code.png", [&](const httplib::Request&, httplib::Response& res) {
    res.set_content(code, "image/png");
  });
  server.start();
  std::string base = "http://127.0.0.1:" + std::to_string(server.port());
  struct Case {
    std::string url;
    const char* reply;
  };
  int n = 0;
  // The second address has no handler on the server and the third is not a web address. Both must
  // still answer, with the empty text, so the page is not left waiting.
  for (const Case& c : {Case{base + "/code.png", "</script>\"'\\\u2028"}, Case{base + "/none.png", ""},
                        Case{"file:///etc/passwd", ""}}) {
    SCOPED_TRACE(c.url);
    // A new name for each round, img1 to img3; with a shared one, waitReply would return the
    // previous answer at once.
    std::string callback = "img" + std::to_string(++n);
    q.f.post("local_tarvex_obj", {{"methodName", "QRCodeImgUrl"},
                                  {"controlQRCodeResult", "0"},
                                  {"url", c.url},
                                  {"callbackMethod", callback}});
    EXPECT_EQ(q.waitReply(callback), c.reply);
  }
}

}  // namespace
}  // namespace qvb::test
