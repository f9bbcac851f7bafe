#pragma once
// The one set of rules for addresses that come from outside the app: from
// servers (the promotion and red-packet replies, native page rows), payloads
// (pushes), other apps (deep links) and pages. Every place that loads such an
// address in the app asks loadableAddress, and every log or trace line of an
// address writes addressForLog, so member links' tokens and a link's query
// never reach the log. Any thread.

#include <optional>
#include <string>
#include <string_view>

#include "foundation/Url.h"
#include "foundation/Value.h"

namespace qvb::fnd {

// Why `text` may not load in the app, or nullopt when it may: refused are
// blanks and control characters (ASCII or not, and ill-formed UTF-8), a text
// that is no absolute URL, and the schemes that would open a local file, run
// script or show raw data ("file", "data", "javascript", "about", "blob").
// Any other scheme goes on to what its caller does with it.
std::optional<std::string> addressRefusal(std::string_view text);

// The address to load, or nullopt: an empty text silently, a refused one
// with one log line naming `who`.
std::optional<std::string> loadableAddress(std::string_view text, std::string_view who);

// "file", "data", "javascript", "about" or "blob" (in lower case): what would
// open a local file, run script or show raw data.
bool isLocalContentScheme(std::string_view scheme);

// A blank, a control character (C0, DEL, C1), an invisible format mark
// (U+200B to U+200F, the bidirectional embeddings, U+FEFF) or a byte that
// is not well-formed UTF-8: readers disagree on what an address holding one
// names.
bool hasBlankOrControl(std::string_view text);

// "scheme://host:port/path" of an address, as every log and trace line
// shows one: no user information, query or fragment. An opaque address
// ("tel:…", "javascript:…") gives its scheme alone, one without a scheme its
// path alone.
std::string addressForLog(std::string_view text);

// A copy of `value` (a push's payload, say) fit for a log or trace line:
// every text in it that is an address ("scheme://…", or an absolute URL
// such as "tel:1"), at any depth, written as addressForLog writes it; keys
// and other values as they are.
Value valueForLog(const Value& value);

// Whether code or style fetched from `url` may run in the app's pages:
// https, or http to this machine (so tests and the demo can serve it).
bool isSecureContextAddress(std::string_view url);

}  // namespace qvb::fnd
