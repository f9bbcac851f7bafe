// Fuzzes the readers of addresses and texts that come from pages, servers and
// the configuration: the URL split and parser, the security origin taken from
// an address or read as the engine writes it, the scheme test, percent
// decoding and the text module's UTF-8 and trim.
//
// Beyond not crashing, each reader keeps its promise: the split gives the
// text back, a repaired text is UTF-8, a trim is a part of its text, and an
// origin written out never reads back as another origin.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/Text.h"
#include "foundation/Url.h"
#include "web/SecurityOrigin.h"

namespace {

using qvb::fnd::UrlParts;

void checkSplit(std::string_view text) {
  UrlParts parts = UrlParts::split(text);
  std::string whole;
  if (!parts.scheme.empty()) whole += std::string(parts.scheme) + ":";
  if (parts.authority) whole += "//" + std::string(*parts.authority);
  whole += parts.path;
  if (parts.query) whole += "?" + std::string(*parts.query);
  if (parts.fragment) whole += "#" + std::string(*parts.fragment);
  if (whole != text) __builtin_trap();
}

void checkOrigin(std::string_view text) {
  using qvb::web::SecurityOrigin;
  for (const SecurityOrigin& origin : {SecurityOrigin::ofUrl(text), SecurityOrigin::parse(text)}) {
    if (origin.isOpaque()) continue;
    SecurityOrigin back = SecurityOrigin::parse(origin.toString());
    // Refusing is safe; naming another origin is not.
    if (!back.isOpaque() && back != origin) __builtin_trap();
  }
}

void checkText(std::string_view text) {
  if (!qvb::fnd::isValidUtf8(qvb::fnd::replaceInvalidUtf8(text))) __builtin_trap();
  std::string_view trimmed = qvb::fnd::trimWhitespaceAndNewlines(text);
  if (!trimmed.empty() &&
      (trimmed.data() < text.data() || trimmed.data() + trimmed.size() > text.data() + text.size()))
    __builtin_trap();
  if (auto decoded = qvb::fnd::percentDecode(text)) {
    if (!qvb::fnd::isValidUtf8(*decoded)) __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  checkSplit(text);
  checkOrigin(text);
  checkText(text);
  (void)qvb::fnd::Url::schemeOf(text);
  if (auto url = qvb::fnd::Url::parse(text)) {
    // What the parser writes back is a URL again.
    if (!qvb::fnd::Url::parse(url->absoluteString())) __builtin_trap();
    (void)url->resolve(text);
  }
  return 0;
}
