// qvb-app as a process in the real engine: on the demo bundle, its trace
// shows the main page loading, the page's command arriving and the reply
// going back.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "app/QvbAppProcess.h"
#include "foundation/Crypto.h"
#include "foundation/Files.h"
#include "foundation/Plist.h"
#include "shell/Settings.h"
#include "support/LocalHttpServer.h"
#include "support/TestContext.h"
#include "web/engine/EngineWebViewFactory.h"

namespace qvb::test {
namespace {

namespace fs = std::filesystem;

// The built demo bundle with its main page moved to `mainUrl`, enciphered
// with the build's key as the packager does.
void copyDemoBundle(const fs::path& to, const std::string& mainUrl) {
  const fs::path demo = binaryDir() / "examples" / "demo";
  fs::copy(demo, to, fs::copy_options::recursive);
  Settings settings;
  auto cipher = fnd::base64Decode(fnd::readFile(demo / "Setting.txt").value_or(""));
  ASSERT_TRUE(cipher) << "the built demo bundle has no readable Setting.txt";
  auto plain = fnd::aes128CbcDecrypt(*cipher, settings.configKey, settings.configIV);
  ASSERT_TRUE(plain);
  auto dic = fnd::plistParse(*plain);
  ASSERT_TRUE(dic && dic->is_object());
  (*dic)["MainUrl"] = mainUrl;
  auto xml = fnd::plistToXml(*dic);
  ASSERT_TRUE(xml);
  auto again = fnd::aes128CbcEncrypt(*xml, settings.configKey, settings.configIV);
  ASSERT_TRUE(again);
  std::ofstream(to / "Setting.txt", std::ios::binary | std::ios::trunc) << fnd::base64Encode(*again) << "\n";
}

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
  copyDemoBundle(dir / "bundle", mainUrl);
  if (HasFatalFailure()) return;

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
