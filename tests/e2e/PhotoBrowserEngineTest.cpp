// Pictures and videos of a page in the app's own browser and player, in the
// real engine: a marked picture's click, "OpenImages" and "playVideo", and a
// frame of another origin that cannot open the browser.

#include <algorithm>

#include "bridge/BridgeCommands.h"
#include "e2e/AppEngineFixture.h"

namespace qvb::test {
namespace {

// Each test serves a page and its media from a MediaSite, launches the app on that page with a
// script of events, and then reads the trace the run left behind. The page's own JavaScript starts
// the action, while the event script waits for the expected trace lines and makes the swipes and
// taps. Pages and media are registered before start(), and launch() returns a finished run, so the
// expectations work on line positions rather than on a live app. Order is checked by comparing
// those positions, where a negative one means that the line never came.
std::string fileText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// A site with the demo's three pictures and its clip.
class MediaSite : public PageServer {
 public:
  // A file that cannot be opened reads as an empty string, so a wrong source directory shows up as
  // empty bodies from the server, not as an error here.
  MediaSite() {
    const auto site = sourceDir() / "examples/demo/site";
    // The leading dot keeps the join inside the site directory: with std::filesystem, appending
    // the absolute "/pictures/1.png" would replace the whole path, while "./pictures/1.png"
    // extends it.
    for (const char* name : {"/pictures/1.png", "/pictures/2.png", "/pictures/3.png"})
      serve(name, fileText(site / (std::string(".") + name)), "image/png");
    serve("/clip.mp4", fileText(site / "clip.mp4"), "video/mp4");
  }
  void serve(const std::string& path, std::string bytes, const std::string& type) {
    // The handler runs long after serve() has returned, so it owns its copies of the path, the
    // bytes and the type.
    server().Get(
        path, [this, path, bytes = std::move(bytes), type](const httplib::Request&, httplib::Response& res) {
          // httplib runs handlers on worker threads, so two pictures fetched at once would
          // otherwise append to asked_ together.
          std::lock_guard lock(mutex_);
          asked_.push_back(path);
          res.set_content(bytes, type);
        });
  }
  std::vector<std::string> asked() const {
    std::lock_guard lock(mutex_);
    return asked_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> asked_;
};

// The order fixes the counters the tests expect: index 1 is "2/3". The addresses are relative to
// the root, so the same markup loads from whichever server holds the page.
constexpr const char* kMarked =
    "<img class='qvbImgClick' src='/pictures/1.png'><img class='qvbImgClick' src='/pictures/2.png'>"
    "<img class='qvbImgClick' src='/pictures/3.png'>";

class PhotoBrowserEngineTest : public AppEngineTest {
 protected:
  // True for any name absent from the list of unbuilt commands, a misspelt one included.
  static bool built(const std::string& command) {
    auto missing = notBuiltBridgeCommands();
    return std::find(missing.begin(), missing.end(), command) == missing.end();
  }
  // The first line that starts with `start`.
  static long firstStarting(const AppRun& run, const std::string& start) {
    return run.first([&](const std::string& l) { return l.rfind(start, 0) == 0; });
  }
  // Browsers shown (not the events that wait for one).
  static long presentations(const AppRun& run) {
    long n = 0;
    // Matching at position 0 leaves out lines such as "event wait-for present ...", which hold the
    // same text further on. Each match adds 1.
    for (const auto& line : run.lines()) n += line.rfind("present ZRQPhotoPageController", 0) == 0;
    return n;
  }
};

TEST_F(PhotoBrowserEngineTest, AMarkedPicturesClickOpensTheBrowserOnIt) {
  MediaSite site;
  site.page("/page.html", std::string(kMarked) +
                              "<script>window.addEventListener('load', function () {"
                              "  document.querySelectorAll('img')[1].click(); });</script>");
  site.start();
  AppRun run = launch(site.url("/page.html"), "wait-for present ZRQPhotoPageController\nend\n");
  // A fatal assertion ends only the function it is in, so one raised inside launch() must be
  // noticed here before the run is read.
  if (HasFatalFailure()) return;
  EXPECT_GE(run.first("present ZRQPhotoPageController animated=0 2/3"), 0) << run.out;
  EXPECT_GE(run.first("transition push fromRight 0.3 UIWindow"), 0) << run.out;
}

// A person turns the pages with swipes: each settles on the next picture,
// whose counter shows, and the page after it is fetched ahead.
TEST_F(PhotoBrowserEngineTest, TwoSwipesLeftTurnToTheThirdOfThree) {
  MediaSite site;
  site.page("/page.html", std::string(kMarked) +
                              "<script>window.addEventListener('load', function () {"
                              "  document.querySelectorAll('img')[0].click(); });</script>");
  site.start();
  const std::string third = "request GET " + site.url("/pictures/3.png");
  // The second swipe is held back until the third picture's request is traced. Without that wait,
  // the swipe itself could have caused the request, and nothing would show that it was fetched
  // ahead.
  AppRun run = launch(site.url("/page.html"),
                      "wait-for present ZRQPhotoPageController\nswipe left\n"
                      "wait-for view photo counter text=\"2/3\"\nwait-for " +
                          third +
                          "\nswipe left\n"
                          "wait-for view photo counter text=\"3/3\"\nend\n");
  if (HasFatalFailure()) return;
  long second = run.first("view photo counter text=\"2/3\"");
  long fetched = run.first(third);
  EXPECT_GE(second, 0) << run.out;
  // first() finds the earlier of the two swipes. The request must lie after it and before the
  // "3/3" counter; its place relative to "2/3" is left open.
  EXPECT_GT(fetched, run.first("event swipe left")) << "fetched ahead, while the second shows\n" << run.out;
  EXPECT_GT(run.first("view photo counter text=\"3/3\""), fetched) << run.out;
}

// A double tap on the picture zooms it all the way in, a second all the way
// out again.
TEST_F(PhotoBrowserEngineTest, DoubleTapsZoomThePictureInAndOut) {
  MediaSite site;
  site.page("/page.html",
            "<img class='qvbImgClick' src='/pictures/1.png'>"
            "<script>window.addEventListener('load', function () {"
            "  document.querySelector('img').click(); });</script>");
  site.start();
  // The 120 x 90 picture is fitted at the centre of the 375 x 667 screen.
  AppRun run = launch(site.url("/page.html"),
                      "wait-for view photo picture frame=127,288,120,90\ndouble-tap 187 333\n"
                      "wait-for view photo zoom=3\ndouble-tap 187 333\nwait-for view photo zoom=1\nend\n");
  if (HasFatalFailure()) return;
  // The taps land on the picture's middle: 127 + 60 = 187 across and 288 + 45 = 333 down. Zooming
  // out appears only as the script's last wait.
  EXPECT_GT(run.first("view photo zoom=3"), run.first("event double-tap 187 333")) << run.out;
}

TEST_F(PhotoBrowserEngineTest, AFrameOfAnotherOriginOpensNothing) {
  MediaSite site, other;
  // The frame clicks its own marked picture, then tells the top window,
  // which clicks its one picture.
  other.page("/frame.html", std::string(kMarked) +
                                "<script>window.addEventListener('load', function () {"
                                "  document.querySelectorAll('img')[2].click();"
                                "  parent.postMessage('clicked', '*'); });</script>");
  other.start();
  site.page("/top.html", "<img class='qvbImgClick' src='/pictures/1.png'><iframe src='" +
                             other.url("/frame.html") +
                             "'></iframe><script>window.addEventListener('message', function () {"
                             "  document.querySelector('img').click(); });</script>");
  site.start();
  // Waiting for the frame's message first makes sure the refused request has reached the app
  // before the run can end.
  AppRun run = launch(site.url("/top.html"), "wait-for web message browseImg from " + other.origin() +
                                                 "\nwait-for present ZRQPhotoPageController\nend\n");
  if (HasFatalFailure()) return;
  // One presentation could still be the wrong one, so the counter tells them apart: the top page
  // has a single picture and gives "1/1", while the frame's click on its third would give "3/3".
  EXPECT_EQ(presentations(run), 1) << run.out;
  EXPECT_GE(run.first("present ZRQPhotoPageController animated=0 1/1"), 0) << run.out;
  EXPECT_FALSE(logLines(run.err, "browseImg: ignored a message from a frame of " + other.origin()).empty())
      << run.err;
}

TEST_F(PhotoBrowserEngineTest, OpenImagesShowsTheFirstOfThree) {
  if (!built("OpenImages")) GTEST_SKIP() << "the command \"OpenImages\" is not built on this branch";
  MediaSite site;
  // The call runs while the page is still being parsed, so QVBJSBridge has to exist before the
  // page's first script. There are fewer titles than pictures, and no starting index is passed.
  site.page("/page.html", "<script>QVBJSBridge({methodName: 'OpenImages', imgs: ['" +
                              site.url("/pictures/1.png") + "', '" + site.url("/pictures/2.png") + "', '" +
                              site.url("/pictures/3.png") +
                              "'], title: ['one', 'two'], orientation: '0'});</script>");
  site.start();
  AppRun run = launch(site.url("/page.html"), "wait-for present ZRQPhotoPageController\nend\n");
  if (HasFatalFailure()) return;
  EXPECT_GE(run.first("present ZRQPhotoPageController animated=0 1/3"), 0) << run.out;
}

TEST_F(PhotoBrowserEngineTest, AVideoThePageIsPlayingPlaysTheClipToItsEnd) {
  MediaSite site;
  site.page("/page.html",
            "<title>Clip</title><script>window.webkit.messageHandlers.VideoIsPlaying.postMessage("
            "{url: location.origin + '/clip.mp4'});</script>");
  site.start();
  AppRun run = launch(site.url("/page.html"), "wait-for player ended\nend\n");
  if (HasFatalFailure()) return;
  long shown = run.first("present PlayerVC animated=1");
  long ready = firstStarting(run, "player ready \"" + site.url("/clip.mp4") + "\"");
  long played = firstStarting(run, "player play");
  long ended = run.first("player ended");
  EXPECT_GE(shown, 0) << run.out;
  // The comparisons form a chain from a position known to exist, so a missing line fails as well:
  // -1 is never greater than the one before it.
  EXPECT_GT(ready, shown) << run.out;
  EXPECT_GT(played, ready) << run.out;
  EXPECT_GT(ended, played) << run.out;
}

TEST_F(PhotoBrowserEngineTest, PlayVideoPlaysTheClip) {
  if (!built("playVideo")) GTEST_SKIP() << "the command \"playVideo\" is not built on this branch";
  MediaSite site;
  site.page("/page.html",
            "<script>QVBJSBridge({methodName: 'playVideo', videoUrl: location.origin + "
            "'/clip.mp4', title: 'Clip'});</script>");
  site.start();
  AppRun run = launch(site.url("/page.html"), "wait-for player ended\nend\n", {{"interceptVideo", true}});
  if (HasFatalFailure()) return;
  EXPECT_GE(run.first("present PlayerVC animated=1"), 0) << run.out;
  // The page builds the address from location.origin, so it must equal the site's own address for
  // the clip.
  EXPECT_GE(firstStarting(run, "player play \"" + site.url("/clip.mp4") + "\""), 0) << run.out;
}

}  // namespace
}  // namespace qvb::test
