// The app's picture paths on a real main loop, against bench/bare_media.cpp:
//
//   qvb-bench-media press URL RUNS
//     a long press's picture: fetched, decoded and searched for a code off
//     the main thread, the answer back on the main queue where the menu is
//     built. Prints the median seconds, the longest the main loop's timers
//     were late while it ran ("stall"), and the same on the idle loop for as
//     long ("idle-stall": the machine's own share).
//   qvb-bench-media photos URL-PREFIX COUNT RUNS
//     COUNT photo-browser pages (URL-PREFIX1.png ...) whose pictures are in
//     the image loader's disk cache: each page asks "on disk?", then loads,
//     one after the other as a person pages. Prints the median seconds.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "BenchFolder.h"
#include "core/AppContext.h"
#include "foundation/RunLoop.h"
#include "foundation/Url.h"
#include "services/media/ImageLoaderPhotoSource.h"
#include "ui/ImageLoader.h"
#include "web/LongPressPicture.h"

namespace {

// The main loop's timers should fire every kTick; how late one came is a
// stall of the loop.
constexpr double kTick = 0.002;

struct StallWatch {
  qvb::fnd::RunLoop& loop;
  double last = 0;
  double worst = 0;
  bool on = false;

  void start() {
    on = true;
    last = loop.now();
    arm();
  }
  void arm() {
    loop.postAfter(kTick, [this] {
      if (!on) return;
      double now = loop.now();
      worst = std::max(worst, now - last - kTick);
      last = now;
      arm();
    });
  }
  void stop() { on = false; }
};

// Runs the loop until `done` or `seconds` pass; false on the bound.
template <typename Done>
bool runUntil(qvb::fnd::RunLoop& loop, Done done, double seconds) {
  double end = loop.now() + seconds;
  while (!done()) {
    if (loop.now() >= end) return false;
    loop.run(0.001);
  }
  return true;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? -1 : v[v.size() / 2];
}

int press(qvb::fnd::RunLoop& loop, const std::string& url, int runs) {
  std::vector<double> times;
  StallWatch watch{loop};
  for (int i = 0; i <= runs; ++i) {
    std::shared_ptr<qvb::LongPressPicture> picture;
    if (i > 0) watch.start();
    double start = loop.now();
    qvb::LongPressPicture::load(url,
                                [&](std::shared_ptr<qvb::LongPressPicture> p) { picture = std::move(p); });
    if (!runUntil(
            loop, [&] { return picture != nullptr; }, 60)) {
      std::fprintf(stderr, "qvb-bench-media: no answer for %s\n", url.c_str());
      return 1;
    }
    double seconds = loop.now() - start;
    watch.stop();
    if (!picture->code) {
      std::fprintf(stderr, "qvb-bench-media: no code found in %s\n", url.c_str());
      return 1;
    }
    if (i > 0) times.push_back(seconds);  // the first warms the connection and caches up
  }
  // The same watch on an idle loop for as long: how late timers come on
  // this machine with nothing to do.
  double busy = 0;
  for (double t : times) busy += t;
  StallWatch idle{loop};
  idle.start();
  double end = loop.now() + busy;
  runUntil(
      loop, [&] { return loop.now() >= end; }, busy + 1);
  idle.stop();
  std::printf("median %.4f\nstall %.4f\nidle-stall %.4f\n", median(times), watch.worst, idle.worst);
  return 0;
}

int photos(qvb::fnd::RunLoop& loop, const std::string& prefix, int count, int runs) {
  qvb::ui::ImageLoader& loader = qvb::ui::ImageLoader::shared();
  std::vector<std::string> urls;
  for (int i = 1; i <= count; ++i) urls.push_back(prefix + std::to_string(i) + ".png");
  // Into the disk cache, as an earlier visit would have left them.
  int stored = 0;
  for (const auto& u : urls)
    loader.loadImage(u, {}, [&](const qvb::ui::ImagePtr& image) { stored += image ? 1 : 0; });
  if (!runUntil(
          loop, [&] { return stored == count; }, 60)) {
    std::fprintf(stderr, "qvb-bench-media: the photos did not load from %s\n", prefix.c_str());
    return 1;
  }
  qvb::ImageLoaderPhotoSource source(loader);
  std::vector<double> times;
  for (int r = 0; r < runs; ++r) {
    loader.clearMemory();
    double start = loop.now();
    int shown = 0;
    bool failed = false;
    // One page after the other: the next asks once the previous shows.
    std::function<void()> page = [&] {
      const std::string& u = urls[static_cast<std::size_t>(shown)];
      source.isOnDisk(u, [&, u](bool onDisk) {
        if (!onDisk) failed = true;
        source.load(*qvb::fnd::Url::parse(u), {}, [&](qvb::ui::ImagePtr image) {
          if (!image) failed = true;
          if (++shown < count) page();
        });
      });
    };
    page();
    if (!runUntil(
            loop, [&] { return failed || shown == count; }, 60) ||
        failed) {
      std::fprintf(stderr, "qvb-bench-media: a page did not show its picture from the disk cache\n");
      return 1;
    }
    times.push_back(loop.now() - start);
  }
  std::printf("median %.4f\n", median(times));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  const bool isPress = args.size() == 3 && args[0] == "press" && std::atoi(args[2].c_str()) > 0;
  const bool isPhotos = args.size() == 4 && args[0] == "photos" && std::atoi(args[2].c_str()) > 0 &&
                        std::atoi(args[3].c_str()) > 0;
  if (!isPress && !isPhotos) {
    std::fputs("usage: qvb-bench-media press URL RUNS | photos URL-PREFIX COUNT RUNS\n", stderr);
    return 2;
  }
  const qvb::bench::BenchFolder folder("media");
  std::shared_ptr<qvb::fnd::RunLoop> loop = qvb::fnd::makeMainRunLoop();
  int status;
  {
    qvb::AppContext ctx(folder.contextOptions(loop));
    qvb::AppContext::Scope scope(ctx);
    status = isPress ? press(*loop, args[1], std::atoi(args[2].c_str()))
                     : photos(*loop, args[1], std::atoi(args[2].c_str()), std::atoi(args[3].c_str()));
  }
  return status;
}
