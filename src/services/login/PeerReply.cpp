/*
 * Turns what an outside server sends into a JSON object or a single text value, and builds the
 * addresses and requests that ask for it. A caller sends the request from get itself, hands the
 * result to object or jsonpObject, then reads members through text. Failure comes back as an empty
 * optional, so callers test that instead of catching errors.
 */
#include "services/login/PeerReply.h"

#include "foundation/Url.h"

namespace qvb {

std::optional<fnd::Value> PeerReply::object(const fnd::HttpResult& result) {
  if (!result.response || result.response->status < 200 || result.response->status > 299) return std::nullopt;
  return object(result.response->body);
}

std::optional<fnd::Value> PeerReply::object(std::string_view body) {
  auto value = fnd::parseJson(body);
  if (!value || !value->is_object()) return std::nullopt;
  return value;
}

std::optional<fnd::Value> PeerReply::jsonpObject(std::string_view body) {
  // The cut runs from the last opening bracket to the first closing one after it: cb({"a":1}); has
  // them at 2 and 10, which leaves the seven characters {"a":1}.
  auto open = body.rfind('(');
  if (open == std::string_view::npos) return object(body);
  auto close = body.find(')', open + 1);
  if (close == std::string_view::npos) return std::nullopt;
  return object(body.substr(open + 1, close - open - 1));
}

std::optional<std::string> PeerReply::text(const fnd::Value* value) {
  if (!value || value->is_null() || value->is_object() || value->is_array() || value->is_binary())
    return std::nullopt;
  if (value->is_string()) return value->get<std::string>();
  // Tested before toJson, which would write true and false.
  if (value->is_boolean()) return value->get<bool>() ? "1" : "0";
  return fnd::toJson(*value);
}

std::string PeerReply::withQuery(const std::string& base, const std::string& query) {
  return base + (base.find('?') == std::string::npos ? "?" : "&") + query;
}

fnd::HttpRequest PeerReply::get(std::string url) {
  fnd::HttpRequest request;
  request.url = std::move(url);
  request.maxBodyBytes = kMaxReplyBytes;
  return request;
}

std::string PeerReply::escaped(std::string_view value) {
  return fnd::percentEncode(value, fnd::UrlCharacterSet::unreserved());
}

}  // namespace qvb
