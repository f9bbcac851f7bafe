/*
 * Sends the POST requests of the face cloud client and sorts the outcomes into one completion
 * call. postDataWithPath builds the request, asks for reachability and then sends it; answer
 * checks the result in turn for transport, status and content type. A caller sees an error or
 * nullopt, together with the body where there is one.
 */
#include "services/face/NetManager.h"

#include <algorithm>

#include "core/AppContext.h"
#include "shell/DataRequest.h"

namespace qvb {

NetManager& NetManager::sharedInstance() { return AppContext::current().shared<NetManager>(); }

const std::vector<std::string>& NetManager::acceptableContentTypes() {
  static const std::vector<std::string> kTypes = {
      "text/json", "text/javascript", "application/json",     "text/plain",
      "text/html", "application/xml", "application/xhtml+xml"};
  return kTypes;
}

void NetManager::postDataWithPath(const std::string& path, const fnd::Value& parameters,
                                  const Completion& completion) {
  fnd::HttpRequest request;
  request.method = "POST";
  request.url = path;
  request.timeout = kTimeout;
  request.maxBodyBytes = kMaxReplyBytes;
  // The token request is a form and the others are JSON. The test looks at the end of the address,
  // so a query added to the token address would switch it to JSON.
  if (path.ends_with("oauth/2.0/token")) {
    request.headers.set("Content-Type", "application/x-www-form-urlencoded");
    request.body = DataRequest::formBody(parameters);
  } else {
    request.headers.set("Content-Type", "application/json");
    // Compact JSON; invalid UTF-8 is replaced instead of making dump throw.
    request.body = parameters.dump(-1, ' ', false, fnd::Value::error_handler_t::replace);
  }
  AppContext& ctx = ctx_;
  // The closure captures the context and not this object. It is mutable so that the request can be
  // moved on to send; a const capture would be copied, body included.
  ctx.reachability().currentStatus(ctx.runLoop(), [&ctx, request = std::move(request),
                                                   completion](fnd::Reachability::Status status) mutable {
    // Offline, the completion gets an error at once and nothing is sent.
    if (status == fnd::Reachability::Status::NotReachable) {
      completion(DataRequest::noNetworkError(), "");
      return;
    }
    ctx.httpClient().send(std::move(request),
                          [completion](const std::shared_ptr<const fnd::HttpOperation>&,
                                       const fnd::HttpResult& result) { answer(result, completion); });
  });
}

// The order matters: the response is dereferenced after ok has been checked. A 404 gives
// BadServerResponse with the text 404, and a 200 of type image/png gives CannotDecodeContentData;
// both still pass the body on.
void NetManager::answer(const fnd::HttpResult& result, const Completion& completion) {
  if (!result.ok()) {
    completion(result.error, "");
    return;
  }
  const fnd::HttpResponse& response = *result.response;
  if (response.status < 200 || response.status > 299) {
    completion(fnd::urlError(fnd::UrlError::BadServerResponse, std::to_string(response.status)),
               response.body);
    return;
  }
  const auto& types = acceptableContentTypes();
  if (std::find(types.begin(), types.end(), response.contentType()) == types.end()) {
    completion(fnd::urlError(fnd::UrlError::CannotDecodeContentData, response.contentType()), response.body);
    return;
  }
  completion(std::nullopt, response.body);
}

}  // namespace qvb
