#pragma once
// The login commands: WeChat, QQ and Weibo through their apps, Sign in with
// Apple, the carriers' one-key login and the SMS-code login. The result
// blocks set here answer the page through the reply path or load its
// forward address.

#include <memory>
#include <string>

#include "bridge/BridgeCommands.h"
#include "foundation/Value.h"
#include "services/login/LoginMsg.h"

namespace qvb {

class BridgeHost;

class LoginCommands {
 public:
  LoginCommands() = delete;

  // "login" and "unilogin": build the request and choose the platform.
  static void login(const CommandCall& call);
  static void unilogin(const CommandCall& call);
  static void OXlogin(const CommandCall& call);
  static void SmsStart(const CommandCall& call);
  static void SmsCheck(const CommandCall& call);
  static void JsSignInWithApple(const CommandCall& call);

  // The wrapper's operations of the same names.
  static void jsLoginMsg(const CommandCall& call, const LoginMsg& msg);
  static void wxLoginAction(const CommandCall& call, const LoginMsg& msg);
  static void qqLoginAction(const CommandCall& call, const LoginMsg& msg);
  static void wbLoginAction(const CommandCall& call, const LoginMsg& msg);

  // The page's side of a login result for platform word `word` ("weixin",
  // "qq", "sina"): the address the web view loads, or nullopt when the
  // result is a reply instead (no usable forward address). Only an http(s)
  // forward address counts; tokens go only into an https one.
  static std::optional<std::string> forwardAddress(const LoginMsg& msg, const std::string& word, bool success,
                                                   const fnd::Value& userInfo);
  // The reply text of a result without a forward address.
  static std::string loginReply(const std::string& word, bool success, const fnd::Value& userInfo);

  // A new, unguessable state for a WeChat authorisation.
  static std::string newState();
};

}  // namespace qvb
