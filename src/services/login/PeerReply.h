#pragma once
// Reading the outside platforms' replies: every one is treated as untrusted
// text, and anything but the expected JSON object counts as a failure.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/HttpClient.h"
#include "foundation/Value.h"

namespace qvb {

class PeerReply {
 public:
  PeerReply() = delete;

  // The reply body as a JSON object; nullopt for an error, a status outside
  // 200-299, a body that is not JSON or not an object.
  static std::optional<fnd::Value> object(const fnd::HttpResult& result);
  static std::optional<fnd::Value> object(std::string_view body);
  // QQ's "/oauth2.0/me" reply: a JSONP call "callback( {...} );" or the
  // object itself. nullopt when neither parses to an object.
  static std::optional<fnd::Value> jsonpObject(std::string_view body);
  // A value written as text: a text as it is, a number in decimal, a
  // boolean "1"/"0"; nullopt for null, objects and arrays.
  static std::optional<std::string> text(const fnd::Value* value);
  // An address with `query` appended: "?" + query, or "&" + query when it
  // already has a query.
  static std::string withQuery(const std::string& base, const std::string& query);
  // The longest reply body taken from an outside platform's server: its
  // answers are small JSON objects.
  static constexpr std::size_t kMaxReplyBytes = 1u << 20;
  // A plain GET of `url`, its reply capped at kMaxReplyBytes.
  static fnd::HttpRequest get(std::string url);
  // A value escaped for a URL query (everything outside the unreserved set).
  static std::string escaped(std::string_view value);
};

}  // namespace qvb
