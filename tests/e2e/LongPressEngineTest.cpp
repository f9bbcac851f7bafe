// The long-press menu in the real engine: a press on a linked code picture,
// in the top page and in a same-origin frame, shows the menu, and each entry
// acts: the code's text reaches the page's "qrResult" unchanged, the picture
// lands in the album, the link on the pasteboard.

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "e2e/AppEngineFixture.h"
#include "support/CodePicture.h"

namespace qvb::test {
namespace {

// A code text that would break out of any script it was pasted into.
const std::string kHostile = "x'); report({broken: 1}); ('\\\"</script>";

constexpr const char* kStyle =
    "<style>body{margin:0} img{position:absolute;left:0;width:200px;height:200px}"
    "iframe{position:absolute;left:0;top:250px;width:300px;height:500px;border:0}</style>";

class LongPressEngineTest : public AppEngineTest {
 protected:
  LongPressEngineTest() {
    png_ = codePictureBytes(kHostile);
    site_.server().Get("/code.png", [this](const httplib::Request&, httplib::Response& res) {
      res.set_content(png_, "image/png");
    });
    // The top page: the linked picture at the top, a frame of this origin
    // under it whose own picture lies at the same point of its document.
    site_.page("/page.html", std::string(kReport) + kStyle +
                                 "<a href='/linked'><img style='top:0' src='/code.png'></a>"
                                 "<iframe src='/frame.html'></iframe>"
                                 "<script>function qrResult(t) { report({qr: t}); }</script>");
    site_.page("/frame.html", std::string(kStyle) +
                                  "<a href='/framelink'><img style='top:250px' src='/code.png'></a>"
                                  "<script>function qrResult(t) { parent.report({frameQr: t}); }</script>");
    // The page's own load of it is served at once; a later fetch (the
    // press's) is held until the test lets it go, or a bound passes.
    site_.server().Get("/slow.png", [this](const httplib::Request&, httplib::Response& res) {
      std::unique_lock lock(hold_);
      if (++slowRequests_ > 1) {
        held_ = true;
        heldToBound_ = !letGo_.wait_for(lock, std::chrono::seconds(30), [this] { return released_; });
        released_ = true;  // the hold is over either way
      }
      res.set_content(png_, "image/png");
    });
    site_.server().Get("/thrower.png", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(fnd::readFile(sourceDir() / "tests/ui/fixtures/aztec-throws.png").value_or(""),
                      "image/png");
    });
    site_.page("/thrower.html",
               std::string(kStyle) + "<a href='/linked'><img style='top:0' src='/thrower.png'></a>");
    site_.page("/slow.html",
               std::string(kStyle) + "<a href='/linked'><img style='top:0' src='/slow.png'></a>");
    site_.start();
  }
  ~LongPressEngineTest() override { release(); }

  void release() {
    std::lock_guard lock(hold_);
    released_ = true;
    letGo_.notify_all();
  }

  const fnd::Value kSwitches{{"is_qcode", "1"},         {"longClickSaveImage", "1"},
                             {"longClickCopyUrl", "1"}, {"qrCallbackType", "0"},
                             {"JSControlOpenUrl", "0"}, {"longClickCopyImageUrl", "0"}};
  std::string png_;
  std::mutex hold_;
  std::condition_variable letGo_;
  int slowRequests_ = 0;
  bool held_ = false;
  bool released_ = false;
  bool heldToBound_ = false;
  PageServer site_;
};

TEST_F(LongPressEngineTest, ALinkedCodePicturesMenuReadsSavesAndCopies) {
  ASSERT_FALSE(png_.empty());
  const std::string sheet = "sheet \"\" \"\" [保存图片] [二维码识别] [复制网址] [取消]";
  AppRun run = launch(site_.url("/page.html"),
                      "wait-for web loaded " + site_.url("/page.html") +
                          "\n"
                          "long-press 100 100\nwait-for " +
                          sheet +
                          "\ntap 保存图片\nwait-for photo-library saved\n"
                          "long-press 100 100\nwait-for " +
                          sheet +
                          "\ntap 复制网址\nwait-for pasteboard text\n"
                          "long-press 100 100\nwait-for " +
                          sheet + "\ntap 二维码识别\n" + waitForReport(site_.origin()) + "end\n",
                      kSwitches);
  if (HasFatalFailure()) return;
  EXPECT_EQ(reportOf(run, site_.origin()), (fnd::Value{{"qr", kHostile}})) << run.out;
  EXPECT_GE(run.first("photo-library saved IMG_0001.png"), 0) << run.out;
  EXPECT_EQ(fnd::readFile(dir_ / "data" / "PhotoLibrary" / "IMG_0001.png"), png_) << "the bytes as served";
  EXPECT_GE(run.first("pasteboard text \"" + site_.url("/linked") + "\""), 0) << run.out;
}

TEST_F(LongPressEngineTest, APressInASameOriginFrameReadsThePictureThere) {
  ASSERT_FALSE(png_.empty());
  AppRun run = launch(site_.url("/page.html"),
                      "wait-for web loaded " + site_.url("/page.html") +
                          "\nlong-press 100 300\nwait-for sheet\ntap 复制网址\nwait-for pasteboard text\n"
                          "long-press 100 300\nwait-for sheet\ntap 二维码识别\n" +
                          waitForReport(site_.origin()) + "end\n",
                      kSwitches);
  if (HasFatalFailure()) return;
  EXPECT_GE(run.first("pasteboard text \"" + site_.url("/framelink") + "\""), 0) << run.out;
  // The reply goes to the top page's function: the press asked the top web view.
  EXPECT_EQ(reportOf(run, site_.origin()), (fnd::Value{{"qr", kHostile}})) << run.out;
}

// A picture the barcode decoder throws on: the menu comes, without the code
// entry, and the app runs on to the end of the events.
TEST_F(LongPressEngineTest, APictureTheDecoderThrowsOnLeavesTheAppRunning) {
  AppRun run = launch(site_.url("/thrower.html"),
                      "wait-for web loaded " + site_.url("/thrower.html") +
                          "\nlong-press 100 100\nwait-for sheet\ntap 取消\nend\n",
                      kSwitches);
  if (HasFatalFailure()) return;
  EXPECT_GE(run.first("sheet \"\" \"\" [保存图片] [复制网址] [取消]"), 0) << run.out;
}

// The press's picture is fetched off the main loop: while the server holds
// it, the events' timers on the main loop keep firing, and the menu comes
// once it is served. A load on the main thread would hold the timers, the
// test would never let the picture go, and the server's bound would.
TEST_F(LongPressEngineTest, APictureServedLateStallsNoMainLoopTimer) {
  ASSERT_FALSE(png_.empty());
  constexpr int kTimersWhileHeld = 5;
  std::string events = "wait-for web loaded " + site_.url("/slow.html") + "\nlong-press 100 100\n";
  // Far more timers than the test waits for: the press's fetch may come late.
  for (int i = 0; i < 100; ++i) events += "wait 0.02\n";
  events += "wait-for sheet\nend\n";
  int waitsWhileHeld = 0;
  long releasedAt = -1, line = -1;
  AppRun run = launch(site_.url("/slow.html"), events, kSwitches, {}, [&](const std::string& text) {
    ++line;
    std::lock_guard lock(hold_);
    if (!held_ || released_ || text.rfind("event wait ", 0) != 0) return;
    // The first line after the hold starts a timer; each later one is a
    // timer that fired meanwhile.
    if (++waitsWhileHeld > kTimersWhileHeld) {
      released_ = true;
      releasedAt = line;
      letGo_.notify_all();
    }
  });
  if (HasFatalFailure()) return;
  std::lock_guard lock(hold_);
  EXPECT_TRUE(held_) << "the press never fetched the picture\n" << run.both();
  EXPECT_GE(releasedAt, 0) << "no main-loop timer fired while the picture was held\n" << run.both();
  EXPECT_FALSE(heldToBound_) << run.both();
  long sheet = run.first([](const std::string& l) { return l.rfind("sheet ", 0) == 0; });
  EXPECT_GT(sheet, releasedAt) << "the menu comes once the picture is served\n" << run.both();
}

}  // namespace
}  // namespace qvb::test
