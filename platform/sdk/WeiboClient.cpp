/*
 * Writes down Weibo requests and answers them for a phone without the app or from a script. In the
 * scripted client logins and shares are recorded first and then share answer(), which turns the
 * script's result into a status and sends it through tell(). Registration and debug mode are only
 * recorded.
 */
#include "sdk/WeiboClient.h"

namespace qvb::sdk {

namespace {

// Holds the delegate weakly until delivery, so one destroyed in the meantime is passed over; the
// response travels inside the closure.
void tell(const Deliver& deliver, const std::weak_ptr<WeiboDelegate>& delegate, WeiboResponse response) {
  deliverWith(deliver, [delegate, response = std::move(response)] {
    if (auto d = delegate.lock()) d->didReceiveWeiboResponse(response);
  });
}

}  // namespace

Call WeiboCalls::enableDebugMode(bool on) { return Call("weibo", "debugMode").flag("on", on); }

Call WeiboCalls::registerApp(const std::string& appKey) {
  return Call("weibo", "register").arg("appKey", appKey);
}

Call WeiboCalls::sendAuthorizeRequest(const std::string& redirectURI, const std::string& scope) {
  return Call("weibo", "authorize").arg("redirectURI", redirectURI).arg("scope", scope);
}

// Fields are written even when empty. The picture appears only as its size, and the access token
// goes through secret() instead of arg().
Call WeiboCalls::sendMessage(const WeiboMessage& m) {
  return Call("weibo", "share")
      .arg("text", m.text)
      .arg("imageBytes", static_cast<long long>(m.imageData.size()))
      .arg("redirectURI", m.redirectURI)
      .secret("accessToken", m.accessToken);
}

void StandInWeiboClient::enableDebugMode(bool on) { announce(WeiboCalls::enableDebugMode(on)); }

void StandInWeiboClient::registerApp(const std::string& appKey) {
  announce(WeiboCalls::registerApp(appKey), "registered; Weibo not installed");
}

void StandInWeiboClient::sendAuthorizeRequest(const std::string& redirectURI, const std::string& scope,
                                              std::weak_ptr<WeiboDelegate> delegate) {
  announce(WeiboCalls::sendAuthorizeRequest(redirectURI, scope), "failed; Weibo not installed");
  // The login is answered with empty tokens and user ID, so the caller is not left waiting.
  tell(deliver_, delegate, {WeiboResponse::Type::Authorize, -1, "", "", ""});
}

// Unlike the login above, a share gets no response; its delegate is ignored.
void StandInWeiboClient::sendMessage(const WeiboMessage& message, std::weak_ptr<WeiboDelegate>) {
  announce(WeiboCalls::sendMessage(message), "dropped; Weibo not installed");
}

// These names have to match the kinds passed to answer() below. The static local keeps the
// returned reference valid between calls.
const std::vector<std::string>& ScriptedWeiboClient::kinds() {
  static const std::vector<std::string> names{"login", "share"};
  return names;
}

void ScriptedWeiboClient::enableDebugMode(bool on) { record_(WeiboCalls::enableDebugMode(on)); }

void ScriptedWeiboClient::registerApp(const std::string& appKey) { record_(WeiboCalls::registerApp(appKey)); }

void ScriptedWeiboClient::sendAuthorizeRequest(const std::string& redirectURI, const std::string& scope,
                                               std::weak_ptr<WeiboDelegate> delegate) {
  record_(WeiboCalls::sendAuthorizeRequest(redirectURI, scope));
  answer(WeiboResponse::Type::Authorize, "login", delegate);
}

void ScriptedWeiboClient::sendMessage(const WeiboMessage& message, std::weak_ptr<WeiboDelegate> delegate) {
  record_(WeiboCalls::sendMessage(message));
  answer(WeiboResponse::Type::SendMessage, "share", delegate);
}

void ScriptedWeiboClient::answer(WeiboResponse::Type type, const std::string& kind,
                                 const std::weak_ptr<WeiboDelegate>& delegate) {
  PeerAnswer a = script_.answer(kind);
  // The request then stays unanswered, as this method does not keep the delegate.
  if (a.result == PeerAnswer::Result::Nothing) return;
  // Success gives 0, Cancel -1 and any other result -2. These differ from the WeChat client's
  // codes, where a cancel is -2 and a failure -1, so the two mappings cannot be shared.
  int status =
      a.result == PeerAnswer::Result::Success ? 0 : (a.result == PeerAnswer::Result::Cancel ? -1 : -2);
  tell(deliver_, delegate, {type, status, a.text("accessToken"), a.text("userID"), a.text("refreshToken")});
}

}  // namespace qvb::sdk
