// qvb-app in the real engine, given hostile addresses from outside: a "98"
// reply's red-packet link and pushes' links that would show raw data or run
// script load nothing and reach no bridge command, each refused with one log
// line; a token in an outside address reaches neither the log nor the trace.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/QvbAppProcess.h"
#include "support/BundleFiles.h"
#include "support/LocalHttpServer.h"
#include "support/TestContext.h"
#include "web/engine/EngineWebViewFactory.h"

namespace qvb::test {
namespace {

// A page that asks the bridge as soon as it runs.
constexpr const char* kDataPage =
    "data:text/html,<script>QVBJSBridge({methodName:'getDeviceIdentifier',callbackMethod:'cb'})</script>";
constexpr const char* kScript =
    "javascript:QVBJSBridge({methodName:'getDeviceIdentifier',callbackMethod:'cb'})";

std::string pushLine(const std::string& url) {
  return R"(push {"aps":{"alert":{"title":"Sale","body":"Half price"}},"type":"2","url":")" + url + "\"}\n";
}

struct Site {
  explicit Site(const std::filesystem::path& dir) {
    std::filesystem::create_directories(dir / "site");
    std::ofstream(dir / "site" / "index.html") << "<!doctype html><title>Main</title><p>main</p>";
    std::ofstream(dir / "site" / "deep.html") << "<!doctype html><title>Deep</title><p>deep</p>";
    server.server().set_keep_alive_max_count(1);
    server.server().set_read_timeout(1, 0);
    // The launch's "98" names a data page, the tap's "99" a script.
    server.server().Post("/public/adv/index/appcount",
                         [](const httplib::Request& req, httplib::Response& res) {
                           const bool launch = req.get_param_value("type") == "98";
                           res.set_content(fnd::toJson(fnd::Value{{"code", "200"},
                                                                  {"title", launch ? "领红包" : "再领一个"},
                                                                  {"url", launch ? kDataPage : kScript},
                                                                  {"redpacket_id", "r9"}}),
                                           "application/json");
                         });
    server.server().set_mount_point("/", (dir / "site").string());
    server.start();
    main = server.url("/index.html");
    copyDemoBundle(dir / "bundle", fnd::Value{{"MainUrl", main},
                                              {"is_bottom_menu", "0"},
                                              {"is_copyrightBtn", "1"},
                                              {"WebAppCodeVersion", "1"}});
    std::ofstream(dir / "fakes.json") << "{}";
  }
  std::vector<std::string> args(const std::filesystem::path& dir) {
    auto args = engineAppArgs(dir);
    args.insert(args.end(), {"--setting", "QVB_BUILDER_HOST=" + server.url("")});
    return args;
  }
  LocalHttpServer server;
  std::string main;
};

bool startsWith(const std::string& line, const std::string& start) { return line.rfind(start, 0) == 0; }

TEST(OutsideAddressEngine, DataAndScriptAddressesFromRepliesAndPushesLoadNothing) {
  if (!web::engine::EngineWebViewFactory::displayAvailable())
    GTEST_SKIP() << "no display: the engine tests run under `xvfb-run -a` (make test does this)";
  TempDir dir;
  Site site(dir.path());
  const std::string deep = site.server.url("/deep.html");
  AppRun run = runQvbApp(site.args(dir.path()), dir.path(),
                         "wait-for view copyrightBtn title=领红包\n"
                         "wait-for web loaded " +
                             site.main + "\n" +
                             "tap 领红包\n"
                             // The report still goes out; its reply names a script.
                             "wait-for view copyrightBtn title=再领一个\n"
                             "tap 再领一个\nbackground\n" +
                             pushLine(kDataPage) + pushLine(kScript) +
                             // A sound address still opens, after both.
                             pushLine(deep) + "wait-for web loaded " + deep + "\nend\n");
  EXPECT_EQ(run.status, 0) << run.both();
  EXPECT_GE(run.first("event end"), 0) << run.both();
  for (const char* refused : {"red packet: refused the address data: (a data address)",
                              "red packet: refused the address javascript: (a javascript address)",
                              "push: refused the address data: (a data address)",
                              "push: refused the address javascript: (a javascript address)"})
    EXPECT_NE(run.err.find(refused), std::string::npos) << refused << "\n" << run.both();
  EXPECT_LT(run.first([](const std::string& l) {
    return startsWith(l, "web load data") || startsWith(l, "web load javascript");
  }),
            0)
      << run.both();
  EXPECT_LT(run.first([](const std::string& l) { return startsWith(l, "web evaluate cb("); }), 0)
      << run.both();
  // Only the sound push's page was shown.
  EXPECT_EQ(run.with("present QRCodeResultController").size(), 1u) << run.both();
  EXPECT_TRUE(run.with("push QRCodeResultController").empty()) << run.both();
}

// A token in an outside app's link, a universal link or a push's address
// reaches neither the log nor the trace, not even the runner's echo of the
// events.
TEST(OutsideAddressEngine, TokensInOutsideAddressesReachNeitherTheLogNorTheTrace) {
  if (!web::engine::EngineWebViewFactory::displayAvailable())
    GTEST_SKIP() << "no display: the engine tests run under `xvfb-run -a` (make test does this)";
  TempDir dir;
  Site site(dir.path());
  const std::string deep = site.server.url("/deep.html");
  const std::string token = "?token=s3cret%0Aforged#s3cret";
  const std::string payload = R"({"aps":{"alert":"Sale"},"type":"2","url":")" + deep + token +
                              R"(","link":"qvbdemo://url=)" + deep + token + "\"}";
  AppRun run =
      runQvbApp(site.args(dir.path()), dir.path(),
                "wait-for web loaded " + site.main + "\nopen-url qvbdemo://url=" + deep + token +
                    "\nwait-for web loaded " + deep + "\nuniversal-link " + deep + token +
                    "\nwait-for app user-activity\npush " + payload + "\nwait-for app push {\npush-open " +
                    payload + "\nwait-for app push-open {\nend\n");
  EXPECT_EQ(run.status, 0) << run.both();
  EXPECT_GE(run.first("event end"), 0) << run.both();
  EXPECT_GE(run.first("app opened-with qvbdemo://url=" + deep + ": YES"), 0) << run.both();
  EXPECT_GE(run.first("event open-url qvbdemo://url=" + deep), 0) << run.both();
  // The payload's addresses are shown without their queries; the rest as sent.
  EXPECT_FALSE(run.with("app push {\"aps\":{\"alert\":\"Sale\"},\"link\":\"qvbdemo://url=" + deep +
                        "\",\"type\":\"2\",\"url\":\"" + deep + "\"}")
                   .empty())
      << run.both();
  EXPECT_EQ(run.out.find("s3cret"), std::string::npos) << run.both();
  EXPECT_EQ(run.err.find("s3cret"), std::string::npos) << run.both();
  EXPECT_NE(run.err.find("deep link: opening " + deep), std::string::npos) << run.both();
}

}  // namespace
}  // namespace qvb::test
