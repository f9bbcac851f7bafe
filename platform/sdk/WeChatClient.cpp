/*
 * Writes down WeChat requests and answers them for a phone without the app or from a script. In
 * the scripted client a request is recorded, then answer() remembers its delegate, looks up the
 * script and sends a response through tell(). When the script says Nothing, the request stays open
 * and respond() can answer it later through the remembered delegate. Delegates are held weakly
 * throughout, so a response to one that has gone is dropped.
 */
#include "sdk/WeChatClient.h"

namespace qvb::sdk {

namespace {

const char* kindName(WeChatMessage::Kind kind) {
  // There is no default, so compilers that check enum switches can point out a kind added without
  // a name; "unknown" covers values outside the enum.
  switch (kind) {
    case WeChatMessage::Kind::WebPage:
      return "webpage";
    case WeChatMessage::Kind::Image:
      return "image";
    case WeChatMessage::Kind::Text:
      return "text";
    case WeChatMessage::Kind::Music:
      return "music";
    case WeChatMessage::Kind::Video:
      return "video";
    case WeChatMessage::Kind::MiniProgram:
      return "miniprogram";
  }
  return "unknown";
}

int errCodeOf(PeerAnswer::Result result) {
  switch (result) {
    case PeerAnswer::Result::Success:
      return 0;
    case PeerAnswer::Result::Cancel:
      return -2;
    // Nothing would land here too, but answer() returns before asking for its code.
    default:
      return -1;
  }
}

// The response is moved into the closure because delivery may happen after the caller has
// returned; the delegate is locked only then.
void tell(const Deliver& deliver, const std::weak_ptr<WeChatDelegate>& delegate, WeChatResponse response) {
  deliverWith(deliver, [delegate, response = std::move(response)] {
    if (auto d = delegate.lock()) d->onResp(response);
  });
}

}  // namespace

Call WeChatCalls::registerApp(const std::string& appId, const std::string& universalLink) {
  return Call("wechat", "register").arg("appId", appId).arg("universalLink", universalLink);
}

Call WeChatCalls::sendAuthReq(const std::string& scope, const std::string& state) {
  return Call("wechat", "auth").arg("scope", scope).arg("state", state);
}

// Empty texts are left out, while kind, scene and both byte counts are written even when zero.
// Path and type depend on userName: a path without a user name does not appear.
Call WeChatCalls::sendMessage(const WeChatMessage& m) {
  Call call("wechat", "share");
  call.arg("kind", kindName(m.kind)).arg("scene", m.scene);
  if (!m.title.empty()) call.arg("title", m.title);
  if (!m.description.empty()) call.arg("description", m.description);
  if (!m.text.empty()) call.arg("text", m.text);
  if (!m.url.empty()) call.arg("url", m.url);
  if (!m.musicDataUrl.empty()) call.arg("musicDataUrl", m.musicDataUrl);
  if (!m.userName.empty())
    call.arg("userName", m.userName).arg("path", m.path).arg("type", m.miniProgramType);
  call.arg("thumbBytes", static_cast<long long>(m.thumbData.size()));
  call.arg("imageBytes", static_cast<long long>(m.imageData.size()));
  return call;
}

Call WeChatCalls::launchMiniProgram(const std::string& userName, const std::string& path, int type) {
  return Call("wechat", "launchMiniProgram").arg("userName", userName).arg("path", path).arg("type", type);
}

void StandInWeChatClient::registerApp(const std::string& appId, const std::string& universalLink) {
  announce(WeChatCalls::registerApp(appId, universalLink), "registered; WeChat not installed");
}

void StandInWeChatClient::sendAuthReq(const std::string& scope, const std::string& state,
                                      std::weak_ptr<WeChatDelegate> delegate) {
  announce(WeChatCalls::sendAuthReq(scope, state), "failed; WeChat not installed");
  // The state is echoed even on failure, so the caller can match the answer to its request.
  tell(deliver_, delegate, {WeChatResponse::Type::Auth, -1, "", state});
}

// The delegate is not told of the drop, so a caller must not wait for onResp.
void StandInWeChatClient::sendMessage(const WeChatMessage& message, std::weak_ptr<WeChatDelegate>) {
  announce(WeChatCalls::sendMessage(message), "dropped; WeChat not installed");
}

void StandInWeChatClient::launchMiniProgram(const std::string& userName, const std::string& path, int type,
                                            std::weak_ptr<WeChatDelegate>) {
  announce(WeChatCalls::launchMiniProgram(userName, path, type), "dropped; WeChat not installed");
}

const std::vector<std::string>& ScriptedWeChatClient::kinds() {
  static const std::vector<std::string> names{"login", "share", "miniProgram"};
  return names;
}

void ScriptedWeChatClient::registerApp(const std::string& appId, const std::string& universalLink) {
  record_(WeChatCalls::registerApp(appId, universalLink));
}

void ScriptedWeChatClient::sendAuthReq(const std::string& scope, const std::string& state,
                                       std::weak_ptr<WeChatDelegate> delegate) {
  record_(WeChatCalls::sendAuthReq(scope, state));
  // Kept whatever the script answers, so that a later respond() can be given the matching state.
  lastState_ = state;
  answer(WeChatResponse::Type::Auth, "login", delegate, state);
}

void ScriptedWeChatClient::sendMessage(const WeChatMessage& message, std::weak_ptr<WeChatDelegate> delegate) {
  record_(WeChatCalls::sendMessage(message));
  answer(WeChatResponse::Type::SendMessage, "share", delegate);
}

void ScriptedWeChatClient::launchMiniProgram(const std::string& userName, const std::string& path, int type,
                                             std::weak_ptr<WeChatDelegate> delegate) {
  record_(WeChatCalls::launchMiniProgram(userName, path, type));
  answer(WeChatResponse::Type::LaunchMiniProgram, "miniProgram", delegate);
}

void ScriptedWeChatClient::answer(WeChatResponse::Type type, const std::string& kind,
                                  const std::weak_ptr<WeChatDelegate>& delegate, const std::string& state) {
  // Has to come before the early return: respond() needs this delegate exactly when the script
  // gives no answer.
  lastDelegate_ = delegate;
  PeerAnswer a = script_.answer(kind);
  if (a.result == PeerAnswer::Result::Nothing) return;
  WeChatResponse response{type, errCodeOf(a.result), a.text("code"), state};
  // Tests for presence, not content: a request sent with "s1" gets "s1" back, but a scripted
  // "state" of "x" gives "x" and an empty one clears it.
  if (fnd::member(a.values, "state")) response.state = a.text("state");
  tell(deliver_, delegate, std::move(response));
}

// An expired pointer means no request yet or a delegate since gone. The delegate is not cleared
// afterwards, so one request can be answered repeatedly, and the response goes out exactly as
// given.
bool ScriptedWeChatClient::respond(const WeChatResponse& response) {
  if (lastDelegate_.expired()) return false;
  tell(deliver_, lastDelegate_, response);
  return true;
}

}  // namespace qvb::sdk
