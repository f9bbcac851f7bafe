/*
 * Turns messages and trace events into single escaped lines and delivers them to a replaceable
 * sink. log() falls back to standard error when no sink is set, while trace() drops its event.
 * Both escape the text before they take the one mutex that guards the two sinks, and they call the
 * sink with it held. A sink must therefore not call log(), trace() or a setter, or it would block
 * on itself.
 */
#include "foundation/Log.h"

#include <unistd.h>

#include <atomic>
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
// Starts empty, which log() reads as standard error. Use it only under sinkMutex().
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
  // Keeps the part below a second: 1234567 ms since the epoch gives 567.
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

// Control characters are written out as the trace writes them, so one call
// stays one line: a server's text with a line break would forge a line.
void log(std::string_view message) {
  const std::string escaped = traceEscape(message);
  std::lock_guard lock(sinkMutex());
  if (logSink()) {
    logSink()(escaped);
    return;
  }
  std::string line = stamp();
  line += ' ';
  line += escaped;
  line += '\n';
  // The whole line goes out in one call under the mutex, so lines from different threads do not
  // mix.
  std::fwrite(line.data(), 1, line.size(), stderr);
}

void setLogSink(LogSink sink) {
  std::lock_guard lock(sinkMutex());
  logSink() = std::move(sink);
}

std::string traceEscape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  auto escaped = [&](unsigned code) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "\\u%04x", code);
    out += buf;
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    auto c = static_cast<unsigned char>(text[i]);
    if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c < 0x20 || c == 0x7f) {
      escaped(c);
    } else if (c == 0xc2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
               static_cast<unsigned char>(text[i + 1]) <= 0x9f) {
      escaped(static_cast<unsigned char>(text[++i]));  // C1: U+0080 to U+009F
    } else if (c == 0xe2 && i + 2 < text.size() && text[i + 1] == '\x80' &&
               (text[i + 2] == '\xa8' || text[i + 2] == '\xa9')) {
      // The bytes e2 80 a8 and e2 80 a9 are the line and paragraph separators; the loop's own step
      // accounts for the third byte.
      escaped(text[i + 2] == '\xa8' ? 0x2028 : 0x2029);
      i += 2;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

namespace {
// Set with the sink: without one, an event is dropped before it is escaped.
std::atomic<bool> traceOn{false};
}  // namespace

void trace(std::string_view event) {
  if (!traceOn.load(std::memory_order_acquire)) return;
  std::string line = traceEscape(event);
  std::lock_guard lock(sinkMutex());
  // Tested again under the lock, as the sink may have been removed since the flag was read.
  if (traceSink()) traceSink()(line);
}

void setTraceSink(LogSink sink) {
  std::lock_guard lock(sinkMutex());
  traceOn.store(static_cast<bool>(sink), std::memory_order_release);
  traceSink() = std::move(sink);
}

}  // namespace qvb::fnd
