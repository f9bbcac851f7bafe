#pragma once
// How texts appear inside trace events: quoted, with quotes and backslashes
// escaped, and line breaks and the other invisible characters written out
// (fnd::traceEscape), so that an event stays on one line and shows its text
// as it is.

#include <string>
#include <string_view>

#include "foundation/Log.h"

namespace qvb::ui {

inline std::string traceQuote(std::string_view text) {
  std::string quoted;
  quoted.reserve(text.size());
  for (char c : text) {
    if (c == '"' || c == '\\') quoted += '\\';
    quoted += c;
  }
  return "\"" + fnd::traceEscape(quoted) + "\"";
}

// A number in its shortest plain form: 93.75, 0, 0.5.
std::string traceNumber(double value);

// A button title in brackets, line breaks escaped.
inline std::string traceButton(std::string_view title) {
  std::string q = traceQuote(title);
  return "[" + q.substr(1, q.size() - 2) + "]";
}

}  // namespace qvb::ui
