/*
 * Tests links against patterns with "*", cuts out the part a "*" stands for, and wraps percent
 * coding and MD5 from the foundation library. A pattern ending in its only "*" is cut by counting
 * characters; any other is turned into a regular expression built from its last two fixed pieces.
 * The helpers count UTF-8 code points, so a cut falls between characters. The functions share no
 * state and may be called in any order.
 */
#include "shell/StringCategories.h"

#include <vector>

#include "foundation/Crypto.h"
#include "foundation/Regex.h"
#include "foundation/Url.h"

namespace qvb {

namespace {

// In UTF-8 every byte of a character after the first has the form 10xxxxxx, so counting the other
// bytes counts characters.
bool isContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

size_t codePointCount(std::string_view text) {
  size_t n = 0;
  for (char c : text)
    if (!isContinuationByte(c)) ++n;
  return n;
}

// Byte offset of the code point at `index`; nullopt when the text has fewer.
std::optional<size_t> byteOffsetOfCodePoint(std::string_view text, size_t index) {
  size_t seen = 0;
  for (size_t b = 0; b < text.size(); ++b) {
    if (isContinuationByte(text[b])) continue;
    if (seen == index) return b;
    ++seen;
  }
  // An index equal to the character count is the end of the text, not an error: a link as long as
  // the fixed part gives "".
  if (seen == index) return text.size();
  return std::nullopt;
}

// Returns one piece more than there are stars, so there is always a last piece: "a*" gives "a" and
// "".
std::vector<std::string_view> splitAtStars(std::string_view text) {
  std::vector<std::string_view> pieces;
  size_t start = 0;
  for (;;) {
    size_t star = text.find('*', start);
    if (star == std::string_view::npos) {
      pieces.push_back(text.substr(start));
      return pieces;
    }
    pieces.push_back(text.substr(start, star - start));
    start = star + 1;
  }
}

}  // namespace

bool getRegExpressResult(std::string_view link, std::string_view regExp) {
  if (link.empty() || regExp.empty()) return false;
  if (regExp.find('*') == std::string_view::npos) return link == regExp;
  auto re = fnd::Regex::compile(regExp, /*caseInsensitive=*/true);
  return re && re->search(link);
}

std::string jiequRegExpressResult(std::string_view link, std::string_view regExp) {
  if (link.empty() || regExp.empty()) return {};

  size_t star = regExp.find('*');
  if (star != std::string_view::npos && star == regExp.size() - 1) {
    // "address/*": the rest of the link from where "*" stands.
    auto from = byteOffsetOfCodePoint(link, codePointCount(regExp.substr(0, star)));
    return from ? std::string(link.substr(*from)) : std::string();
  }

  // The text between the last two fixed pieces, at least one character long.
  std::vector<std::string_view> pieces = splitAtStars(regExp);
  std::string expression;
  // "id=*&" becomes "(?<=id=).*.(?=&)", which takes "42" from "x?id=42&a=1". The match is greedy,
  // so with several "&" it runs to the last one. The pieces are not escaped and act as regular
  // expression syntax.
  if (pieces.size() >= 2) expression = "(?<=" + std::string(pieces[pieces.size() - 2]) + ").*.";
  expression += "(?=" + std::string(pieces.back()) + ")";

  auto re = fnd::Regex::compile(expression);
  if (!re) return {};
  auto match = re->firstMatch(link);
  return match ? match->whole.text : std::string();
}

std::string URLEncodedString(std::string_view text) {
  return fnd::percentEncode(text, fnd::UrlCharacterSet::unreserved());
}

std::optional<std::string> URLDecodedString(std::string_view text) { return fnd::percentDecode(text); }

std::string md5String(std::string_view text) { return fnd::md5Hex(text); }

}  // namespace qvb
