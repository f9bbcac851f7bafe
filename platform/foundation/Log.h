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
// `qvb-app --trace` and tests. One event a line, whatever outside text or
// address it carries: the event is passed through traceEscape. The default
// sink drops it.
void trace(std::string_view event);

// The text with every character that could break a line or hide text
// written out: "\n", "\r", "\t", the other control characters (C0, DEL
// and C1) as "\u00XX", and the line and paragraph separators as "\u2028"
// and "\u2029". Everything else, backslashes included, stays.
std::string traceEscape(std::string_view text);
void setTraceSink(LogSink sink);

}  // namespace qvb::fnd
