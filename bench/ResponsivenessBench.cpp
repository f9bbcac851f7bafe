// How much requests to a stalled host cost everything else: the latency of
// a fast request from 127.0.0.1 while 32 requests to a host that never
// answers are in flight, beside the same request with nothing else in
// flight, and the main loop's longest gap in both states. Rounds alternate
// quiet and loaded, on the app's GLib loop, in the same run. Then the full
// load: the stalled requests while a 256 MiB video is saved to the album
// and a 6000 x 6000 picture is shared, fast requests going meanwhile.
//
//   qvb-bench-responsiveness [ROUNDS] [REQUESTS]   5 rounds of 20 by default
//
// Prints the median latencies and their ratio, loaded over quiet (the goal:
// at most 1.2, else exit 1), and the longest gaps (the goal: at most 50 ms
// loaded, the quiet gap printed beside it), for both loads.

#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "BenchFolder.h"
#include "core/AppContext.h"
#include "foundation/HttpClient.h"
#include "foundation/RunLoop.h"
#include "services/login/WXShareImages.h"
#include "support/PlainPicture.h"
#include "support/SilentHost.h"
#include "ui/PhotoLibrary.h"
#include "ui/ViewController.h"
#include "ui/Window.h"

namespace fs = std::filesystem;

namespace {

constexpr double kLatencyGoal = 1.2;
constexpr double kGapGoalSeconds = 0.05;
constexpr int kStalledRequests = 32;
// The full load's album save and shared picture.
constexpr int kVideoMebibytes = 256;
constexpr int kPicturePixels = 6000;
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

// Sends the stalled requests to `host`; `ended` counts those that ended.
void stall(qvb::fnd::RunLoop& loop, qvb::fnd::HttpClient& client, const qvb::test::SilentHost& host,
           int& ended) {
  for (int i = 0; i < kStalledRequests; ++i) {
    qvb::fnd::HttpRequest request;
    request.method = "POST";
    request.url = host.url("/never");
    request.body = "x";
    client.send(request, [&](auto, const qvb::fnd::HttpResult&) {
      if (++ended == kStalledRequests) loop.quit();
    });
  }
}

// Closing the host resets its connections: the stalled requests end.
bool unstall(qvb::fnd::RunLoop& loop, qvb::test::SilentHost& host, const int& ended) {
  host.close();
  if (runUntil(
          loop, [&] { return ended == kStalledRequests; }, 10))
    return true;
  std::fprintf(stderr, "qvb-bench-responsiveness: the stalled requests did not end\n");
  return false;
}

bool writeVideo(const fs::path& path) {
  std::ofstream out(path, std::ios::binary);
  const std::string chunk(1u << 20, 'v');
  for (int i = 0; i < kVideoMebibytes && out; ++i) out << chunk;
  return static_cast<bool>(out);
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
  const std::string picture = qvb::test::plainPng(kPicturePixels, kPicturePixels);
  server.Get("/big.png", [&picture](const httplib::Request&, httplib::Response& res) {
    res.set_content(picture, "image/png");
  });
  const int port = server.bind_to_any_port("127.0.0.1");
  std::thread serving([&] { server.listen_after_bind(); });
  while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  const std::string fast = "http://127.0.0.1:" + std::to_string(port) + "/fast";
  const std::string big = "http://127.0.0.1:" + std::to_string(port) + "/big.png";

  int status = 1;
  {
    const qvb::bench::BenchFolder folder("responsiveness");
    std::shared_ptr<qvb::fnd::RunLoop> loop = qvb::fnd::makeMainRunLoop();
    qvb::AppContext ctx(folder.contextOptions(loop));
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
      stall(*loop, client, stalled, ended);
      probe.reset();
      for (int i = 0; i < requests && !failed; ++i) {
        loaded.push_back(latency(*loop, client, fast));
        failed = loaded.back() < 0;
      }
      loadedGap = std::max(loadedGap, probe.longest());
      failed = failed || !unstall(*loop, stalled, ended);
    }

    // The full load, once: fast requests go until the save and the share
    // are done.
    std::vector<double> full;
    double fullGap = 0;
    const fs::path video = folder.path() / "video.mov";
    auto window = std::make_shared<qvb::ui::Window>();
    auto root = std::make_shared<qvb::ui::ViewController>();
    window->setRootViewController(root);
    window->makeKeyAndVisible();
    if (!failed && !writeVideo(video)) {
      std::fprintf(stderr, "qvb-bench-responsiveness: cannot write the video\n");
      failed = true;
    }
    if (!failed) {
      qvb::test::SilentHost stalled;
      int ended = 0;
      stall(*loop, client, stalled, ended);
      std::optional<bool> saved;
      probe.reset();
      qvb::ui::PhotoLibrary::shared().saveVideoFile(
          video, [&](const qvb::ui::PhotoLibrary::SaveResult& result) { saved = result.ok(); });
      qvb::WXShareImages::shareImagesToSystem(root, {big});
      const auto start = Clock::now();
      while (!failed && (!saved || !root->presentedViewController())) {
        full.push_back(latency(*loop, client, fast));
        failed = full.back() < 0 || secondsSince(start) > 120;
      }
      fullGap = probe.longest();
      failed = failed || !unstall(*loop, stalled, ended) || !*saved;
    }
    if (failed) {
      std::fprintf(stderr, "qvb-bench-responsiveness: a fast request, the save or the share failed\n");
    } else {
      const double ratio = median(loaded) / median(quiet);
      const double fullRatio = median(full) / median(quiet);
      std::printf(
          "fast request from 127.0.0.1, median of %zu: quiet %.3f ms, with %d requests to a stalled host "
          "%.3f ms, ratio %.3f (goal at most %.1f); main loop's longest gap: quiet %.1f ms, loaded %.1f ms "
          "(goal at most %.0f ms)\n",
          quiet.size(), median(quiet) * 1000, kStalledRequests, median(loaded) * 1000, ratio, kLatencyGoal,
          quietGap * 1000, loadedGap * 1000, kGapGoalSeconds * 1000);
      std::printf(
          "with those requests, a %d MiB album save and a %d x %d share picture: fast request, median of "
          "%zu, %.3f ms, ratio %.3f (goal at most %.1f); main loop's longest gap %.1f ms (goal at most %.0f "
          "ms; quiet %.1f ms)\n",
          kVideoMebibytes, kPicturePixels, kPicturePixels, full.size(), median(full) * 1000, fullRatio,
          kLatencyGoal, fullGap * 1000, kGapGoalSeconds * 1000, quietGap * 1000);
      status = ratio <= kLatencyGoal && loadedGap <= kGapGoalSeconds && fullRatio <= kLatencyGoal &&
                       fullGap <= kGapGoalSeconds
                   ? 0
                   : 1;
    }
  }
  server.stop();
  serving.join();
  return status;
}
