#include "shell/DataRequest.h"

#include <utility>
#include <vector>

#include "core/AppContext.h"
#include "foundation/Url.h"
#include "services/social/UserManager.h"

namespace qvb {

namespace {

const std::vector<std::string> kGetTypes = {"text/html"};
const std::vector<std::string> kPostTypes = {"application/json", "text/json", "text/plain", "text/html"};

// Everything but the unreserved characters of RFC 3986 is escaped, brackets
// of the field names included.
std::string percentEncode(std::string_view text) {
  return fnd::percentEncode(text, fnd::UrlCharacterSet::unreserved());
}

// "name[key]", the field of a nested dictionary's member.
std::string fieldOf(const std::string& name, const std::string& key) {
  std::string field = name;
  field += '[';
  field += key;
  field += ']';
  return field;
}

void addPairs(const std::string& name, const fnd::Value& value, std::vector<std::string>& pairs) {
  if (value.is_object()) {
    // nlohmann keeps object keys sorted, which is the ascending order wanted.
    for (const auto& [key, member] : value.items())
      addPairs(name.empty() ? key : fieldOf(name, key), member, pairs);
  } else if (value.is_array()) {
    for (const auto& element : value) addPairs(name + "[]", element, pairs);
  } else if (value.is_null()) {
    pairs.push_back(percentEncode(name));
  } else if (auto text = fnd::textValue(&value)) {
    pairs.push_back(percentEncode(name) + "=" + percentEncode(*text));
  }
}

// The reachability test, then the request, whose reply is checked and handed
// to a block on the main queue; neither holds a shared queue.
void start(AppContext& ctx, fnd::HttpRequest request, const std::vector<std::string>& acceptable,
           DataRequest::Success success, DataRequest::Failure failure) {
  request.timeout = DataRequest::kTimeout;
  request.maxBodyBytes = DataRequest::kMaxReplyBytes;
  ctx.reachability().currentStatus(
      ctx.runLoop(), [&ctx, request = std::move(request), &acceptable, success = std::move(success),
                      failure = std::move(failure)](fnd::Reachability::Status status) mutable {
        if (status == fnd::Reachability::Status::NotReachable) {
          if (failure) failure(nullptr, DataRequest::noNetworkError());
          return;
        }
        ctx.httpClient().send(
            std::move(request),
            [&acceptable, success, failure](const DataRequest::Handle& op, const fnd::HttpResult& result) {
              if (!result.ok()) {
                if (failure) failure(op, *result.error);
                return;
              }
              auto reply = fnd::decodeJsonReply(*result.response, acceptable);
              if (reply.error) {
                if (failure) failure(op, *reply.error);
              } else if (success) {
                success(op, *reply.value);
              }
            });
      });
}

}  // namespace

fnd::HttpError DataRequest::noNetworkError() { return fnd::HttpError{"NetWorkWrong", -1, "网络已断开"}; }

bool DataRequest::isExistenceNetwork() const { return AppContext::current().reachability().isReachable(); }

void DataRequest::getForUrl(const std::string& url, Success success, Failure failure) const {
  AppContext& ctx = AppContext::current();
  fnd::HttpRequest request;
  request.method = "GET";
  request.url = url;
  // Read here rather than on the queue: the user state belongs to the caller's context.
  // The client's own store sends its cookies itself: the user state adds only the others.
  std::string cookie = UserManager::shareInstance().cookieStringForHost(fnd::HttpClient::hostOf(url),
                                                                        ctx.httpClient().cookies());
  if (!cookie.empty()) request.headers.set("Cookie", std::move(cookie));
  start(ctx, std::move(request), kGetTypes, std::move(success), std::move(failure));
}

void DataRequest::PostForUrl(const std::string& url, const fnd::Value& dic, Success success,
                             Failure failure) const {
  AppContext& ctx = AppContext::current();
  if (!dic.is_null() && !dic.is_object()) {
    ctx.runLoop().post([failure] {
      if (failure)
        failure(nullptr, fnd::urlError(fnd::UrlError::Unknown, "form fields are not a dictionary"));
    });
    return;
  }
  fnd::HttpRequest request;
  request.method = "POST";
  request.url = url;
  request.headers.set("Content-Type", "application/x-www-form-urlencoded");
  request.body = formBody(dic);
  start(ctx, std::move(request), kPostTypes, std::move(success), std::move(failure));
}

std::string DataRequest::formBody(const fnd::Value& fields) {
  std::vector<std::string> pairs;
  if (fields.is_object()) addPairs("", fields, pairs);
  std::string body;
  for (const auto& pair : pairs) {
    if (!body.empty()) body += '&';
    body += pair;
  }
  return body;
}

}  // namespace qvb
