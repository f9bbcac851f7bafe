#pragma once
// The platform's log: one line per call to standard error, stamped with the
// time and the process, with no levels.

#include <functional>
#include <string>
#include <string_view>

namespace qvb::fnd {

void log(std::string_view message);

// Tests capture the log; an empty sink restores standard error.
using LogSink = std::function<void(std::string_view line)>;
void setLogSink(LogSink sink);

// What a person would see or an outside party would receive, for
// `qvb-app --trace` and tests. One event a line; the default sink drops it.
void trace(std::string_view event);
void setTraceSink(LogSink sink);

}  // namespace qvb::fnd
