// A large download from 127.0.0.1 through LCDownloadManager (progress block
// on, the app's GLib loop turning) beside bare libcurl writing with fwrite
// into the same folder, in the same run, from the same server. Runs
// alternate, and the best of each side counts: the machine's other work only
// ever slows a run down.
//
//   qvb-bench-download [MIB] [RUNS]   1024 MiB and 3 runs a side by default
//
// Prints the rates and the ratio app over bare libcurl as it comes (the
// goal: at least 0.9, else exit 1); for information, also bare libcurl with
// the app's larger receive buffer, which tells the cost of the app's layers.

#include <curl/curl.h>
#include <httplib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "BenchFolder.h"
#include "core/AppContext.h"
#include "foundation/RunLoop.h"
#include "services/download/LCDownloadManager.h"

namespace fs = std::filesystem;

namespace {

constexpr double kGoal = 0.9;
// The receive buffer HttpClient asks for its downloads.
constexpr long kAppBuffer = 512L * 1024;
using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

std::size_t writeToFile(char* data, std::size_t size, std::size_t count, void* file) {
  return std::fwrite(data, size, count, static_cast<std::FILE*>(file));
}

// Seconds for bare libcurl to fetch `url` into `path`, or -1; `buffer` 0
// keeps libcurl's receive buffer size.
double bareCurl(const std::string& url, const fs::path& path, long long expected, long buffer) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return -1;
  CURL* curl = curl_easy_init();
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, writeToFile);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, file);
  curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
  if (buffer > 0) curl_easy_setopt(curl, CURLOPT_BUFFERSIZE, buffer);
  auto start = Clock::now();
  CURLcode code = curl_easy_perform(curl);
  bool closed = std::fclose(file) == 0;
  double seconds = secondsSince(start);
  curl_easy_cleanup(curl);
  std::error_code ec;
  bool whole = code == CURLE_OK && closed && static_cast<long long>(fs::file_size(path, ec)) == expected;
  fs::remove(path, ec);
  return whole ? seconds : -1;
}

// Seconds for LCDownloadManager to fetch `url` into `name` of the download
// folder, or -1.
double app(qvb::fnd::RunLoop& loop, const std::string& url, const std::string& name, long long expected) {
  std::optional<bool> ok;
  long long progressCalls = 0, lastReceived = 0;
  auto start = Clock::now();
  qvb::LCDownloadManager::downloadFileWithURLString(
      url, name,
      [&](long long received, long long, double) {
        ++progressCalls;
        lastReceived = received;
      },
      [&](auto, const auto&) { ok = true; }, [&](auto, const auto&) { ok = false; });
  while (!ok && secondsSince(start) < 600) loop.run(0.05);
  double seconds = secondsSince(start);
  fs::path path = qvb::LCDownloadManager::downloadFolder() / name;
  std::error_code ec;
  bool whole = ok == true && lastReceived == expected && progressCalls > 0 &&
               static_cast<long long>(fs::file_size(path, ec)) == expected;
  fs::remove(path, ec);
  return whole ? seconds : -1;
}

}  // namespace

int main(int argc, char** argv) {
  const long long mib = argc > 1 ? std::atoll(argv[1]) : 1024;
  const int runs = argc > 2 ? std::atoi(argv[2]) : 3;
  if (mib <= 0 || runs <= 0) {
    std::fputs("usage: qvb-bench-download [MIB] [RUNS]\n", stderr);
    return 2;
  }
  const long long size = mib << 20;

  // The body streams from one buffer, so the server holds no copy of it.
  std::vector<char> chunk(1 << 20);
  for (std::size_t i = 0; i < chunk.size(); ++i) chunk[i] = static_cast<char>('a' + i % 26);
  httplib::Server server;
  server.Get("/big.bin", [&](const httplib::Request&, httplib::Response& res) {
    res.set_content_provider(static_cast<std::size_t>(size), "application/octet-stream",
                             [&](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                               std::size_t n = std::min(length, chunk.size() - offset % chunk.size());
                               return sink.write(chunk.data() + offset % chunk.size(), n);
                             });
  });
  int port = server.bind_to_any_port("127.0.0.1");
  std::thread serving([&] { server.listen_after_bind(); });
  while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/big.bin";

  curl_global_init(CURL_GLOBAL_DEFAULT);
  int status = 1;
  {
    const qvb::bench::BenchFolder sandbox("download");
    std::shared_ptr<qvb::fnd::RunLoop> loop = qvb::fnd::makeMainRunLoop();
    qvb::AppContext ctx(sandbox.contextOptions(loop));
    qvb::AppContext::Scope scope(ctx);
    const fs::path folder = qvb::LCDownloadManager::downloadFolder();
    fs::create_directories(folder);

    double bestBare = -1, bestBuffered = -1, bestApp = -1;
    auto keep = [](double& best, double s) {
      if (best < 0 || s < best) best = s;
    };
    bool failed = false;
    for (int i = 0; i < runs && !failed; ++i) {
      double b = bareCurl(url, folder / "bare.bin", size, 0);
      double bb = bareCurl(url, folder / "bare.bin", size, kAppBuffer);
      double a = app(*loop, url, "app.bin", size);
      if (b <= 0 || bb <= 0 || a <= 0) {
        std::fprintf(stderr, "qvb-bench-download: run %d failed (bare %.3f s, %.3f s; app %.3f s)\n", i + 1,
                     b, bb, a);
        failed = true;
        break;
      }
      keep(bestBare, b);
      keep(bestBuffered, bb);
      keep(bestApp, a);
    }
    if (!failed) {
      const double ratio = bestBare / bestApp;
      std::printf(
          "download of %lld MiB from 127.0.0.1, best of %d: bare libcurl %.0f MiB/s, "
          "LCDownloadManager %.0f MiB/s, ratio %.3f (goal at least %.1f); "
          "bare libcurl with the same %ld KiB buffer %.0f MiB/s, ratio %.3f\n",
          mib, runs, mib / bestBare, mib / bestApp, ratio, kGoal, kAppBuffer / 1024, mib / bestBuffered,
          bestBuffered / bestApp);
      status = ratio >= kGoal ? 0 : 1;
    }
  }
  server.stop();
  serving.join();
  curl_global_cleanup();
  return status;
}
