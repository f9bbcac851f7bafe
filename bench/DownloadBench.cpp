// A large download from 127.0.0.1 through LCDownloadManager (progress block
// on, the app's GLib loop turning) beside bare libcurl with exactly the
// client's transfer options (fnd::BareDownloadHandle: buffer, encoding,
// limits, header fields, redirects, cookie store), writing with fwrite into
// the same folder and counting its bytes as it goes, in the same run, from
// the same server. Runs alternate, and the best of each side counts: the
// machine's other work only ever slows a run down.
//
//   qvb-bench-download [MIB] [RUNS]   1024 MiB and 3 runs a side by default
//
// Prints the rates and the ratio app over that libcurl as it comes (the
// goal: at least 0.95, else exit 1); for information, also bare libcurl
// with its own defaults (its default receive buffer).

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
#include "foundation/HttpClient.h"
#include "foundation/RunLoop.h"
#include "services/download/LCDownloadManager.h"

namespace fs = std::filesystem;

namespace {

constexpr double kGoal = 0.95;
using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// The bare side's body: the file, and the bytes so far as a progress
// report would give them.
struct BareSink {
  std::FILE* file = nullptr;
  long long received = 0;
};

std::size_t writeToFile(char* data, std::size_t size, std::size_t count, void* user) {
  auto& sink = *static_cast<BareSink*>(user);
  std::size_t n = std::fwrite(data, size, count, sink.file);
  sink.received += static_cast<long long>(n * size);
  return n;
}

// Seconds for bare libcurl to fetch `url` into `path`, or -1: on the
// client's terms when `clientOptions`, else with libcurl's defaults.
double bareCurl(const std::string& url, const fs::path& path, long long expected, bool clientOptions) {
  BareSink sink;
  sink.file = std::fopen(path.c_str(), "wb");
  if (!sink.file) return -1;
  qvb::fnd::HttpRequest request;
  request.url = url;
  std::optional<qvb::fnd::BareDownloadHandle> handle;
  CURL* plain = nullptr;
  CURL* curl = nullptr;
  if (clientOptions) {
    handle.emplace(request, &writeToFile, &sink);
    curl = static_cast<CURL*>(handle->easy());
    // The client's stall limit, as libcurl checks one itself.
    if (curl) {
      curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
      curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, static_cast<long>(request.timeout));
    }
  } else {
    curl = plain = curl_easy_init();
    if (curl) {
      curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
      curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, writeToFile);
      curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
    }
  }
  CURLcode code = CURLE_FAILED_INIT;
  auto start = Clock::now();
  if (curl) code = curl_easy_perform(curl);
  bool closed = std::fclose(sink.file) == 0;
  double seconds = secondsSince(start);
  long status = 0;
  if (curl) curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  if (plain) curl_easy_cleanup(plain);
  std::error_code ec;
  bool whole = code == CURLE_OK && status == 200 && closed && sink.received == expected &&
               static_cast<long long>(fs::file_size(path, ec)) == expected;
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

    double bestEqual = -1, bestDefault = -1, bestApp = -1;
    auto keep = [](double& best, double s) {
      if (best < 0 || s < best) best = s;
    };
    bool failed = false;
    for (int i = 0; i < runs && !failed; ++i) {
      double e = bareCurl(url, folder / "bare.bin", size, true);
      double d = bareCurl(url, folder / "bare.bin", size, false);
      double a = app(*loop, url, "app.bin", size);
      if (e <= 0 || d <= 0 || a <= 0) {
        std::fprintf(stderr,
                     "qvb-bench-download: run %d failed (libcurl on the client's terms %.3f s, "
                     "with its defaults %.3f s; app %.3f s)\n",
                     i + 1, e, d, a);
        failed = true;
        break;
      }
      keep(bestEqual, e);
      keep(bestDefault, d);
      keep(bestApp, a);
    }
    if (!failed) {
      const double ratio = bestEqual / bestApp;
      std::printf(
          "download of %lld MiB from 127.0.0.1, best of %d: libcurl with the client's options %.0f MiB/s, "
          "LCDownloadManager %.0f MiB/s, ratio %.3f (goal at least %.2f): %s; "
          "libcurl with its defaults %.0f MiB/s, ratio %.3f\n",
          mib, runs, mib / bestEqual, mib / bestApp, ratio, kGoal, ratio >= kGoal ? "ok" : "below the goal",
          mib / bestDefault, bestDefault / bestApp);
      status = ratio >= kGoal ? 0 : 1;
    }
  }
  server.stop();
  serving.join();
  curl_global_cleanup();
  return status;
}
