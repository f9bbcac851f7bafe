#include "sdk/OneKeyLoginClient.h"

namespace qvb::sdk {

Call OneKeyLoginCalls::setup(const fnd::Value& parameters) {
  Call call("onekeylogin", "setup");
  if (!parameters.is_object()) return call;
  for (auto it = parameters.begin(); it != parameters.end(); ++it) {
    // Members that are not text are written as JSON, so a nested object still fits the text
    // argument.
    std::string text = it->is_string() ? it->get<std::string>() : fnd::toJson(*it);
    if (it.key() == OneKeyLoginClient::kAppSecret)
      call.secret(it.key(), text);
    else
      call.arg(it.key(), text);
  }
  return call;
}

Call OneKeyLoginCalls::requestAction(int action, const std::string& logo) {
  return Call("onekeylogin", "action").arg("type", action).arg("logo", logo);
}

Call OneKeyLoginCalls::dismissLoginPage() { return Call("onekeylogin", "dismiss"); }

void StandInOneKeyLoginClient::setup(const fnd::Value& parameters,
                                     std::weak_ptr<OneKeyLoginDelegate> delegate) {
  announce(OneKeyLoginCalls::setup(parameters), kNoServiceError);
  deliverWith(deliver_, [delegate = std::move(delegate)] {
    if (auto d = delegate.lock()) d->oneKeyLoginDidSetUp(false, kNoServiceError);
  });
}

void StandInOneKeyLoginClient::requestAction(int action, const std::string& logo,
                                             std::weak_ptr<OneKeyLoginDelegate>) {
  announce(OneKeyLoginCalls::requestAction(action, logo), kNoServiceError);
}

void StandInOneKeyLoginClient::dismissLoginPage() { announce(OneKeyLoginCalls::dismissLoginPage()); }

const std::vector<std::string>& ScriptedOneKeyLoginClient::kinds() {
  static const std::vector<std::string> names{"setup", "login"};
  return names;
}

void ScriptedOneKeyLoginClient::setup(const fnd::Value& parameters,
                                      std::weak_ptr<OneKeyLoginDelegate> delegate) {
  record_(OneKeyLoginCalls::setup(parameters));
  setupDelegate_ = std::move(delegate);
  // The delegate and this flag are set before the script is asked, because fireSetup refuses to
  // answer while the flag is down.
  setupWaiting_ = true;
  PeerAnswer a = script_.answer("setup");
  // The flag stays up here, which is what lets a later fireSetup answer this set-up.
  if (a.result == PeerAnswer::Result::Nothing) return;
  // Cancel and Failure look the same to the delegate: not ready, with the scripted "error" text.
  fireSetup(a.result == PeerAnswer::Result::Success, a.text("error"));
}

void ScriptedOneKeyLoginClient::requestAction(int action, const std::string& logo,
                                              std::weak_ptr<OneKeyLoginDelegate> delegate) {
  record_(OneKeyLoginCalls::requestAction(action, logo));
  actionDelegate_ = std::move(delegate);
  PeerAnswer a = script_.answer("login");
  if (a.result == PeerAnswer::Result::Nothing) return;
  fnd::Value result = fnd::Value::object();
  const fnd::Value* type = fnd::member(a.values, "action_type");
  // The script may override the type; without "action_type", a request for action 3 is answered
  // with 3.
  result["action_type"] = type ? *type : fnd::Value(action);
  fnd::Value inner = fnd::Value::object();
  // A cancel is the client's own code for a closed page.
  inner["code"] = a.result == PeerAnswer::Result::Success  ? a.text("code")
                  : a.result == PeerAnswer::Result::Cancel ? std::string("45033")
                                                           : a.text("code");
  // The key is left out altogether when the script has no token, so a delegate can meet a result
  // without it.
  if (fnd::member(a.values, "access_token")) inner["access_token"] = a.text("access_token");
  result["result"] = inner;
  fireAction(result);
}

void ScriptedOneKeyLoginClient::dismissLoginPage() { record_(OneKeyLoginCalls::dismissLoginPage()); }

bool ScriptedOneKeyLoginClient::fireSetup(bool ready, const std::string& error) {
  if (!setupWaiting_) return false;
  // Lowered before delivery, so a set-up is answered once and a second call returns false.
  setupWaiting_ = false;
  deliverWith(deliver_, [delegate = setupDelegate_, ready, error] {
    if (auto d = delegate.lock()) d->oneKeyLoginDidSetUp(ready, error);
  });
  return true;
}

bool ScriptedOneKeyLoginClient::fireAction(const fnd::Value& result) {
  // An empty weak pointer also counts as expired, so a request made without a delegate is answered
  // to the one given at set-up.
  auto delegate = actionDelegate_.expired() ? setupDelegate_ : actionDelegate_;
  if (delegate.expired()) return false;
  deliverWith(deliver_, [delegate, result] {
    if (auto d = delegate.lock()) d->onActionResult(result);
  });
  // True means the result was handed on; a delegate that goes before the delivery runs is still
  // not told.
  return true;
}

}  // namespace qvb::sdk
