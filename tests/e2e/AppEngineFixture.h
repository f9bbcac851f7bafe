#pragma once
// The whole app in the real engine, as a user runs it: qvb-app as a process
// on a bundle made from the demo's, its hosts on this machine, its outside
// world scripted by an --events file that waits on the trace and taps what
// the app shows, and ends the run once what it waits for has come. The
// test reads the trace and the log; a test page shows what it saw by going
// to its server's "/done/" page with a report, which the trace shows loaded.
// Skips, saying why, where no display can be opened.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/QvbAppProcess.h"
#include "core/AppContext.h"
#include "foundation/Files.h"
#include "foundation/Plist.h"
#include "foundation/RunLoop.h"
#include "foundation/Url.h"
#include "foundation/Value.h"
#include "services/device/UUID.h"
#include "support/BundleFiles.h"
#include "support/LocalHttpServer.h"
#include "support/TestContext.h"
#include "web/engine/EngineWebViewFactory.h"

namespace qvb::test {

// A local server that lets go of the engine's kept-alive connections quickly,
// so stopping it does not wait them out.
class PageServer : public LocalHttpServer {
 public:
  PageServer() {
    server().set_keep_alive_max_count(1);
    server().set_read_timeout(1, 0);
    // The report rides in the path: the trace shows no query.
    server().Get(R"(/done/.*)", [](const httplib::Request&, httplib::Response& res) {
      res.set_content("<p>done</p>", "text/html; charset=utf-8");
    });
  }
  // Serves `html` as text/html at `path`.
  void page(const std::string& path, std::string html) {
    server().Get(path, [html = std::move(html)](const httplib::Request&, httplib::Response& res) {
      res.set_content(html, "text/html; charset=utf-8");
    });
  }
  std::string origin() const { return "http://127.0.0.1:" + std::to_string(port()); }
};

class AppEngineTest : public ::testing::Test {
 protected:
  // Longest a run may take: a bound for a script that waits for something
  // that never comes, not the way a test waits.
  static constexpr const char* kBound = "60";

  void SetUp() override {
    if (!web::engine::EngineWebViewFactory::displayAvailable())
      GTEST_SKIP() << "no display: the engine tests run under `xvfb-run -a` (make test does this)";
  }

  // Writes the bundle: the demo's Info.plist and page presets, and its
  // configuration with `MainUrl` and `changes` put in, enciphered with the
  // build's key as the packager does.
  void writeBundle(const std::string& mainUrl, const fnd::Value& changes) {
    const auto demo = sourceDir() / "examples" / "demo";
    const auto bundle = dir_ / "bundle";
    std::filesystem::create_directories(bundle);
    for (const char* name : {"Info.plist", "PreloadSetting.plist"})
      std::filesystem::copy_file(demo / name, bundle / name,
                                 std::filesystem::copy_options::overwrite_existing);
    fnd::Value config = demoConfig();
    config["MainUrl"] = mainUrl;
    for (const auto& [key, value] : changes.items()) config[key] = value;
    writeConfig(bundle, config);
    if (!infoChanges_.empty()) {
      auto info = fnd::plistParse(fnd::readFile(bundle / "Info.plist").value_or(""));
      ASSERT_TRUE(info && info->is_object());
      for (const auto& [key, value] : infoChanges_.items()) (*info)[key] = value;
      writeText(bundle / "Info.plist", fnd::plistToXml(*info).value_or(""));
    }
  }

  // Runs qvb-app in the engine on the bundle as written, with `events` as
  // its outside world; `more` are further arguments; `onLine` sees each trace
  // line while the app runs; `killAfter`, when positive, kills a run that
  // outlives it (see runQvbApp).
  AppRun runApp(const std::string& events, const std::vector<std::string>& more = {},
                const std::function<void(const std::string&)>& onLine = {}, int killAfter = 0) {
    std::vector<std::string> args = {"--bundle",
                                     (dir_ / "bundle").string(),
                                     "--data",
                                     (dir_ / "data").string(),
                                     "--engine",
                                     "webkit",
                                     "--trace",
                                     "--run-for",
                                     kBound,
                                     "--events",
                                     writeText(dir_ / "events", events)};
    for (const auto& list : {localHostSettings(), more}) args.insert(args.end(), list.begin(), list.end());
    return runQvbApp(args, dir_.path(), std::nullopt, onLine, killAfter);
  }

  // Runs qvb-app in the engine on a bundle whose main page is `mainUrl`,
  // with `events` as its outside world; `more` are further arguments;
  // `onLine` sees each trace line while the app runs. The run must end
  // through the events' "end".
  AppRun launch(const std::string& mainUrl, const std::string& events,
                const fnd::Value& changes = fnd::Value::object(), const std::vector<std::string>& more = {},
                const std::function<void(const std::string&)>& onLine = {}) {
    writeBundle(mainUrl, changes);
    if (HasFatalFailure()) return {};
    AppRun run = runApp(events, more, onLine);
    EXPECT_EQ(run.status, 0) << run.both();
    EXPECT_GE(run.first("event end"), 0) << "the events did not reach their end\n" << run.both();
    return run;
  }

  // The device identifier the app keeps in its sandbox.
  std::string storedDeviceIdentifier() {
    AppContext::Options options;
    options.bundleDir = dir_ / "bundle";
    options.dataDir = dir_ / "data";
    options.runLoop = std::make_shared<fnd::VirtualRunLoop>();
    AppContext ctx(std::move(options));
    AppContext::Scope scope(ctx);
    return UUID::getUUID();
  }

  TempDir dir_;
  // Keys of the bundle's Info.plist that the next launch changes.
  fnd::Value infoChanges_ = fnd::Value::object();
};

// What a test page reports: it calls report(state) when it has seen all it
// checks, and the main frame goes to "/done/" with the state as JSON.
constexpr const char* kReport =
    "<script>function report(state) {"
    "  location.href = '/done/' + encodeURIComponent(JSON.stringify(state)); }</script>";

// The events line that waits for the report of a page of `origin`.
inline std::string waitForReport(const std::string& origin) {
  return "wait-for web loaded " + origin + "/done/\n";
}

// The state the page of `origin` reported in the run; null, with a failure,
// when it reported nothing readable.
inline fnd::Value reportOf(const AppRun& run, const std::string& origin) {
  const std::string loaded = "web loaded " + origin + "/done/";
  long at = run.first([&](const std::string& l) { return l.rfind(loaded, 0) == 0; });
  if (at < 0) {
    ADD_FAILURE() << "no report from " << origin << "\n" << run.both();
    return nullptr;
  }
  const std::string line = run.lines()[static_cast<std::size_t>(at)];
  auto json = fnd::percentDecode(std::string_view(line).substr(loaded.size()));
  auto state = json ? fnd::parseJson(*json) : std::nullopt;
  if (!state) {
    ADD_FAILURE() << "an unreadable report: " << line;
    return nullptr;
  }
  return *state;
}

// The lines of a log (standard error) that contain `part`.
inline std::vector<std::string> logLines(const std::string& log, const std::string& part) {
  std::vector<std::string> out;
  std::istringstream in(log);
  for (std::string line; std::getline(in, line);)
    if (line.find(part) != std::string::npos) out.push_back(line);
  return out;
}

}  // namespace qvb::test
