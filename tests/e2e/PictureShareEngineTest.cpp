// A share of four huge pictures in the real engine while the page asks the
// app for its version every 50 ms: the pictures are decoded and fitted off
// the main thread, so no answer waits more than 100 ms behind the one
// before it, and the share sheet still opens with all four.

#include <atomic>

#include "e2e/AppEngineFixture.h"
#include "support/PlainPicture.h"

namespace qvb::test {
namespace {

class PictureShareEngineTest : public AppEngineTest {
 protected:
  PictureShareEngineTest() {
    png_ = plainPng(6000, 6000);
    site_.server().Get("/big.png", [this](const httplib::Request&, httplib::Response& res) {
      res.set_content(png_, "image/png");
    });
    // Whether the sheet is on screen yet, as the trace showed it.
    site_.server().Get("/shown", [this](const httplib::Request&, httplib::Response& res) {
      res.set_content(shown_ ? "1" : "0", "text/plain");
    });
    // Pings from the start; the share once the answers flow; the report
    // once the sheet shows, with the longest time between two answers
    // from the share's start on.
    site_.page("/page.html", std::string(kReport) + R"(<script>
      var answers = [], sharedAt = 0, done = false;
      function pong() { answers.push(Date.now()); }
      function post(body) { window.webkit.messageHandlers.local_tarvex_obj.postMessage(body); }
      setInterval(function () {
        post({methodName: 'getVersion', callbackMethod: 'pong'});
        if (!sharedAt && answers.length >= 5) {
          sharedAt = Date.now();
          var big = location.origin + '/big.png';
          post({methodName: 'ShareMultiImage', data: [big, big, big, big]});
        }
        if (!sharedAt || done) return;
        fetch('/shown').then(function (r) { return r.text(); }).then(function (t) {
          if (t !== '1' || done) return;
          done = true;
          var longest = 0, counted = 0;
          for (var i = 1; i < answers.length; i++) {
            if (answers[i] < sharedAt) continue;
            longest = Math.max(longest, answers[i] - answers[i - 1]);
            counted++;
          }
          report({longest: longest, counted: counted});
        });
      }, 50);
    </script>)");
    site_.start();
  }

  std::string png_;
  std::atomic<bool> shown_{false};
  PageServer site_;
};

TEST_F(PictureShareEngineTest, PingsAreAnsweredWithoutAGapWhileFourHugePicturesAreShared) {
  ASSERT_GT(png_.size(), 0u);
  AppRun run = launch(site_.url("/page.html"), waitForReport(site_.origin()) + "end\n", {{"is_share", "1"}},
                      {}, [this](const std::string& line) {
                        if (line.find("present UIActivityViewController") != std::string::npos) shown_ = true;
                      });
  if (HasFatalFailure()) return;
  EXPECT_EQ(run.with("items=image,image,image,image").size(), 1u) << run.out;
  fnd::Value state = reportOf(run, site_.origin());
  ASSERT_TRUE(state.is_object());
  EXPECT_GT(state.value("counted", 0), 5) << state.dump();
  EXPECT_LE(state.value("longest", 1000), 100) << state.dump();
}

}  // namespace
}  // namespace qvb::test
