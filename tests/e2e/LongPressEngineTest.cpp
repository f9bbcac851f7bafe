// The long-press menu in the real engine: a press on a linked code picture,
// in the top page and in a same-origin frame, shows the menu, and each entry
// acts: the code's text reaches the page's "qrResult" unchanged, the picture
// lands in the album, the link on the pasteboard.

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
    site_.start();
  }

  const fnd::Value kSwitches{{"is_qcode", "1"},         {"longClickSaveImage", "1"},
                             {"longClickCopyUrl", "1"}, {"qrCallbackType", "0"},
                             {"JSControlOpenUrl", "0"}, {"longClickCopyImageUrl", "0"}};
  std::string png_;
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

}  // namespace
}  // namespace qvb::test
