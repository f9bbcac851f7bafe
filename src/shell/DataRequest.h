#pragma once
// The one helper through which the app talks to the builder platform's
// servers and to the customer's JSON interfaces: a GET carrying the user's
// cookie and a POST of form fields, both answering with parsed JSON. Every
// block runs on the main queue.

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "foundation/HttpClient.h"
#include "foundation/Value.h"

namespace qvb {

class DataRequest {
 public:
  // The client's operation for the request; callers keep it only as a token.
  // Null for the "no network" failure, when nothing was sent.
  using Handle = std::shared_ptr<const fnd::HttpOperation>;
  using Success = std::function<void(Handle request, const fnd::Value& reply)>;
  using Failure = std::function<void(Handle request, const fnd::HttpError& error)>;

  // The whole request's limit, in seconds: the platform's default.
  static constexpr double kTimeout = 60;
  // The longest reply body taken; a longer one fails the request
  // (UrlError::DataLengthExceedsMaximum) before any of it is parsed. The
  // native pages' lists stay far below it.
  static constexpr std::size_t kMaxReplyBytes = 8u << 20;

  // Domain "NetWorkWrong", code -1, text "网络已断开".
  static fnd::HttpError noNetworkError();

  // True when the reachability test of the configured host finds it reachable
  // through Wi-Fi or a cellular network; no request is sent. May block on
  // name resolution.
  bool isExistenceNetwork() const;

  // GET, accepting only "text/html" replies. The user's cookie text goes along
  // as the "Cookie" header only to a host the cookies belong to.
  void getForUrl(const std::string& url, Success success, Failure failure) const;
  // POST of `dic` (a dictionary, or null for no fields) as an
  // "application/x-www-form-urlencoded" body; accepts JSON, plain text and
  // HTML replies.
  void PostForUrl(const std::string& url, const fnd::Value& dic, Success success, Failure failure) const;

  // The form body of `fields`: UTF-8 percent-encoding, keys in ascending
  // order, a nested dictionary's fields as key[subkey], an array's elements as
  // key[], a null as the bare name.
  static std::string formBody(const fnd::Value& fields);
};

}  // namespace qvb
