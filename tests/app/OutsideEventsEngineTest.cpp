// qvb-app in the real engine, driven by outside events: a deep link to the
// customer's own page opens the secondary page, whose page reaches the
// bridge; foreign and hostile deep links never reach the engine; a push
// while away opens at once, one while active asks first.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "app/QvbAppProcess.h"
#include "support/BundleFiles.h"
#include "support/LocalHttpServer.h"
#include "support/TestContext.h"
#include "web/engine/EngineWebViewFactory.h"

namespace qvb::test {
namespace {

std::string pushLine(const std::string& url) {
  return R"(push {"aps":{"alert":{"title":"Sale","body":"Half price"}},"type":"2","url":")" + url + "\"}\n";
}

TEST(OutsideEventsEngine, DeepLinksAndPushesOpenTheCustomersPagesOnly) {
  if (!web::engine::EngineWebViewFactory::displayAvailable())
    GTEST_SKIP() << "no display: the engine tests run under `xvfb-run -a` (make test does this)";
  TempDir dir;
  LocalHttpServer site;
  site.server().set_keep_alive_max_count(1);
  site.server().set_read_timeout(1, 0);
  site.server().set_mount_point("/", (binaryDir() / "examples" / "demo" / "site").string());
  site.start();
  // Another host: what it sees shows whether a foreign address got through.
  httplib::Server foreign;
  std::atomic<int> foreignRequests{0};
  foreign.set_pre_routing_handler([&](const httplib::Request&, httplib::Response& res) {
    ++foreignRequests;
    res.set_content("<title>foreign</title>", "text/html");
    return httplib::Server::HandlerResponse::Handled;
  });
  const int foreignPort = foreign.bind_to_any_port("127.0.0.2");
  ASSERT_GT(foreignPort, 0);
  std::thread foreignThread([&] { foreign.listen_after_bind(); });
  const std::string foreignUrl = "http://127.0.0.2:" + std::to_string(foreignPort) + "/page.html";

  const std::string mainUrl = site.url("/frame.html");
  const std::string deep = site.url("/deeplink.html");
  copyDemoBundle(dir / "bundle", fnd::Value{{"MainUrl", mainUrl}, {"is_bottom_menu", "0"}});
  std::vector<std::string> args = {"--bundle", (dir / "bundle").string(),
                                   "--data",   (dir / "data").string(),
                                   "--engine", "webkit",
                                   "--trace",  "--run-for",
                                   "60",       "--events",
                                   "-"};
  for (const auto& a : localHostSettings()) args.push_back(a);
  const std::string events =
      "wait-for web loaded " + mainUrl + "\n" + "open-url qvbdemo://url=" + foreignUrl + "\n" +
      "open-url qvbdemo://url=javascript:alert(1)\n" +
      "open-url qvbdemo://url=http://user@127.0.0.2:" + std::to_string(foreignPort) + "/user.html\n" +
      "open-url qvbdemo://url=" + deep + "\n" + "wait-for web loaded " + deep + "\n" +
      "wait-for web evaluate reply('\n" + "tap secondaryBack\nwait 1\nbackground\n" +
      pushLine(deep + "?away") + "wait-for web loaded " + deep + "\n" +
      "tap secondaryBack\nwait 1\nforeground\nbecome-active\n" + pushLine(deep + "?active") +
      "wait-for alert\ntap 查看\n" + "wait-for web loaded " + deep + "\nend\n";
  AppRun run = runQvbApp(args, dir.path(), events);
  foreign.stop();
  foreignThread.join();
  EXPECT_EQ(run.status, 0) << run.both();
  EXPECT_GE(run.first("event end"), 0) << run.both();
  EXPECT_EQ(foreignRequests.load(), 0) << run.both();
  EXPECT_LT(run.first([](const std::string& l) {
    return l.rfind("web load", 0) == 0 && l.find("127.0.0.2") != l.npos;
  }),
            0)
      << run.both();
  EXPECT_LT(run.first([](const std::string& l) { return l.find("web load javascript") == 0; }), 0)
      << run.both();
  // The deep link's page is presented, loads and hears back from the app.
  EXPECT_GE(run.first("present QRCodeResultController animated=1"), 0) << run.both();
  EXPECT_GT(run.first("web loaded " + deep), run.first("web load " + deep)) << run.both();
  // The push while active asked first.
  long asked = run.first([](const std::string& l) { return l.rfind("alert \"Sale\"", 0) == 0; });
  EXPECT_GE(asked, 0) << run.both();
  // The trace shows no query: the page after the question is the active push's.
  const auto lines = run.lines();
  EXPECT_NE(std::find(lines.begin() + std::max(asked, 0L), lines.end(), "web load " + deep), lines.end())
      << run.both();
}

}  // namespace
}  // namespace qvb::test
