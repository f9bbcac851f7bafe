#pragma once
// The one place that turns a reply's text into script: the body of a
// single-quoted JavaScript string literal that nothing in the text can end.

#include <string>
#include <string_view>

namespace qvb {

// Backslash, single quote, line feed, carriage return, U+2028, U+2029 and
// every other control character (C0, DEL, C1) become escapes; everything
// else is kept. Ill-formed UTF-8 becomes U+FFFD, so the page never sees
// bytes the engine would have to guess at.
std::string encodeReplyParameter(std::string_view text);

}  // namespace qvb
