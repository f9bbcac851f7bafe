// qvb-app as a process in the real engine: on the demo bundle, its trace
// shows the main page loading, the page's command arriving and the reply
// going back.

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "app/QvbAppProcess.h"
#include "support/BundleFiles.h"
#include "support/LocalHttpServer.h"
#include "support/TestContext.h"
#include "web/engine/EngineWebViewFactory.h"

namespace qvb::test {
namespace {

TEST(QvbAppEngine, TraceShowsThePageLoadingItsCommandArrivingAndTheReplyGoingBack) {
  if (!web::engine::EngineWebViewFactory::displayAvailable())
    GTEST_SKIP() << "no display: the engine tests run under `xvfb-run -a` (make test does this)";
  TempDir dir;
  LocalHttpServer site;
  site.server().set_keep_alive_max_count(1);
  site.server().set_read_timeout(1, 0);
  site.server().set_mount_point("/", (binaryDir() / "examples" / "demo" / "site").string());
  site.start();
  const std::string mainUrl = site.url("/index.html");
  copyDemoBundle(dir / "bundle", fnd::Value{{"MainUrl", mainUrl}});

  // The top window's reply and the end of the load may come in either order.
  std::vector<std::string> args = {"--bundle", (dir / "bundle").string(),
                                   "--data",   (dir / "data").string(),
                                   "--engine", "webkit",
                                   "--trace",  "--run-for",
                                   "60",       "--events",
                                   "-"};
  for (const auto& a : localHostSettings()) args.push_back(a);
  AppRun run = runQvbApp(args, dir.path(),
                         "wait-for web evaluate reply('\nwait-for web loaded " + mainUrl + "\nend\n");
  EXPECT_EQ(run.status, 0) << run.both();
  EXPECT_GE(run.first("event end"), 0) << run.both();

  const std::string origin = "http://127.0.0.1:" + std::to_string(site.port());
  long load = run.first("web load " + mainUrl);
  long loaded = run.first("web loaded " + mainUrl);
  long message = run.first("web message local_tarvex_obj from " + origin);
  // The reply names the page's callback with the identifier.
  const std::regex reply(
      R"(^web evaluate .*reply\('[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}'\).*)");
  long replied = run.first([&](const std::string& l) { return std::regex_match(l, reply); });
  EXPECT_GE(load, 0) << run.both();
  EXPECT_GT(loaded, load) << run.both();
  EXPECT_GT(message, load) << run.both();
  EXPECT_GT(replied, message) << run.both();
}

}  // namespace
}  // namespace qvb::test
