/*
 * Turns an engine load error, given as a GLib domain name and a code, into one of the web::errors
 * codes and wraps it in an Error. mapEngineError is the way in: it asks mapCode for the code,
 * which first picks a table by domain and then a case by code, and afterwards lets a missing
 * network override the answer. Nothing is kept between calls. A domain with no table comes out as
 * kUnknown.
 */
#include "web/engine/EngineErrors.h"

#include <gio/gio.h>
#include <libsoup/soup.h>
#include <webkit2/webkit2.h>

namespace qvb::web::engine {

namespace {

long long mapCode(std::string_view domain, int code) {
  // Compares the characters of the two names, not their addresses, so the caller may pass a copy
  // of the domain name.
  if (domain == g_quark_to_string(WEBKIT_NETWORK_ERROR)) {
    switch (code) {
      case WEBKIT_NETWORK_ERROR_CANCELLED:
        return errors::kCancelled;
      case WEBKIT_NETWORK_ERROR_UNKNOWN_PROTOCOL:
        return errors::kUnsupportedUrl;
      case WEBKIT_NETWORK_ERROR_FILE_DOES_NOT_EXIST:
        return errors::kFileDoesNotExist;
      default:
        return errors::kUnknown;
    }
  }
  if (domain == g_quark_to_string(WEBKIT_POLICY_ERROR)) {
    switch (code) {
      case WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE:
        return errors::kFrameLoadInterrupted;
      case WEBKIT_POLICY_ERROR_CANNOT_SHOW_MIME_TYPE:
        return errors::kCannotShowMimeType;
      case WEBKIT_POLICY_ERROR_CANNOT_SHOW_URI:
        return errors::kCannotShowUrl;
      case WEBKIT_POLICY_ERROR_CANNOT_USE_RESTRICTED_PORT:
        return errors::kCannotUseRestrictedPort;
      default:
        return errors::kUnknown;
    }
  }
  if (domain == g_quark_to_string(G_IO_ERROR)) {
    switch (code) {
      case G_IO_ERROR_CANCELLED:
        return errors::kCancelled;
      case G_IO_ERROR_NETWORK_UNREACHABLE:
      case G_IO_ERROR_NOT_CONNECTED:
        return errors::kNotConnectedToInternet;
      case G_IO_ERROR_HOST_NOT_FOUND:
        return errors::kCannotFindHost;
      case G_IO_ERROR_CONNECTION_REFUSED:
      case G_IO_ERROR_HOST_UNREACHABLE:
        return errors::kCannotConnectToHost;
      // GLib gives its broken pipe error the same number as this one, so the case takes both;
      // naming the other as well would be a duplicate case.
      case G_IO_ERROR_CONNECTION_CLOSED:
      case G_IO_ERROR_PARTIAL_INPUT:
      case G_IO_ERROR_CLOSED:
        return errors::kNetworkConnectionLost;
      case G_IO_ERROR_TIMED_OUT:
        return errors::kTimedOut;
      default:
        return errors::kUnknown;
    }
  }
  // The code is not looked at: a name that does not exist and a resolver that failed for the
  // moment give the same answer.
  if (domain == g_quark_to_string(G_RESOLVER_ERROR)) return errors::kCannotFindHost;
  if (domain == g_quark_to_string(G_TLS_ERROR))
    return code == G_TLS_ERROR_BAD_CERTIFICATE ? errors::kServerCertificateUntrusted
                                               : errors::kSecureConnectionFailed;
  if (domain == g_quark_to_string(SOUP_SESSION_ERROR)) {
    switch (code) {
      case SOUP_SESSION_ERROR_TOO_MANY_REDIRECTS:
        return errors::kTooManyRedirects;
      case SOUP_SESSION_ERROR_PARSING:
      case SOUP_SESSION_ERROR_ENCODING:
      case SOUP_SESSION_ERROR_REDIRECT_NO_LOCATION:
      case SOUP_SESSION_ERROR_REDIRECT_BAD_URI:
        return errors::kBadServerResponse;
      default:
        return errors::kUnknown;
    }
  }
  return errors::kUnknown;
}

}  // namespace

Error mapEngineError(std::string_view domain, int code, std::string message, std::string failingUrl,
                     bool networkAvailable) {
  long long mapped = mapCode(domain, code);
  // The policy codes with a case of their own are positive (100 to 103), so `mapped < 0` leaves
  // them alone. kUnknown is negative and counts as a failure to reach a host. Offline, a timeout
  // (-1001) becomes -1009, while a cancellation (-999) stays.
  bool reachingAHost = mapped < 0 && mapped != errors::kCancelled && mapped != errors::kUnsupportedUrl &&
                       mapped != errors::kFileDoesNotExist;
  if (!networkAvailable && reachingAHost) mapped = errors::kNotConnectedToInternet;
  return Error::withCode(mapped, std::move(message), std::move(failingUrl));
}

}  // namespace qvb::web::engine
