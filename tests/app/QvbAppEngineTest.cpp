// qvb-app as a process in the real engine: on the demo bundle, its trace
// shows the main page loading, the page's command arriving and the reply
// going back.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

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

std::string quoted(const std::string& s) {
  std::string out = "'";
  for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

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

  std::string command = quoted((binaryDir() / "app" / "qvb-app").string()) + " --bundle " +
                        quoted((dir / "bundle").string()) + " --data " + quoted((dir / "data").string()) +
                        " --engine webkit --trace --run-for 4 2>" + quoted((dir / "stderr").string());
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_TRUE(pipe);
  std::string out;
  std::array<char, 4096> buffer;
  for (std::size_t n; (n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0;)
    out.append(buffer.data(), n);
  int raw = pclose(pipe);
  std::string err = fnd::readFile(dir / "stderr").value_or("");
  ASSERT_TRUE(WIFEXITED(raw)) << err;
  EXPECT_EQ(WEXITSTATUS(raw), 0) << err;

  std::vector<std::string> lines;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  auto first = [&](const std::function<bool(const std::string&)>& match) -> long {
    for (std::size_t i = 0; i < lines.size(); ++i)
      if (match(lines[i])) return static_cast<long>(i);
    return -1;
  };
  const std::string origin = "http://127.0.0.1:" + std::to_string(site.port());
  long load = first([&](const std::string& l) { return l == "web load " + mainUrl; });
  long loaded = first([&](const std::string& l) { return l == "web loaded " + mainUrl; });
  long message =
      first([&](const std::string& l) { return l == "web message local_tarvex_obj from " + origin; });
  // The reply names the page's callback with the identifier.
  const std::regex reply(
      R"(^web evaluate .*reply\('[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}'\).*)");
  long replied = first([&](const std::string& l) { return std::regex_match(l, reply); });
  EXPECT_GE(load, 0) << out << err;
  EXPECT_GT(loaded, load) << out << err;
  EXPECT_GT(message, load) << out << err;
  EXPECT_GT(replied, message) << out << err;
}

}  // namespace
}  // namespace qvb::test
