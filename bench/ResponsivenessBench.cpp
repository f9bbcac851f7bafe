// How much requests to a stalled host cost everything else: the latency of
// a fast request from 127.0.0.1 while 32 requests to a host that never
// answers are in flight, beside the same request with nothing else in
// flight, and the main loop's longest gap in both states. Rounds alternate
// quiet and loaded, on the app's GLib loop, in the same run.
//
//   qvb-bench-responsiveness [ROUNDS] [REQUESTS]   5 rounds of 20 by default
//
// Prints the median latencies and their ratio, loaded over quiet (the goal:
// at most 1.2, else exit 1), and the longest gaps (the goal: at most 50 ms
// loaded, the quiet gap printed beside it).

#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "core/AppContext.h"
#include "foundation/HttpClient.h"
#include "foundation/RunLoop.h"
#include "support/SilentHost.h"

namespace fs = std::filesystem;

namespace {

constexpr double kLatencyGoal = 1.2;
constexpr double kGapGoalSeconds = 0.05;
constexpr int kStalledRequests = 32;
// The main loop's probe: a task every tick, whose lateness is the gap.
constexpr double kTickSeconds = 0.005;
using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

double median(std::vector<double> values) {
  if (values.empty()) return -1;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// The longest time between two turns of the probe since the last reset.
class GapProbe {
 public:
  explicit GapProbe(qvb::fnd::RunLoop& loop) : loop_(loop) { tick(); }
  ~GapProbe() { loop_.cancel(timer_); }
  GapProbe(const GapProbe&) = delete;
  GapProbe& operator=(const GapProbe&) = delete;

  void reset() {
    longest_ = 0;
    last_ = Clock::now();
  }
  double longest() const { return longest_; }

 private:
  void tick() {
    const auto now = Clock::now();
    longest_ = std::max(longest_, std::chrono::duration<double>(now - last_).count() - kTickSeconds);
    last_ = now;
    timer_ = loop_.postAfter(kTickSeconds, [this] { tick(); });
  }

  qvb::fnd::RunLoop& loop_;
  qvb::fnd::RunLoop::TimerId timer_ = 0;
  Clock::time_point last_ = Clock::now();
  double longest_ = 0;
};

// Turns the loop until `done` holds or `seconds` have passed; whatever makes
// `done` hold quits the loop.
bool runUntil(qvb::fnd::RunLoop& loop, const std::function<bool()>& done, double seconds) {
  const auto start = Clock::now();
  while (!done() && secondsSince(start) < seconds) loop.run(0.1);
  return done();
}

// Seconds from sending a GET of `url` to its completion on the main loop; -1
// when it failed.
double latency(qvb::fnd::RunLoop& loop, qvb::fnd::HttpClient& client, const std::string& url) {
  qvb::fnd::HttpRequest request;
  request.url = url;
  std::optional<bool> ok;
  double seconds = -1;
  const auto start = Clock::now();
  client.send(request, [&](auto, const qvb::fnd::HttpResult& result) {
    seconds = secondsSince(start);
    ok = result.ok();
    loop.quit();
  });
  if (!runUntil(
          loop, [&] { return ok.has_value(); }, 10) ||
      !*ok)
    return -1;
  return seconds;
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::atoi(argv[1]) : 5;
  const int requests = argc > 2 ? std::atoi(argv[2]) : 20;
  if (rounds <= 0 || requests <= 0) {
    std::fputs("usage: qvb-bench-responsiveness [ROUNDS] [REQUESTS]\n", stderr);
    return 2;
  }

  httplib::Server server;
  server.Get("/fast",
             [](const httplib::Request&, httplib::Response& res) { res.set_content("fast", "text/plain"); });
  const int port = server.bind_to_any_port("127.0.0.1");
  std::thread serving([&] { server.listen_after_bind(); });
  while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  const std::string fast = "http://127.0.0.1:" + std::to_string(port) + "/fast";

  fs::path dir =
      fs::temp_directory_path() / ("qvb-bench-responsiveness-" + std::to_string(std::random_device{}()));
  fs::create_directories(dir / "bundle");
  int status = 1;
  {
    std::shared_ptr<qvb::fnd::RunLoop> loop = qvb::fnd::makeMainRunLoop();
    qvb::AppContext::Options options;
    options.bundleDir = dir / "bundle";
    options.dataDir = dir / "data";
    options.runLoop = loop;
    qvb::AppContext ctx(std::move(options));
    qvb::AppContext::Scope scope(ctx);
    qvb::fnd::HttpClient& client = ctx.httpClient();
    GapProbe probe(*loop);

    std::vector<double> quiet, loaded;
    double quietGap = 0, loadedGap = 0;
    bool failed = latency(*loop, client, fast) < 0;  // the connection, made once
    for (int round = 0; round < rounds && !failed; ++round) {
      probe.reset();
      for (int i = 0; i < requests && !failed; ++i) {
        quiet.push_back(latency(*loop, client, fast));
        failed = quiet.back() < 0;
      }
      quietGap = std::max(quietGap, probe.longest());

      qvb::test::SilentHost stalled;
      if (stalled.port() == 0) {
        failed = true;
        break;
      }
      int ended = 0;
      for (int i = 0; i < kStalledRequests; ++i) {
        qvb::fnd::HttpRequest request;
        request.method = "POST";
        request.url = stalled.url("/never");
        request.body = "x";
        client.send(request, [&](auto, const qvb::fnd::HttpResult&) {
          if (++ended == kStalledRequests) loop->quit();
        });
      }
      probe.reset();
      for (int i = 0; i < requests && !failed; ++i) {
        loaded.push_back(latency(*loop, client, fast));
        failed = loaded.back() < 0;
      }
      loadedGap = std::max(loadedGap, probe.longest());
      // Closing the host resets its connections: the stalled requests end.
      stalled.close();
      if (!runUntil(
              *loop, [&] { return ended == kStalledRequests; }, 10)) {
        std::fprintf(stderr, "qvb-bench-responsiveness: the stalled requests did not end\n");
        failed = true;
      }
    }
    if (failed) {
      std::fprintf(stderr, "qvb-bench-responsiveness: a fast request failed\n");
    } else {
      const double ratio = median(loaded) / median(quiet);
      std::printf(
          "fast request from 127.0.0.1, median of %zu: quiet %.3f ms, with %d requests to a stalled host "
          "%.3f ms, ratio %.3f (goal at most %.1f); main loop's longest gap: quiet %.1f ms, loaded %.1f ms "
          "(goal at most %.0f ms)\n",
          quiet.size(), median(quiet) * 1000, kStalledRequests, median(loaded) * 1000, ratio, kLatencyGoal,
          quietGap * 1000, loadedGap * 1000, kGapGoalSeconds * 1000);
      status = ratio <= kLatencyGoal && loadedGap <= kGapGoalSeconds ? 0 : 1;
    }
  }
  server.stop();
  serving.join();
  std::error_code ec;
  fs::remove_all(dir, ec);
  return status;
}
