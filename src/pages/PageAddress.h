#pragma once
// Addresses that servers, codes and pages hand to the native pages (row,
// item, category and menu links, scanned texts). An empty one does nothing;
// one that would open a local file, run script or show raw data ("file:",
// "data:", "javascript:", "about:", "blob:") or is no URL at all is refused
// with one log line; the rest goes on. Member links carry login tokens, so
// what is logged or traced of an address is only its scheme, host and path.

#include <optional>
#include <string>
#include <string_view>

namespace qvb {

// The address to open, or nullopt (logged for `who` unless it was empty).
std::optional<std::string> pageLink(std::string_view text, std::string_view who);

// "scheme://host:port/path" of an address: no credentials, query or
// fragment; an opaque one ("tel:…") gives its scheme alone, one without a
// scheme its path alone.
std::string addressForLog(std::string_view text);

// `address` with every "*" replaced by `param`, whose "#", "?", "&", "=",
// "+", blanks and control characters are percent-encoded first: a page's
// param comes from a link and must not add parameters to a request.
std::string replaceStar(std::string_view address, std::string_view param);

}  // namespace qvb
