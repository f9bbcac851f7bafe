#pragma once
// The one place where the web engine's load errors become the codes the
// system speaks (web::errors). Free of GTK headers so tests can read it.

#include <string>
#include <string_view>

#include "web/WebTypes.h"

namespace qvb::web::engine {

// `domain` is the name of the engine error's GLib domain ("WebKitNetworkError",
// "WebKitPolicyError", "g-io-error-quark", "g-resolver-error-quark",
// "g-tls-error-quark", "soup-session-error-quark"), `code` its code.
//
//   engine error                                   → system error
//   WebKitNetworkError CANCELLED, GIO CANCELLED    → -999  cancelled
//   WebKitPolicyError FRAME_LOAD_INTERRUPTED...    →  102  frame load interrupted
//   WebKitPolicyError CANNOT_SHOW_MIME_TYPE / URI  →  100 / 101
//   WebKitPolicyError CANNOT_USE_RESTRICTED_PORT   →  103
//   WebKitNetworkError UNKNOWN_PROTOCOL            → -1002 unsupported URL
//   WebKitNetworkError FILE_DOES_NOT_EXIST         → -1100
//   GIO NETWORK_UNREACHABLE, NOT_CONNECTED         → -1009 not connected to the internet
//   GIO HOST_NOT_FOUND, resolver NOT_FOUND/TEMP    → -1003 cannot find host
//   GIO CONNECTION_REFUSED, HOST_UNREACHABLE       → -1004 cannot connect to host
//   GIO CONNECTION_CLOSED (broken pipe, reset),
//       PARTIAL_INPUT, CLOSED                      → -1005 connection lost
//   GIO TIMED_OUT                                  → -1001 timed out
//   soup TOO_MANY_REDIRECTS                        → -1007
//   soup PARSING / ENCODING / REDIRECT_*           → -1011 bad server response
//   TLS BAD_CERTIFICATE                            → -1202 untrusted certificate
//   other TLS errors                               → -1200 secure connection failed
//   anything else                                  → -1    unknown
// While the system sees no network (`networkAvailable` false), a failure
// to reach a host, whatever its error, is -1009, as the phone says it;
// cancellations, policy errors, unsupported addresses and missing files stay.
Error mapEngineError(std::string_view domain, int code, std::string message, std::string failingUrl,
                     bool networkAvailable = true);

}  // namespace qvb::web::engine
