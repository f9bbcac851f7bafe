// qvb-app as a process: the trace of the demo bundle and the exit statuses.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/Files.h"
#include "support/TestContext.h"

namespace qvb::test {
namespace {

namespace fs = std::filesystem;

struct AppRun {
  int status = -1;
  std::string out;
  std::string err;
  double seconds = 0;
};

std::string quoted(const std::string& s) {
  std::string out = "'";
  for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// Runs qvb-app with `args`; standard output and error kept apart.
AppRun runApp(const std::vector<std::string>& args, const TempDir& dir) {
  std::string command = quoted((binaryDir() / "app" / "qvb-app").string());
  for (const auto& a : args) command += " " + quoted(a);
  command += " 2>" + quoted((dir / "stderr").string());
  AppRun run;
  auto start = std::chrono::steady_clock::now();
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return run;
  std::array<char, 4096> buffer;
  std::size_t n;
  while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) run.out.append(buffer.data(), n);
  int raw = pclose(pipe);
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  run.err = fnd::readFile(dir / "stderr").value_or("");
  return run;
}

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(QvbApp, TraceOfTheDemoShowsTheWindowTheContainerAndTheMainPage) {
  TempDir dir;
  AppRun run = runApp({"--bundle", (binaryDir() / "examples" / "demo").string(), "--data",
                       (dir / "data").string(), "--trace", "--run-for", "1", "--engine", "headless"},
                      dir);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_LT(run.seconds, 30);
  auto lines = linesOf(run.out);
  auto has = [&](const std::string& l) { return std::find(lines.begin(), lines.end(), l) != lines.end(); };
  EXPECT_TRUE(has("window key root=SliderViewController")) << run.out;
  EXPECT_TRUE(has("launch main=ViewController url=\"http://127.0.0.1:8765/index.html\" drawer=0")) << run.out;
  // The launch used the given sandbox.
  EXPECT_TRUE(fs::exists(dir / "data" / "Library" / "Preferences"));
}

TEST(QvbApp, UndecodableConfigurationStartsWithEverySwitchOff) {
  TempDir dir;
  fs::create_directories(dir / "bundle");
  fs::copy_file(binaryDir() / "examples" / "demo" / "Info.plist", dir / "bundle" / "Info.plist");
  {
    FILE* f = std::fopen((dir / "bundle" / "Setting.txt").c_str(), "w");
    std::fputs("not a ciphertext", f);
    std::fclose(f);
  }
  AppRun run = runApp({"--bundle", (dir / "bundle").string(), "--data", (dir / "data").string(), "--trace",
                       "--run-for", "0.5", "--engine", "headless"},
                      dir);
  EXPECT_EQ(run.status, 0) << run.err;
  auto lines = linesOf(run.out);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.front(), "config undecodable: every switch off");
  EXPECT_NE(run.out.find("launch main=ViewController url=\"\" drawer=0"), std::string::npos) << run.out;
}

TEST(QvbApp, BadBundlesAndArgumentsExitTwoWithOneLine) {
  TempDir dir;
  fs::create_directories(dir / "notplist");
  {
    FILE* f = std::fopen((dir / "notplist" / "Info.plist").c_str(), "w");
    std::fputs("this is not a property list", f);
    std::fclose(f);
  }
  fs::create_directories(dir / "empty");
  const std::vector<std::vector<std::string>> cases = {
      {"--bundle", (dir / "missing").string()},
      {"--bundle", (dir / "empty").string()},
      {"--bundle", (dir / "notplist").string()},
      {"--bundle", (binaryDir() / "examples" / "demo").string(), "--device", "no-such-phone"},
      {"--bundle", (binaryDir() / "examples" / "demo").string(), "--run-for", "soon"},
      {},
  };
  for (const auto& args : cases) {
    SCOPED_TRACE(args.empty() ? std::string("no arguments") : args.back());
    AppRun run = runApp(args, dir);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    auto lines = linesOf(run.err);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front().rfind("qvb-app: ", 0), 0u) << run.err;
  }
  // A missing bundle is exactly one line.
  AppRun run = runApp({"--bundle", (dir / "missing").string()}, dir);
  EXPECT_EQ(linesOf(run.err).size(), 1u) << run.err;
}

}  // namespace
}  // namespace qvb::test
