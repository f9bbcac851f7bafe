// qvb-app in the real engine on the demo's media page, with the demo's
// fakes: a document downloads and is previewed, a rewarded video answers
// "1", the microphone's chunks reach the page until it stops recording, and
// the chat screen is asked for.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/QvbAppProcess.h"
#include "foundation/Files.h"
#include "support/BundleFiles.h"
#include "support/LocalHttpServer.h"
#include "support/TestContext.h"
#include "web/engine/EngineWebViewFactory.h"

namespace qvb::test {
namespace {

// The page drives everything; the test sends it no taps. The events only wait for the preview and
// then for the chat screen before ending the run, so the progress, reward and microphone checks
// read whatever the trace holds by then.
TEST(QvbAppMediaEngine, ThePageDownloadsGetsItsRewardAndHearsTheMicrophone) {
  if (!web::engine::EngineWebViewFactory::displayAvailable())
    GTEST_SKIP() << "no display: the engine tests run under `xvfb-run -a` (make test does this)";
  TempDir dir;
  LocalHttpServer site;
  // One request per connection and a one-second read timeout keep idle browser connections from
  // holding the server's threads.
  site.server().set_keep_alive_max_count(1);
  site.server().set_read_timeout(1, 0);
  site.server().set_mount_point("/", (binaryDir() / "examples" / "demo" / "site").string());
  site.start();
  const std::string mainUrl = site.url("/media.html");
  copyDemoBundle(dir / "bundle", fnd::Value{{"MainUrl", mainUrl}});
  // The name must be fakes.json, since engineAppArgs passes that path to --fakes; an unreadable
  // file there would stop the app before any page loads, hence ASSERT.
  ASSERT_TRUE(fnd::writeFileAtomic(
      dir / "fakes.json", fnd::Value{{"microphone",
                                      {{"permission", "undetermined"},
                                       {"prompt", "accept"},
                                       {"wav", (sourceDir() / "examples" / "demo" / "voice.wav").string()}}},
                                     {"ads", {{"load", "loaded"}, {"reward", "verified"}}}}
                              .dump()));

  std::vector<std::string> args = engineAppArgs(dir.path());
  AppRun run = runQvbApp(args, dir.path(),
                         "wait-for present QLPreviewController animated=1 item=guide.html\n"
                         "wait-for sdk chat open avatar=meiqia-icon customizedId=demo-customer\n"
                         "end\n");
  EXPECT_EQ(run.status, 0) << run.both();
  EXPECT_GE(run.first("event end"), 0) << run.both();
  // Gives the index of the first "web evaluate" line with `script` anywhere in it, or -1. The
  // checks below therefore prove that each call was made, not the order of the calls.
  auto evaluated = [&](const std::string& script) {
    return run.first([&](const std::string& l) {
      return l.find("web evaluate") == 0 && l.find(script) != std::string::npos;
    });
  };
  EXPECT_GE(evaluated("docProgress('1.000000')"), 0) << run.both();
  EXPECT_GE(evaluated("rewarded('1')"), 0) << run.both();
  // The text stops at the opening quote because only the arrival of a chunk is checked, not its
  // data.
  EXPECT_GE(evaluated("chunk('"), 0) << run.both();
  EXPECT_GE(evaluated("stopped('1')"), 0) << run.both();
  EXPECT_TRUE(std::filesystem::exists(dir / "data" / "Documents" / "PageFiles" / "guide.html"));
}

}  // namespace
}  // namespace qvb::test
