// A page's video going full screen in the real engine shows the platform's
// player page; with "interceptVideo" on, the page is hidden once shown.

#include "e2e/AppEngineFixture.h"

namespace qvb::test {
namespace {

class FullScreenPlayerEngineTest : public AppEngineTest {
 protected:
  FullScreenPlayerEngineTest() {
    std::string clip = fnd::readFile(sourceDir() / "examples/demo/site/clip.mp4").value_or("");
    site_.server().Get("/clip.mp4", [clip](const httplib::Request&, httplib::Response& res) {
      res.set_content(clip, "video/mp4");
    });
    // Going full screen needs a person's gesture: the page asks while the
    // app reads what a long press landed on.
    site_.page("/video.html",
               "<style>body{margin:0} video{width:200px;height:200px}</style>"
               "<video src='/clip.mp4' muted></video><script>var at = document.elementFromPoint;"
               "document.elementFromPoint = function (x, y) {"
               "  document.querySelector('video').requestFullscreen(); return at.call(document, x, y); };"
               "</script>");
    site_.start();
  }
  PageServer site_;
};

TEST_F(FullScreenPlayerEngineTest, AVideoGoingFullScreenShowsThePlayerPage) {
  for (bool intercept : {false, true}) {
    SCOPED_TRACE(intercept);
    AppRun run = launch(site_.url("/video.html"),
                        "wait-for web loaded " + site_.url("/video.html") +
                            "\nlong-press 100 100\nwait-for full-screen player\nend\n",
                        fnd::Value{{"interceptVideo", intercept}, {"longClickCopyUrl", "1"}});
    if (HasFatalFailure()) return;
    EXPECT_GE(run.first("present AVPlayerViewController animated=1"), 0) << run.out;
    EXPECT_GE(run.first(intercept ? "full-screen player hidden" : "full-screen player shown"), 0) << run.out;
  }
}

}  // namespace
}  // namespace qvb::test
