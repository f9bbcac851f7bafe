#pragma once
// Operations on texts shared across the app: the link patterns of the native
// pages, URL percent coding and MD5. An empty text stands for a missing one.

#include <optional>
#include <string>
#include <string_view>

namespace qvb {

// Does `link` match the link pattern `regExp`: a pattern holding "*" is a
// case-insensitive regular expression searched anywhere in the link (an
// invalid one matches nothing); any other pattern must equal the link exactly.
bool getRegExpressResult(std::string_view link, std::string_view regExp);

// The part of `link` that stands where `regExp` has "*"; "" when nothing
// does. Positions count Unicode characters (code points), so a link with
// non-ASCII text is never cut inside a character.
std::string jiequRegExpressResult(std::string_view link, std::string_view regExp);

// Percent-encodes the UTF-8 bytes of everything except ASCII letters, digits,
// "-", "_", "." and "~".
std::string URLEncodedString(std::string_view text);
// Every escape replaced by its byte; nullopt when the bytes are not UTF-8 or
// a "%" does not start an escape.
std::optional<std::string> URLDecodedString(std::string_view text);
// MD5 of the UTF-8 bytes, 32 lower-case hexadecimal digits.
std::string md5String(std::string_view text);

}  // namespace qvb
