// A screenshot share in the real engine: the picture saved to the album is
// the screen at its pixel size and shows the page as the engine drew it.

#include "e2e/AppEngineFixture.h"
#include "ui/Image.h"

namespace qvb::test {
namespace {

class ScreenshotShareEngineTest : public AppEngineTest {
 protected:
  ScreenshotShareEngineTest() {
    site_.page("/page.html",
               "<style>body{margin:0;background:#fff} #top{height:300px;background:#f00}</style>"
               "<div id='top'></div><script>"
               "window.webkit.messageHandlers.local_tarvex_obj.postMessage("
               "{methodName: 'ShareCImgByPlatform', platform: 'QQ', callbackMethod: 'shot'});</script>");
    site_.start();
  }
  PageServer site_;
};

TEST_F(ScreenshotShareEngineTest, TheAlbumGetsTheScreenWithThePageAtThePixelSize) {
  AppRun run = launch(site_.url("/page.html"), "wait-for photo-library saved\nend\n", {{"is_share", "1"}},
                      {"--device", "375x667@2x"});
  if (HasFatalFailure()) return;
  auto picture = ui::Image::fromFile(dir_ / "data" / "PhotoLibrary" / "IMG_0001.png");
  ASSERT_TRUE(picture) << run.both();
  EXPECT_EQ(picture->pixelWidth(), 750);
  EXPECT_EQ(picture->pixelHeight(), 1334);
  // The page's red band lies under the bars; the page below it is white.
  auto at = [&](int x, int y) { return picture->pixelAt(x * 2, y * 2); };
  ui::Color red = at(180, 200), below = at(180, 600);
  EXPECT_GT(red.red, 0.9);
  EXPECT_LT(red.green, 0.1);
  EXPECT_NE(below, red) << "a uniform picture";
  EXPECT_EQ(run.with("sdk qq share kind=image").size(), 1u) << run.out;
}

}  // namespace
}  // namespace qvb::test
