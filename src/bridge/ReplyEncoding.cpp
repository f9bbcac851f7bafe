#include "bridge/ReplyEncoding.h"

#include <cstdio>

#include "foundation/Text.h"

namespace qvb {

std::string encodeReplyParameter(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 8);
  for (std::size_t i = 0; i < text.size();) {
    char32_t cp = fnd::decodeUtf8(text, i);
    switch (cp) {
      case '\\':
        out += "\\\\";
        continue;
      case '\'':
        out += "\\'";
        continue;
      case '\n':
        out += "\\n";
        continue;
      case '\r':
        out += "\\r";
        continue;
      default:
        break;
    }
    // Line and paragraph separators end a literal in older engines; the
    // control characters are escaped so the script stays printable.
    if (cp < 0x20 || (cp >= 0x7F && cp <= 0x9F) || cp == 0x2028 || cp == 0x2029) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04X", static_cast<unsigned>(cp));
      out += escape;
      continue;
    }
    fnd::appendUtf8(out, cp);
  }
  return out;
}

}  // namespace qvb
