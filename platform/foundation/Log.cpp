#include "foundation/Log.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <mutex>

namespace qvb::fnd {

namespace {

std::mutex& sinkMutex() {
  static std::mutex m;
  return m;
}
LogSink& logSink() {
  static LogSink s;
  return s;
}
LogSink& traceSink() {
  static LogSink s;
  return s;
}

std::string stamp() {
  using namespace std::chrono;
  auto now = system_clock::now();
  std::time_t t = system_clock::to_time_t(now);
  auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm tm{};
  localtime_r(&t, &tm);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d.%03d qvb[%d]", tm.tm_year + 1900,
                tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(ms),
                static_cast<int>(getpid()));
  return buf;
}

}  // namespace

void log(std::string_view message) {
  std::lock_guard lock(sinkMutex());
  if (logSink()) {
    logSink()(message);
    return;
  }
  std::string line = stamp();
  line += ' ';
  line += message;
  line += '\n';
  std::fwrite(line.data(), 1, line.size(), stderr);
}

void setLogSink(LogSink sink) {
  std::lock_guard lock(sinkMutex());
  logSink() = std::move(sink);
}

void trace(std::string_view event) {
  std::lock_guard lock(sinkMutex());
  if (traceSink()) traceSink()(event);
}

void setTraceSink(LogSink sink) {
  std::lock_guard lock(sinkMutex());
  traceSink() = std::move(sink);
}

}  // namespace qvb::fnd
