// qvb-app as a process: the trace of the demo bundle, the exit statuses, and
// the options that script the outside world (--setting, --events, --fakes).

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <mutex>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "app/QvbAppProcess.h"
#include "support/LocalHttpServer.h"
#include "support/TestContext.h"

namespace qvb::test {
namespace {

namespace fs = std::filesystem;

fs::path demo() { return binaryDir() / "examples" / "demo"; }

// Splits text that is not in AppRun::out, such as the log. A final newline adds no empty entry:
// "a\nb\n" gives two lines, and empty text gives none.
std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Runs the app headless with the trace on, its events on standard input and
// a generous bound: the events end the run.
AppRun runHeadless(const fs::path& bundle, const TempDir& dir, const std::string& events,
                   std::vector<std::string> more = {}) {
  // The "-" after --events makes the app read `events` from its standard input. The data folder is
  // fixed under `dir`, so two runs with the same TempDir would share their saved state. `more`
  // goes last, after complete option and value pairs, so it can hold a lone flag or further pairs.
  std::vector<std::string> args = {"--bundle", bundle.string(), "--data",   (dir / "data").string(),
                                   "--trace",  "--engine",      "headless", "--events",
                                   "-",        "--run-for",     "60"};
  args.insert(args.end(), more.begin(), more.end());
  return runQvbApp(args, dir.path(), events);
}

TEST(QvbApp, TraceOfTheDemoShowsTheWindowTheContainerAndTheMainPage) {
  TempDir dir;
  AppRun run = runHeadless(demo(), dir, "wait-for launch main=\nend\n");
  EXPECT_EQ(run.status, 0) << run.err;
  // Half of the 60 seconds given to --run-for: a run that ended by that bound instead of by the
  // "end" event would fail here.
  EXPECT_LT(run.seconds, 30);
  EXPECT_GE(run.first("window key root=SliderViewController"), 0) << run.out;
  // The demo's tab bar holds its pages.
  long launch = run.first("launch main=GXViewController drawer=0");
  // Needed before the comparison below: a missing line has index -1, and any event line found
  // would count as later than that.
  EXPECT_GE(launch, 0) << run.out;
  // The events ran after the launch, and ended the run.
  EXPECT_GT(run.first("event wait-for launch main="), launch) << run.out;
  EXPECT_GE(run.first("event end"), 0) << run.out;
  // The launch used the given sandbox.
  EXPECT_TRUE(fs::exists(dir / "data" / "Library" / "Preferences"));
}

// Each line carries the seconds since the start, rising; the events still
// see the lines as the app wrote them.
TEST(QvbApp, TraceTimesPrefixEveryLineWithTheSecondsSinceTheStart) {
  TempDir dir;
  // The 0.2 second wait puts a known distance between the launch and the end, which the last check
  // relies on.
  AppRun run = runHeadless(demo(), dir, "wait-for launch main=\nwait 0.2\nend\n", {"--trace-times"});
  EXPECT_EQ(run.status, 0) << run.err;
  // Group 1 is the time with exactly three decimals, group 2 the line as it would be without the
  // option: "0.215 event end" splits into "0.215" and "event end".
  const std::regex timed(R"(^(\d+\.\d{3}) (.+)$)");
  double last = 0;
  bool launched = false;
  for (const auto& line : linesOf(run.out)) {
    std::smatch m;
    ASSERT_TRUE(std::regex_match(line, m, timed)) << line;
    const double at = std::stod(m[1].str());
    // Equal times are accepted, since two lines can fall within the same millisecond.
    EXPECT_GE(at, last) << line;
    last = at;
    // rfind with position 0 matches only at the start of the text, so this looks for a line that
    // begins with "launch main=".
    launched = launched || m[2].str().rfind("launch main=", 0) == 0;
  }
  EXPECT_TRUE(launched) << run.out;
  EXPECT_GE(last, 0.2) << run.out;
}

// A Setting.txt that cannot be decoded is not a fatal fault, unlike a bad Info.plist, which exits
// with 2. The app says so in its first trace line, still launches with a plain ViewController, an
// empty address and no drawer, and exits with 0.
TEST(QvbApp, UndecodableConfigurationStartsWithEverySwitchOff) {
  TempDir dir;
  fs::create_directories(dir / "bundle");
  fs::copy_file(demo() / "Info.plist", dir / "bundle" / "Info.plist");
  writeText(dir / "bundle" / "Setting.txt", "not a ciphertext");
  AppRun run = runHeadless(dir / "bundle", dir, "wait-for launch main=\nend\n");
  EXPECT_EQ(run.status, 0) << run.err;
  auto lines = run.lines();
  // front() on an empty vector is undefined, so the test must stop here when the app wrote no
  // trace.
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.front(), "config undecodable: every switch off");
  EXPECT_GE(run.first("launch main=ViewController url=\"\" drawer=0"), 0) << run.out;
}

// The settings reach the app: with the reachability host on this machine,
// the launch asks the builder host it was given for the filter list, and
// fetches the list the reply names.
TEST(QvbApp, SettingsPointTheLaunchsRequestsAtTheHostsGiven) {
  TempDir dir;
  LocalHttpServer builder;
  // The handlers run on the server's threads, so both they and the final checks take this lock
  // before touching `asked`.
  std::mutex mutex;
  std::vector<std::string> asked;
  const std::string host = "http://127.0.0.1:";
  // The handler is registered before start(), but it asks for the port only when a request comes,
  // so the address in its reply names the port in use.
  builder.server().Post("/index.php", [&](const httplib::Request& req, httplib::Response& res) {
    std::lock_guard lock(mutex);
    asked.push_back("POST " + req.get_param_value("m"));
    res.set_content(R"({"code": 200, "data": {"vno": "7", "url": ")" + host + std::to_string(builder.port()) +
                        R"(/list.txt"}})",
                    "application/json");
  });
  builder.server().Get("/list.txt", [&](const httplib::Request&, httplib::Response& res) {
    std::lock_guard lock(mutex);
    asked.push_back("GET list");
    res.set_content("||ads.example^\n", "text/plain");
  });
  builder.start();
  const std::string builderHost = host + std::to_string(builder.port());
  // The list's address reaches the app only in the builder's reply, so the traced GET shows that
  // the reply was read and followed. That trace line releases the wait, not the server's own
  // record, which is why only the first entry of `asked` is checked below.
  AppRun run = runHeadless(
      demo(), dir, "wait-for request GET " + builderHost + "/list.txt\nend\n",
      {"--setting", "QVB_REACHABILITY_HOST=127.0.0.1", "--setting", "QVB_BUILDER_HOST=" + builderHost});
  EXPECT_EQ(run.status, 0) << run.both();
  EXPECT_GE(run.first("event end"), 0) << run.both();
  std::lock_guard lock(mutex);
  ASSERT_FALSE(asked.empty());
  EXPECT_EQ(asked.front(), "POST unionadvblock");
}

// The first event waits for a line that never comes, so --run-for ends the run after half a
// second. That still counts as a normal exit with 0. The message names the event being held, and
// its count covers only what follows: here the single "tap OK".
TEST(QvbApp, AnEventsFileThatOutlivesTheRunIsSaidOnStandardError) {
  TempDir dir;
  AppRun run = runQvbApp(
      {"--bundle", demo().string(), "--data", (dir / "data").string(), "--engine", "headless", "--events",
       writeText(dir / "events", "wait-for something never shown\ntap OK\n"), "--run-for", "0.5"},
      dir.path());
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(
      run.err.find("qvb-app: the run ended before the events did, holding on \"wait-for something never "
                   "shown\" (1 later lines not run)"),
      std::string::npos)
      << run.err;
}

TEST(QvbApp, BadBundlesArgumentsAndScriptsExitTwoNamingTheFault) {
  TempDir dir;
  fs::create_directories(dir / "notplist");
  writeText(dir / "notplist" / "Info.plist", "this is not a property list");
  fs::create_directories(dir / "empty");
  const std::string bundle = demo().string();
  const std::string badFakes = writeText(dir / "fakes.json", R"({"camera": {"present": "yes"}})");
  const std::string goodFakes = writeText(dir / "good.json", R"({"camera": {"present": true}})");
  // Each row pairs the arguments with a part of the expected message. In the row with two --fakes,
  // the good file comes first, so the fault shows that the later file is checked too and that the
  // message names the right one. The last row passes no arguments at all.
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"--bundle", (dir / "missing").string()}, "is not a folder"},
      {{"--bundle", (dir / "empty").string()}, "has no readable Info.plist"},
      {{"--bundle", (dir / "notplist").string()}, "Info.plist is not a property list dictionary"},
      {{"--bundle", bundle, "--device", "no-such-phone"}, "unknown device"},
      {{"--bundle", bundle, "--run-for", "soon"}, "--run-for needs a number"},
      {{"--bundle", bundle, "--setting", "QVB_NO_SUCH_HOST=127.0.0.1"},
       "unknown setting \"QVB_NO_SUCH_HOST\""},
      {{"--bundle", bundle, "--setting", "QVB_CONFIG_IV=short"}, "QVB_CONFIG_IV must be exactly 16"},
      {{"--bundle", bundle, "--setting"}, "--setting needs a value"},
      {{"--bundle", bundle, "--fakes", (dir / "none.json").string()}, "--fakes: cannot read"},
      {{"--bundle", bundle, "--fakes", goodFakes, "--fakes", badFakes},
       "--fakes " + badFakes + ": \"camera.present\" must be true or false"},
      {{"--bundle", bundle, "--events", (dir / "none").string()}, "--events: cannot read"},
      {{}, "--bundle is required"},
  };
  for (const auto& [args, fault] : cases) {
    // Every row fails on the same source lines, so the expected fault is added to failure messages
    // to tell which row it was.
    SCOPED_TRACE(fault);
    AppRun run = runQvbApp(args, dir.path());
    EXPECT_EQ(run.status, 2);
    // Faults go to standard error alone; the trace stays empty because the app stops before
    // launching.
    EXPECT_EQ(run.out, "");
    auto lines = linesOf(run.err);
    // ASSERT leaves the whole test, so the rows after a silent failure are not tried.
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front().rfind("qvb-app: ", 0), 0u) << run.err;
    EXPECT_NE(lines.front().find(fault), std::string::npos) << run.err;
  }
  // A missing bundle is exactly one line.
  AppRun run = runQvbApp({"--bundle", (dir / "missing").string()}, dir.path());
  EXPECT_EQ(linesOf(run.err).size(), 1u) << run.err;
}

}  // namespace
}  // namespace qvb::test
