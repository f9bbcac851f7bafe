#include "support/LogCapture.h"

#include <algorithm>

#include "foundation/Log.h"

namespace qvb::test {

// The live captures of each stream. The platform holds one sink per stream,
// installed while any capture of it lives, which hands each line to all.
struct CaptureRegistry {
  // Held while a sink is installed or removed, never inside a sink: a sink
  // runs under the platform's lock, and installing takes that lock.
  std::mutex installing;
  // Held inside the sinks while they hand a line out.
  std::mutex mutex;
  std::vector<LogCapture*> live[2];

  static CaptureRegistry& shared() {
    static CaptureRegistry registry;
    return registry;
  }

  static void install(LogCapture::Stream stream, fnd::LogSink sink) {
    if (stream == LogCapture::Log)
      fnd::setLogSink(std::move(sink));
    else
      fnd::setTraceSink(std::move(sink));
  }

  void dispatch(LogCapture::Stream stream, std::string_view line) {
    std::lock_guard lock(mutex);
    for (LogCapture* capture : live[stream]) capture->take(line);
  }
};

LogCapture::LogCapture(Stream stream, Observer observer) : stream_(stream), observer_(std::move(observer)) {
  auto& registry = CaptureRegistry::shared();
  std::lock_guard installing(registry.installing);
  bool first;
  {
    std::lock_guard lock(registry.mutex);
    first = registry.live[stream_].empty();
    registry.live[stream_].push_back(this);
  }
  if (first)
    CaptureRegistry::install(stream_, [stream = stream_](std::string_view line) {
      CaptureRegistry::shared().dispatch(stream, line);
    });
}

LogCapture::~LogCapture() {
  auto& registry = CaptureRegistry::shared();
  std::lock_guard installing(registry.installing);
  bool last;
  {
    std::lock_guard lock(registry.mutex);
    auto& live = registry.live[stream_];
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
    last = live.empty();
  }
  if (last) CaptureRegistry::install(stream_, {});
}

void LogCapture::take(std::string_view line) {
  {
    std::lock_guard lock(mutex_);
    lines_.emplace_back(line);
  }
  if (observer_) observer_(line);
}

std::vector<std::string> LogCapture::lines() const {
  std::lock_guard lock(mutex_);
  return lines_;
}

std::size_t LogCapture::size() const {
  std::lock_guard lock(mutex_);
  return lines_.size();
}

bool LogCapture::contains(std::string_view text) const { return count(text) > 0; }

int LogCapture::count(std::string_view text) const {
  std::lock_guard lock(mutex_);
  return static_cast<int>(std::count_if(lines_.begin(), lines_.end(), [&](const std::string& line) {
    return line.find(text) != std::string::npos;
  }));
}

void LogCapture::clear() {
  std::lock_guard lock(mutex_);
  lines_.clear();
}

}  // namespace qvb::test
