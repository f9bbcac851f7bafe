/*
 * Writes down QQ calls and answers them in two ways: as a phone without QQ, or from a script. Both
 * clients send their answers through tell, which reaches the delegate if it still exists. In the
 * scripted client a user information request can be parked in waitingForPermissions_ while the
 * delegate is asked for more permissions; incrAuthWithPermissions then answers it or drops it. A
 * scripted result of Nothing means that the request gets no callback.
 */
#include "sdk/QQClient.h"

#include <utility>

namespace qvb::sdk {

namespace {

// Keeps the caller's order and any duplicates, so "b" then "a" gives "b,a".
std::string joined(const std::vector<std::string>& words) {
  std::string text;
  for (const auto& w : words) text += (text.empty() ? "" : ",") + w;
  return text;
}

// Copies the weak pointer into the callback and locks it when the callback runs. A pending answer
// therefore does not keep the delegate alive, and is dropped if the delegate has gone.
void tell(const Deliver& deliver, const std::weak_ptr<QQDelegate>& delegate,
          std::function<void(QQDelegate&)> event) {
  deliverWith(deliver, [delegate, event = std::move(event)] {
    if (auto d = delegate.lock()) event(*d);
  });
}

}  // namespace

Call QQCalls::authorize(const std::string& appId, const std::vector<std::string>& permissions) {
  return Call("qq", "authorize").arg("appId", appId).arg("permissions", joined(permissions));
}

Call QQCalls::getUserInfo() { return Call("qq", "getUserInfo"); }

Call QQCalls::incrAuth(const std::vector<std::string>& permissions) {
  return Call("qq", "incrAuth").arg("permissions", joined(permissions));
}

// The url decides the kind. With an empty url, title and description are left out, and a 2048-byte
// picture is written as kind "image" with imageBytes 2048; the bytes themselves are not recorded.
Call QQCalls::sendMessage(const QQMessage& m) {
  Call call("qq", m.qzone ? "shareQzone" : "share");
  call.arg("kind", m.url.empty() ? "image" : "news");
  if (!m.url.empty()) call.arg("url", m.url).arg("title", m.title).arg("description", m.description);
  return call.arg("imageBytes", static_cast<long long>(m.imageData.size()));
}

void StandInQQClient::authorize(const std::string& appId, const std::vector<std::string>& permissions,
                                std::weak_ptr<QQDelegate> delegate) {
  announce(QQCalls::authorize(appId, permissions), "failed; QQ not installed");
  // False says that the user did not cancel the login.
  tell(deliver_, delegate, [](QQDelegate& d) { d.tencentDidNotLogin(false); });
}

void StandInQQClient::getUserInfo(std::weak_ptr<QQDelegate>) {
  announce(QQCalls::getUserInfo(), "dropped; not logged in");
}

void StandInQQClient::incrAuthWithPermissions(const std::vector<std::string>& permissions,
                                              std::weak_ptr<QQDelegate> delegate) {
  announce(QQCalls::incrAuth(permissions), "failed; QQ not installed");
  // Reason 1 stands for no known reason.
  tell(deliver_, delegate, [](QQDelegate& d) { d.tencentFailedUpdate(1); });
}

void StandInQQClient::sendMessage(const QQMessage& message, std::weak_ptr<QQDelegate>) {
  announce(QQCalls::sendMessage(message), "dropped; QQ not installed");
}

// These names must match the texts passed to script_.answer below.
const std::vector<std::string>& ScriptedQQClient::kinds() {
  static const std::vector<std::string> names{"login", "userInfo", "incrAuth", "share"};
  return names;
}

void ScriptedQQClient::authorize(const std::string& appId, const std::vector<std::string>& permissions,
                                 std::weak_ptr<QQDelegate> delegate) {
  record_(QQCalls::authorize(appId, permissions));
  PeerAnswer a = script_.answer("login");
  switch (a.result) {
    case PeerAnswer::Result::Nothing:
      return;
    case PeerAnswer::Result::Success:
      // Token and identifier are stored before the delegate is told, so it can read both from
      // inside tencentDidLogin. The other results leave earlier values as they were.
      accessToken_ = a.text("accessToken");
      openId_ = a.text("openid");
      tell(deliver_, delegate, [](QQDelegate& d) { d.tencentDidLogin(); });
      return;
    case PeerAnswer::Result::Cancel:
      tell(deliver_, delegate, [](QQDelegate& d) { d.tencentDidNotLogin(true); });
      return;
    case PeerAnswer::Result::Failure:
      tell(deliver_, delegate, [](QQDelegate& d) { d.tencentDidNotNetWork(); });
      return;
  }
}

void ScriptedQQClient::getUserInfo(std::weak_ptr<QQDelegate> delegate) {
  record_(QQCalls::getUserInfo());
  PeerAnswer incr = script_.answer("incrAuth");
  // The request goes straight through when the script has no "incrAuth" answer or an earlier
  // incremental authorisation succeeded.
  if (incr.result == PeerAnswer::Result::Nothing || permissionsGranted_) {
    answerUserInfo(delegate);
    return;
  }
  std::vector<std::string> permissions;
  // Entries that are not texts are skipped, so ["a", 3] asks for "a" alone. If nothing usable
  // remains, the default below applies.
  if (const fnd::Value* listed = fnd::member(incr.values, "permissions"); listed && listed->is_array())
    for (const auto& p : *listed)
      if (p.is_string()) permissions.push_back(p.get<std::string>());
  if (permissions.empty()) permissions.emplace_back("get_user_info");
  // Parked before the delegate is told, so the request is already in place if the delegate calls
  // incrAuthWithPermissions from inside the callback. The callback's bool is not read: a delegate
  // that declines simply makes no such call.
  waitingForPermissions_ = delegate;
  tell(deliver_, delegate, [permissions](QQDelegate& d) { d.tencentNeedPerformIncrAuth(permissions); });
}

void ScriptedQQClient::answerUserInfo(const std::weak_ptr<QQDelegate>& delegate) {
  PeerAnswer a = script_.answer("userInfo");
  // A cancel or failure is silent here, just as Nothing is.
  if (a.result != PeerAnswer::Result::Success) return;
  tell(deliver_, delegate, [reply = a.values](QQDelegate& d) { d.getUserInfoResponse(reply); });
}

void ScriptedQQClient::incrAuthWithPermissions(const std::vector<std::string>& permissions,
                                               std::weak_ptr<QQDelegate> delegate) {
  record_(QQCalls::incrAuth(permissions));
  PeerAnswer a = script_.answer("incrAuth");
  int reason = 0;
  switch (a.result) {
    case PeerAnswer::Result::Nothing:
      return;
    case PeerAnswer::Result::Success:
      permissionsGranted_ = true;
      // The answer goes to the delegate of the parked request, not to the one given with this
      // call. The exchange empties the slot first, so the same request cannot be answered twice.
      // Success has no callback of its own.
      if (waitingForPermissions_) answerUserInfo(*std::exchange(waitingForPermissions_, std::nullopt));
      return;
    case PeerAnswer::Result::Cancel:
      reason = 2;
      break;
    case PeerAnswer::Result::Failure:
      // A scripted reason of 1 is kept; another number, such as 2, becomes 3, as 2 is kept for a
      // cancel.
      reason = fnd::integerValue(fnd::member(a.values, "reason")) == 1 ? 1 : 3;
      break;
  }
  // The parked request ends with the refusal, so a later success does not answer it.
  waitingForPermissions_.reset();
  tell(deliver_, delegate, [reason](QQDelegate& d) { d.tencentFailedUpdate(reason); });
}

void ScriptedQQClient::sendMessage(const QQMessage& message, std::weak_ptr<QQDelegate> delegate) {
  record_(QQCalls::sendMessage(message));
  PeerAnswer a = script_.answer("share");
  if (a.result == PeerAnswer::Result::Nothing) return;
  // Cancel and failure share one result text, "-4"; the delegate cannot tell them apart.
  std::string result = a.result == PeerAnswer::Result::Success ? "0" : "-4";
  tell(deliver_, delegate, [result](QQDelegate& d) { d.onResp(result); });
}

}  // namespace qvb::sdk
