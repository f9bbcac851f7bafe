#pragma once
// qvb-app as a process: runs the built program with arguments (and, when
// given, a text on its standard input), and keeps its exit status, its
// standard output (the trace) and its standard error (the log) apart.

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/Files.h"
#include "support/TestContext.h"

namespace qvb::test {

struct AppRun {
  // The exit status; -1 when the process did not exit by itself.
  int status = -1;
  std::string out;
  std::string err;
  double seconds = 0;

  std::vector<std::string> lines() const {
    std::vector<std::string> all;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) all.push_back(line);
    return all;
  }
  // The index of the first trace line that `match` accepts, or -1.
  long first(const std::function<bool(const std::string&)>& match) const {
    auto all = lines();
    auto it = std::find_if(all.begin(), all.end(), match);
    return it == all.end() ? -1 : static_cast<long>(it - all.begin());
  }
  long first(const std::string& line) const {
    return first([&](const std::string& l) { return l == line; });
  }
  // The trace lines that contain `part`.
  std::vector<std::string> with(const std::string& part) const {
    std::vector<std::string> out;
    for (auto& l : lines())
      if (l.find(part) != std::string::npos) out.push_back(l);
    return out;
  }
  // Everything, for a failure message.
  std::string both() const { return "--- trace\n" + out + "--- log\n" + err; }
};

inline std::string shellQuoted(const std::string& s) {
  std::string out = "'";
  for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// Runs the built qvb-app with `args`; `input`, when given, is its standard
// input. `dir` holds the files that carry standard input and error.
// `onLine`, when given, sees each trace line as it comes, while the app runs.
// `killAfter`, when positive, kills a process still running after that many
// seconds (a hang that outlives --run-for, in teardown), which then counts
// as not exited.
inline AppRun runQvbApp(const std::vector<std::string>& args, const std::filesystem::path& dir,
                        const std::optional<std::string>& input = std::nullopt,
                        const std::function<void(const std::string&)>& onLine = {}, int killAfter = 0) {
  std::string command = shellQuoted((binaryDir() / "app" / "qvb-app").string());
  if (killAfter > 0) command = "exec timeout -s KILL " + std::to_string(killAfter) + " " + command;
  for (const auto& a : args) command += " " + shellQuoted(a);
  if (input) {
    std::ofstream(dir / "stdin", std::ios::binary | std::ios::trunc) << *input;
    command += " <" + shellQuoted((dir / "stdin").string());
  } else {
    command += " </dev/null";
  }
  command += " 2>" + shellQuoted((dir / "stderr").string());
  AppRun run;
  auto start = std::chrono::steady_clock::now();
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return run;
  std::array<char, 4096> buffer;
  std::size_t seen = 0;
  // read(), not fread(): a line is handed on as soon as it comes.
  for (ssize_t n; (n = ::read(fileno(pipe), buffer.data(), buffer.size())) != 0;) {
    if (n < 0) {
      if (errno == EINTR) continue;
      break;
    }
    run.out.append(buffer.data(), static_cast<std::size_t>(n));
    for (std::size_t end; onLine && (end = run.out.find('\n', seen)) != std::string::npos; seen = end + 1)
      onLine(run.out.substr(seen, end - seen));
  }
  int raw = pclose(pipe);
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  if (killAfter > 0 && run.status == 137) run.status = -1;  // timeout's own status for a killed child
  run.err = fnd::readFile(dir / "stderr").value_or("");
  return run;
}

// --setting arguments that keep every host of the app on this machine: the
// reachability probe finds the network, and nothing leaves it. https goes
// to the tests' own servers, as in TestContext.
inline std::vector<std::string> localHostSettings() {
  const Settings s = TestContext::testSettings();
  return {"--setting", "QVB_REACHABILITY_HOST=" + s.reachabilityHost,
          "--setting", "QVB_BUILDER_HOST=" + s.builderHost,
          "--setting", "QVB_LOGO_HOST=" + s.logoHost,
          "--setting", "QVB_FACE_CLOUD_HOST=" + s.faceCloudHost,
          "--setting", "QVB_APP_STORE_HOST=" + s.appStoreHost,
          "--setting", "QVB_TRUSTED_CA=" + s.trustedCa};
}

// qvb-app in the real engine on the bundle and data folders under `dir`,
// with the fakes in dir/fakes.json, events on standard input and the local
// host settings, for up to a minute.
inline std::vector<std::string> engineAppArgs(const std::filesystem::path& dir) {
  std::vector<std::string> args = {"--bundle",
                                   (dir / "bundle").string(),
                                   "--data",
                                   (dir / "data").string(),
                                   "--engine",
                                   "webkit",
                                   "--trace",
                                   "--run-for",
                                   "60",
                                   "--fakes",
                                   (dir / "fakes.json").string(),
                                   "--events",
                                   "-"};
  for (const auto& a : localHostSettings()) args.push_back(a);
  return args;
}

// Writes `text` to `path`; returns the path, for an argument list.
inline std::string writeText(const std::filesystem::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
  return path.string();
}

}  // namespace qvb::test
