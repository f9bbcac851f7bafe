#pragma once
// A small reader of JavaScript single-quoted string literals, as an engine
// reads them, so a test can tell where a literal in a produced script ends
// and what text it carries.

#include <optional>
#include <string>
#include <string_view>

namespace qvb::test {

// Reads the literal whose opening quote is at `pos`; on success `pos` is
// just past the closing quote. nullopt when the literal is broken: no
// closing quote, a raw line terminator (LF, CR, U+2028, U+2029) or a bad
// escape.
inline std::optional<std::string> readSingleQuoted(std::string_view s, std::size_t& pos) {
  auto append = [](std::string& out, char32_t cp) {
    if (cp < 0x80) {
      out += char(cp);
    } else if (cp < 0x800) {
      out += char(0xC0 | (cp >> 6)), out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      out += char(0xE0 | (cp >> 12)), out += char(0x80 | ((cp >> 6) & 0x3F)), out += char(0x80 | (cp & 0x3F));
    } else {
      out += char(0xF0 | (cp >> 18)), out += char(0x80 | ((cp >> 12) & 0x3F));
      out += char(0x80 | ((cp >> 6) & 0x3F)), out += char(0x80 | (cp & 0x3F));
    }
  };
  auto hex = [&](std::size_t at, int n) -> std::optional<char32_t> {
    if (at + n > s.size()) return std::nullopt;
    char32_t v = 0;
    for (int k = 0; k < n; ++k) {
      char c = s[at + k];
      int d = c >= '0' && c <= '9'   ? c - '0'
              : c >= 'a' && c <= 'f' ? c - 'a' + 10
              : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                     : -1;
      if (d < 0) return std::nullopt;
      v = v * 16 + d;
    }
    return v;
  };
  if (pos >= s.size() || s[pos] != '\'') return std::nullopt;
  std::string out;
  char32_t pendingHigh = 0;
  auto flushHigh = [&] {
    if (pendingHigh) append(out, 0xFFFD), pendingHigh = 0;
  };
  std::size_t i = pos + 1;
  while (i < s.size()) {
    char c = s[i];
    if (c == '\'') {
      flushHigh();
      pos = i + 1;
      return out;
    }
    if (c == '\n' || c == '\r') return std::nullopt;
    if (s.substr(i, 3) == "\xE2\x80\xA8" || s.substr(i, 3) == "\xE2\x80\xA9") return std::nullopt;
    if (c != '\\') {
      flushHigh();
      out += c;
      ++i;
      continue;
    }
    if (++i >= s.size()) return std::nullopt;
    char e = s[i++];
    char32_t cp;
    switch (e) {
      case 'n':
        cp = '\n';
        break;
      case 'r':
        cp = '\r';
        break;
      case 't':
        cp = '\t';
        break;
      case 'b':
        cp = '\b';
        break;
      case 'f':
        cp = '\f';
        break;
      case 'v':
        cp = '\v';
        break;
      case '0':
        cp = 0;
        break;
      case '\n':
        continue;  // line continuation
      case 'x': {
        auto v = hex(i, 2);
        if (!v) return std::nullopt;
        cp = *v, i += 2;
        break;
      }
      case 'u': {
        auto v = hex(i, 4);
        if (!v) return std::nullopt;
        cp = *v, i += 4;
        break;
      }
      default:
        cp = static_cast<unsigned char>(e);
    }
    if (cp >= 0xD800 && cp <= 0xDBFF) {
      flushHigh();
      pendingHigh = cp;
      continue;
    }
    if (cp >= 0xDC00 && cp <= 0xDFFF && pendingHigh) {
      append(out, 0x10000 + ((pendingHigh - 0xD800) << 10) + (cp - 0xDC00));
      pendingHigh = 0;
      continue;
    }
    flushHigh();
    if (e != 'x' && e != 'u' && cp >= 0x80) {
      out += e;  // a backslash before a non-ASCII byte just keeps the byte
      continue;
    }
    append(out, cp);
  }
  return std::nullopt;
}

}  // namespace qvb::test
