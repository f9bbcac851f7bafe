/*
 * Runs the page's login commands and brings each result back to the page. For WeChat, QQ and Weibo
 * a request is built, the platform is chosen by name, its app id is checked, and a result block is
 * stored in the shared login object before the login starts. That block either loads the page's
 * forward address with the result in its query or replies with JSON. One-key, SMS and Apple logins
 * skip the forward address and reply with plain text. The login objects are shared and have one
 * result slot each, so a later command replaces the block of an earlier one.
 */
#include "bridge/LoginCommands.h"

#include <array>
#include <random>

#include "bridge/BridgeHost.h"
#include "foundation/Log.h"
#include "foundation/Text.h"
#include "foundation/Url.h"
#include "services/login/OXLogin.h"
#include "services/login/PeerReply.h"
#include "services/login/QQLoginAndShare.h"
#include "services/login/SignWithAppleTool.h"
#include "services/login/WBLoginAndShare.h"
#include "services/login/WXLoginAndShare.h"
#include "shell/ReadUrlScheme.h"
#include "ui/AlertView.h"

namespace qvb {

namespace {

void showAlert(const std::string& title, const std::string& message) {
  std::make_shared<ui::AlertView>(title, message, "确定")->show();
}

// Bearer tokens of every platform's result.
bool isToken(const std::string& key) {
  // Matched exactly, with case, so a token that arrives under a new key name must be added here or
  // forwardAddress will put it into http addresses as well.
  return key == "access_token" || key == "accessToken" || key == "token" || key == "refreshToken";
}

// Lower case lets "HTTPS" match in forwardAddress. Text that does not parse gives "", which is
// treated there as no forward address.
std::string schemeOf(const std::string& address) {
  auto url = fnd::Url::parse(address);
  return url ? fnd::asciiLowercase(url->scheme()) : std::string();
}

// The login block of every platform: the page hears the result through its
// forward address or its callback. It holds the host, so a page whose
// wrapper has gone still gets the load or the reply in that wrapper.
LoginFinish loginBlock(const CommandCall& call, LoginMsg msg, std::string word) {
  // The host is locked now, not when the result comes, and stays alive for as long as the login
  // object keeps this block. If it is already gone, the block does nothing.
  return [host = call.lockHost(), call, msg = std::move(msg), word = std::move(word)](
             bool success, const fnd::Value& userInfo) {
    if (!host) return;
    if (auto address = LoginCommands::forwardAddress(msg, word, success, userInfo)) {
      web::Request request(*address);
      // The address may carry tokens in its query, so the load is given a label for the trace.
      host->myWebView()->loadRequestTraced(request, "login forward address of " + word);
      return;
    }
    CommandCall answer = call;
    // The copied command points at its host weakly; it is pointed at the host held here so the
    // reply goes to that wrapper.
    answer.host = host->weakBridgeHost();
    answer.replyAs(LoginCommands::loginReply(word, success, userInfo), "login result");
  };
}

}  // namespace

// Sixteen hex digits, each from its own draw of the random device, so at most 64 bits.
// wxLoginAction takes a new one for each login.
std::string LoginCommands::newState() {
  std::random_device device;
  std::string state;
  for (int i = 0; i < 16; ++i) state += fnd::hexDigitLower(device());
  return state;
}

std::optional<std::string> LoginCommands::forwardAddress(const LoginMsg& msg, const std::string& word,
                                                         bool success, const fnd::Value& userInfo) {
  std::string scheme = schemeOf(msg.forwardurl);
  if (scheme != "http" && scheme != "https") return std::nullopt;
  // A failed login loads the address unchanged; the missing "platform" parameter is how the page
  // can tell.
  if (!success) return msg.forwardurl;
  std::string query;
  if (userInfo.is_object())
    for (auto it = userInfo.begin(); it != userInfo.end(); ++it) {
      // Over plain http the token is left out, but the other fields still go, so the page gets a
      // shorter result, not a failure.
      if (isToken(it.key()) && scheme != "https") continue;
      auto value = PeerReply::text(&*it);
      // A value that has no text form is skipped together with its key.
      if (!value) continue;
      query += "&" + PeerReply::escaped(it.key()) + "=" + PeerReply::escaped(*value);
    }
  // For word "qq" and a result with openid "A1", an address without "?" gets
  // "?platform=qq&openid=A1" added and one that has a query gets "&platform=qq&openid=A1".
  return msg.forwardurl + (msg.forwardurl.find('?') == std::string::npos ? "?platform=" : "&platform=") +
         word + query;
}

// Failure is the empty text. On success "platform" is written last and replaces a field of that
// name in the result; a result that is not an object still gives an object with the platform
// alone.
std::string LoginCommands::loginReply(const std::string& word, bool success, const fnd::Value& userInfo) {
  if (!success) return "";
  fnd::Value info = userInfo.is_object() ? userInfo : fnd::Value::object();
  info["platform"] = word;
  std::string json;
  // Line feeds inside strings are escaped by the JSON writer, so this removes just the layout
  // ones.
  for (char c : fnd::toJson(info, 2))
    if (c != '\n') json += c;
  return json;
}

void LoginCommands::login(const CommandCall& call) {
  LoginMsg msg;
  msg.platform = call.textForm("platform").value_or("");
  if (msg.platform.empty()) {
    showAlert("提示", "无法登陆，缺少登陆平台参数");
    return;
  }
  msg.forwardurl = call.textForm("forwardurl").value_or("");
  msg.callbackMethod = call.callbackMethod();
  jsLoginMsg(call, msg);
}

// Returns without alert or reply unless "order" reads as an object with provider "weixin". No
// forward address is set, so the result comes as a reply.
void LoginCommands::unilogin(const CommandCall& call) {
  auto order = PeerReply::object(call.text("order").value_or(""));
  if (!order || fnd::textOrEmpty(fnd::member(*order, "provider")) != "weixin") return;
  LoginMsg msg;
  msg.platform = "WEIXIN";
  msg.isUni = true;
  msg.callbackMethod = call.callbackMethod();
  jsLoginMsg(call, msg);
}

void LoginCommands::jsLoginMsg(const CommandCall& call, const LoginMsg& msg) {
  // Upper case makes "weixin" and "WeiXin" equal. A platform outside the three below is ignored
  // without alert or reply; a known one without an app id shows an alert, and the page hears
  // nothing.
  std::string platform = fnd::asciiUppercase(msg.platform);
  auto configured = [](const std::optional<std::string>& id) { return id && !id->empty(); };
  if (platform == "WEIXIN") {
    if (configured(ReadUrlScheme::getWXID()))
      wxLoginAction(call, msg);
    else
      showAlert("没有设置微信APPID", "");
  } else if (platform == "QQ") {
    if (configured(ReadUrlScheme::getQQID()))
      qqLoginAction(call, msg);
    else
      showAlert("没有设置腾讯APPID", "");
  } else if (platform == "SINA") {
    if (configured(ReadUrlScheme::getWBID()))
      wbLoginAction(call, msg);
    else
      showAlert("没有设置微博APPKEY", "");
  }
}

// Each platform's block is in place before the login starts, so an answer
// that comes at once is not lost.
void LoginCommands::wxLoginAction(const CommandCall& call, const LoginMsg& msg) {
  auto wx = WXLoginAndShare::loginAndShare();
  // Set on every login, because the object is shared and would otherwise keep the value of the
  // login before.
  wx->isUni = msg.isUni;
  wx->longinFinishi = loginBlock(call, msg, "weixin");
  wx->wxLoginWithScope("snsapi_userinfo", newState());
}

void LoginCommands::qqLoginAction(const CommandCall& call, const LoginMsg& msg) {
  auto qq = QQLoginAndShare::loginAndShare();
  qq->longinFinishi = loginBlock(call, msg, "qq");
  qq->authorize();
}

void LoginCommands::wbLoginAction(const CommandCall& call, const LoginMsg& msg) {
  auto wb = WBLoginAndShare::loginAndShare();
  wb->longinFinishi = loginBlock(call, msg, "sina");
  wb->wbLoginWithRedirectURI("");
}

void LoginCommands::OXlogin(const CommandCall& call) {
  auto ox = OXLogin::shareOXLogin();
  // The reply is "code,phone". The second argument is what the trace shows instead, since the text
  // holds a login result.
  ox->OXSaiFinish = [call](const std::string& code, const std::string& phone) {
    call.replyAs(code + "," + phone, "one-key login result");
  };
  ox->OXLoginCreat();
}

void LoginCommands::SmsStart(const CommandCall& call) {
  auto ox = OXLogin::shareOXLogin();
  // SmsStart and SmsCheck share this slot, so a late answer to the start goes to the check's
  // callback once a check has been sent.
  ox->OXSaiSmsFinish = [call](const std::string& text) { call.replyAs(text, "SMS result"); };
  ox->OXSmsStartWithNum(call.textForm("phone").value_or(""), call.textForm("smsSecret").value_or(""));
}

void LoginCommands::SmsCheck(const CommandCall& call) {
  auto ox = OXLogin::shareOXLogin();
  ox->OXSaiSmsFinish = [call](const std::string& text) { call.replyAs(text, "SMS result"); };
  ox->OXSmsCheckWithNum(call.textForm("phone").value_or(""), call.textForm("code").value_or(""));
}

void LoginCommands::JsSignInWithApple(const CommandCall& call) {
  auto tool = SignWithAppleTool::SignAppleTool();
  // The user comes first, then a comma and the token; the page has to split them in that order.
  tool->SignAppleFinish = [call](const std::string& user, const std::string& token) {
    call.replyAs(user + "," + token, "Apple sign-in result");
  };
  tool->ApplySignAppleAuthorization();
}

}  // namespace qvb
