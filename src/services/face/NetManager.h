#pragma once
// The face cloud's small HTTP layer: POSTs a request (a form for the token,
// JSON for everything else) and hands back the reply's raw bytes. One per
// process. Main thread.

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "foundation/HttpClient.h"
#include "foundation/Value.h"

namespace qvb {

class AppContext;

class NetManager {
 public:
  // The error (nullopt on success) and the bytes received, if any.
  using Completion = std::function<void(const std::optional<fnd::HttpError>& error, const std::string& data)>;

  explicit NetManager(AppContext& ctx) : ctx_(ctx) {}
  static NetManager& sharedInstance();

  // POSTs `parameters` to `path` (the full address): form-encoded when the
  // address ends with "oauth/2.0/token", else as a JSON body. Like every
  // request of the app it starts after the reachability test (no network:
  // DataRequest's "NetWorkWrong" error), which answers in the order asked,
  // so requests go out in that order; neither holds a shared queue. A status outside 2xx or a content
  // type outside the accepted ones is an error that still carries the body.
  // The completion runs on the main queue.
  void postDataWithPath(const std::string& path, const fnd::Value& parameters, const Completion& completion);

  // The content types a reply may have.
  static const std::vector<std::string>& acceptableContentTypes();
  // Seconds a request may take, all of it.
  static constexpr double kTimeout = 20;
  // The longest reply body taken; the cloud's answers are small JSON objects.
  static constexpr std::size_t kMaxReplyBytes = 1u << 20;

 private:
  // The reply's checks, then the completion.
  static void answer(const fnd::HttpResult& result, const Completion& completion);

  AppContext& ctx_;
};

}  // namespace qvb
