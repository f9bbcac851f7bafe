// qvb-app in the real engine with the promotion button under the main page:
// the launch's "98" reply gives the button its title, and a tap opens the
// red-packet page in the secondary page, which its back button closes, while
// the counter receives "99" with its "redpacket_id".

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "app/QvbAppProcess.h"
#include "support/BundleFiles.h"
#include "support/LocalHttpServer.h"
#include "support/TestContext.h"
#include "web/engine/EngineWebViewFactory.h"

namespace qvb::test {
namespace {

// Runs the app against a local server that serves both the site and the counter, and checks the
// trace and the counter's reports together. The server must start first, since its port goes into
// the page addresses, the bundle and the host setting. The event script then waits for each result
// before it acts: the titled button and the main page before the tap, the red-packet page and the
// new title before going back. Afterwards the two recorded reports are compared field by field.
TEST(PromotionEngine, TheButtonTakesTheLaunchTitleAndATapOpensTheRedPacketPage) {
  if (!web::engine::EngineWebViewFactory::displayAvailable())
    GTEST_SKIP() << "no display: the engine tests run under `xvfb-run -a` (make test does this)";
  TempDir dir;
  std::filesystem::create_directories(dir / "site");
  std::ofstream(dir / "site" / "index.html") << "<!doctype html><title>Main</title><p>main</p>";
  std::ofstream(dir / "site" / "redpacket.html") << "<!doctype html><title>Red</title><p>red packet</p>";
  LocalHttpServer site;
  site.server().set_keep_alive_max_count(1);
  site.server().set_read_timeout(1, 0);
  // Known once the server has its port.
  std::string main, redPacket;
  // The handler runs on the server's threads while the test body reads the reports, so both sides
  // take this lock.
  std::mutex mutex;
  std::vector<std::map<std::string, std::string>> reports;
  // The handler captures redPacket by reference and reads it per request, so the address assigned
  // after start is the one it sends.
  site.server().Post("/public/adv/index/appcount", [&](const httplib::Request& req, httplib::Response& res) {
    std::map<std::string, std::string> fields;
    for (const auto& [k, v] : req.params) fields[k] = v;
    {
      std::lock_guard lock(mutex);
      reports.push_back(fields);
    }
    // The title depends on the report type, so seeing the second title on the button proves that
    // the reply to the tap's "99" arrived, not just the launch's "98".
    std::string title = fields["type"] == "98" ? "领红包" : "再领一个";
    res.set_content(fnd::toJson(fnd::Value{
                        {"code", "200"}, {"title", title}, {"url", redPacket}, {"redpacket_id", "r9"}}),
                    "application/json");
  });
  site.server().set_mount_point("/", (dir / "site").string());
  site.start();
  main = site.url("/index.html");
  redPacket = site.url("/redpacket.html");
  copyDemoBundle(dir / "bundle", fnd::Value{{"MainUrl", main},
                                            {"is_bottom_menu", "0"},
                                            {"is_copyrightBtn", "1"},
                                            {"WebAppCodeVersion", "1"},
                                            {"inid", "55"},
                                            {"hb_mark", "demo"}});
  std::ofstream(dir / "fakes.json") << "{}";
  auto args = engineAppArgs(dir.path());
  // Points the app's counter requests at the local server; otherwise the handler above would
  // record nothing.
  args.insert(args.end(), {"--setting", "QVB_BUILDER_HOST=" + site.url("")});

  AppRun run = runQvbApp(args, dir.path(),
                         "wait-for view copyrightBtn title=领红包\n"
                         "wait-for web loaded " +
                             main +
                             "\n"
                             "tap 领红包\n"
                             "wait-for web loaded " +
                             redPacket +
                             "\n"
                             "wait-for view copyrightBtn title=再领一个\n"
                             "tap secondaryBack\n"
                             "wait-for dismiss QRCodeResultController\n"
                             "end\n");
  EXPECT_EQ(run.status, 0) << run.both();
  EXPECT_GE(run.first("event end"), 0) << run.both();
  // Trace positions are compared: the page must load after the tap, not merely at some time in the
  // run.
  EXPECT_GT(run.first("web loaded " + redPacket), run.first("event tap 领红包")) << run.both();
  // The secondary page, presented: the page without a tab bar has no stack.
  EXPECT_EQ(run.with("present QRCodeResultController").size(), 1u) << run.both();
  EXPECT_TRUE(run.with("present ViewController").empty()) << run.both();
  EXPECT_TRUE(run.with("event refused").empty()) << run.both();
  std::lock_guard lock(mutex);
  // Stops the test unless there are exactly two reports, because the checks below index both.
  ASSERT_EQ(reports.size(), 2u) << run.both();
  EXPECT_EQ(reports[0]["type"], "98");
  EXPECT_EQ(reports[0]["inid"], "55");
  // The bundle's hb_mark travels under the name "mark", while inid keeps its own.
  EXPECT_EQ(reports[0]["mark"], "demo");
  EXPECT_EQ(reports[1]["type"], "99");
  // The id "r9" was handed out in the reply to the launch report, so finding it here shows that
  // the app kept it until the tap.
  EXPECT_EQ(reports[1]["redpacket_id"], "r9");
  EXPECT_EQ(reports[1]["deviceid"], reports[0]["deviceid"]);
}

}  // namespace
}  // namespace qvb::test
