#pragma once
// How texts appear inside trace events: quoted, with quotes, backslashes and
// line breaks escaped so that an event stays on one line.

#include <string>
#include <string_view>

namespace qvb::ui {

inline std::string traceQuote(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        out += c;
    }
  }
  return out + "\"";
}

// A button title in brackets, line breaks escaped.
inline std::string traceButton(std::string_view title) {
  std::string q = traceQuote(title);
  return "[" + q.substr(1, q.size() - 2) + "]";
}

}  // namespace qvb::ui
