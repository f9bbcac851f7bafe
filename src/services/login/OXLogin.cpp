/*
 * Logs a user in by the phone number behind the mobile connection, and sends and checks SMS codes.
 * The one-key client's result gives a token; that token is exchanged at a gateway for the number,
 * which goes to OXSaiFinish, and on success is also recorded with the auth host. The token and
 * code are kept in members between the client's result and the gateway's reply. The SMS calls are
 * independent of this and answer through OXSaiSmsFinish.
 */
#include "services/login/OXLogin.h"

#include <chrono>
#include <cstdio>
#include <random>

#include "core/AppContext.h"
#include "core/Config.h"
#include "foundation/Crypto.h"
#include "foundation/Log.h"
#include "services/login/PeerReply.h"
#include "services/social/AppIcon.h"
#include "shell/DataRequest.h"
#include "ui/Application.h"
#include "ui/ProgressHUD.h"
#include "ui/ViewController.h"
#include "ui/Window.h"

namespace qvb {

namespace {

// The context hands out references; the client needs an owner to watch.
struct OXLoginHolder {
  // Ownership by shared_ptr is what makes weak_from_this work; without it the weak pointers would
  // be empty and replies would be dropped.
  std::shared_ptr<OXLogin> login = std::make_shared<OXLogin>();
};

// A reply as compact JSON: no line breaks and no spaces at all.
std::string compactJson(const fnd::Value& reply) {
  // The filter works on the finished text, so spaces inside string values go too: a message "a b"
  // comes out as "ab".
  std::string text;
  for (char c : fnd::toJson(reply, 2))
    if (c != '\r' && c != '\n' && c != ' ') text += c;
  return text;
}

}  // namespace

std::shared_ptr<OXLogin> OXLogin::shareOXLogin() {
  return AppContext::current().shared<OXLoginHolder>().login;
}

void OXLogin::oneKeyLoginDidSetUp(bool ready, const std::string& error) {
  fnd::log(ready ? std::string("one-key login: ready") : "one-key login: not ready: " + error);
}

// Milliseconds since the epoch in decimal, 13 digits for present-day dates, such as 1700000000000.
std::string OXLogin::timestap13() {
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::system_clock::now().time_since_epoch());
  return std::to_string(ms.count());
}

std::string OXLogin::randomNumber() {
  // Seeded once per thread and then reused, so calls on different threads share no generator
  // state.
  static thread_local std::mt19937 random{std::random_device{}()};
  char digits[8];
  // Pads to four digits, so 42 becomes "0042" and the result keeps one length: 13 digits of time
  // plus 4. The modulus keeps the number within the buffer.
  std::snprintf(digits, sizeof digits, "%.4u", static_cast<unsigned>(random() % 10000));
  return timestap13() + digits;
}

std::string OXLogin::MD5WithInput(const std::string& input) { return fnd::md5Hex(input); }

void OXLogin::OXLoginCreat() {
  auto& ctx = AppContext::current();
  auto window = ctx.ui().application().keyWindow();
  auto root = window ? window->rootViewController() : nullptr;
  auto& client = *ctx.clients().oneKeyLogin;
  fnd::Value info = client.networkInfo();
  auto type = PeerReply::text(fnd::member(info, "networkType"));
  // These two network types end the attempt before the login page is asked for. The hint needs a
  // root view and is skipped without one, but the log entry is written either way.
  if (type == "0" || type == "2") {
    if (root) ui::ProgressHUD::showText(*root->view(), kNoDataText, true)->hideAnimated(true, 1.5);
    fnd::log("one-key login: no mobile data: " + fnd::toJson(info));
    return;
  }
  // The outcome comes back later in onActionResult, through the weak pointer passed here.
  client.requestAction(sdk::OneKeyLoginClient::kLoginAction, appIconFileName(), weak_from_this());
}

// Takes the client's result apart; a missing inner result leaves code and token empty. Results of
// other actions and the cancelled code leave the stored token and code as they were.
void OXLogin::onActionResult(const fnd::Value& result) {
  const fnd::Value* inner = fnd::member(result, "result");
  std::string code = inner ? fnd::textOrEmpty(fnd::member(*inner, "code")) : "";
  std::string token = inner ? fnd::textOrEmpty(fnd::member(*inner, "access_token")) : "";
  if (fnd::integerValue(fnd::member(result, "action_type")) != sdk::OneKeyLoginClient::kLoginAction ||
      code == kCancelledCode)
    return;
  // From here on the page is closed whether the login succeeded or not.
  AppContext::current().clients().oneKeyLogin->dismissLoginPage();
  // Both must be stored before the number is asked for: the query reads the token from the member,
  // and its reply hands the code to the callback.
  oneKeyToken = token;
  codeNum = code;
  if (!token.empty()) getMobilePhoneWithToken();
  // The record needs the success code as well as a token, while the number query above needs only
  // the token. The local copy is passed, so it does not depend on when the member is cleared.
  if (code == kSuccessCode && !token.empty()) authqvb(token);
}

void OXLogin::getMobilePhoneWithToken() {
  if (oneKeyToken.empty()) return;
  auto& ctx = AppContext::current();
  // Taken once, because the signature is the MD5 of the secret followed by this stamp and the same
  // stamp is sent beside it. Two readings could differ by a millisecond and no longer match.
  std::string stamp = timestap13();
  fnd::Value parameters = {{"request_id", randomNumber()},
                           {"app_id", configText("OXapp_id")},
                           {"sign", MD5WithInput(configText("OXappMasterSecret") + stamp)},
                           {"access_token", oneKeyToken},
                           {"time_stamp", stamp}};
  fnd::HttpRequest request;
  request.method = "POST";
  request.url = ctx.settings().oneKeyGatewayHost + "/req/api/server/Onekey/mobileQuery";
  request.timeout = kGatewayTimeout;
  request.maxBodyBytes = PeerReply::kMaxReplyBytes;
  request.headers.set("Content-Type", "application/json");
  request.headers.set("Accept", "application/json");
  request.body = fnd::toJson(parameters, 2);
  // The reply may come after the login object is gone; it is then dropped without a callback.
  std::weak_ptr<OXLogin> weak = weak_from_this();
  ctx.httpClient().send(std::move(request), [weak](auto, const fnd::HttpResult& result) {
    auto self = weak.lock();
    if (!self) return;
    // A failed request, an unreadable body and a refused query are each logged and end here;
    // OXSaiFinish is not called for them.
    if (!result.ok()) {
      fnd::log("错误描述2" + result.error->message);
      return;
    }
    auto reply = PeerReply::object(result.response->body);
    if (!reply) {
      fnd::log("数据无法解析");
      return;
    }
    std::string code = fnd::textOrEmpty(fnd::member(*reply, "code"));
    const fnd::Value* object = fnd::member(*reply, "object");
    auto tel = object ? PeerReply::text(fnd::member(*object, "tel")) : std::nullopt;
    // Both are needed: the success code and a number under "object". With either missing, only the
    // code is logged.
    if (code != kSuccessCode || !tel) {
      fnd::log("错误描述1" + code);
      return;
    }
    self->myPhoneNum = *tel;
    // Called before the token and code are cleared, since the code is one of its arguments.
    if (self->OXSaiFinish) self->OXSaiFinish(self->codeNum, self->myPhoneNum);
    self->oneKeyToken.clear();
    self->codeNum.clear();
  });
}

// Reports the login to the auth host; both outcomes are only logged, so a failure here does not
// hold back the phone number.
void OXLogin::authqvb(const std::string& token) {
  auto& ctx = AppContext::current();
  fnd::Value fields = {{"package", ctx.bundle().bundleIdentifier()},
                       {"system_type", "1"},
                       {"product_type", "2"},
                       {"mobile_order_sn", token}};
  DataRequest().PostForUrl(
      ctx.settings().authHost + "/index.php/app/api/record", fields,
      [](auto, const fnd::Value& reply) { fnd::log("一键登录成功===" + fnd::toJson(reply)); },
      [](auto, const fnd::HttpError& error) { fnd::log("一键登录失败===" + error.message); });
}

// Asks for a code to be sent; a failed request is logged but not passed to the callback, as the
// last argument is false.
void OXLogin::OXSmsStartWithNum(const std::string& phone, const std::string& secret) {
  smsPost("/index.php/app/sms/send_sms_code",
          {{"app_id", configText("OXapp_id")}, {"sms_secret", secret}, {"phone_num", phone}}, false);
}

// Passes true, so a failed request reaches the callback as its error message instead of JSON.
void OXLogin::OXSmsCheckWithNum(const std::string& phone, const std::string& code) {
  smsPost("/index.php/app/sms/check_code",
          {{"app_id", configText("OXapp_id")}, {"phone_num", phone}, {"check_code", code}}, true);
}

// Shared by both SMS calls. Any reply that is a dictionary counts as an answer and goes to the
// callback whole, so the caller must read the server's own status from the text.
void OXLogin::smsPost(const std::string& path, const fnd::Value& fields, bool answerFailure) {
  std::weak_ptr<OXLogin> weak = weak_from_this();
  DataRequest().PostForUrl(
      AppContext::current().settings().authHost + path, fields,
      [weak](auto, const fnd::Value& reply) {
        auto self = weak.lock();
        if (!self) return;
        // A reply of another shape is logged and not delivered, even when failures are to be
        // answered.
        if (!reply.is_object()) {
          fnd::log("短信失败===not a dictionary");
          return;
        }
        std::string text = compactJson(reply);
        if (self->OXSaiSmsFinish) self->OXSaiSmsFinish(text);
        fnd::log("短信成功");
      },
      [weak, answerFailure](auto, const fnd::HttpError& error) {
        auto self = weak.lock();
        if (!self) return;
        // The flag governs only the callback; the failure is logged in either case.
        if (answerFailure && self->OXSaiSmsFinish) self->OXSaiSmsFinish(error.message);
        fnd::log("短信失败===" + error.message);
      });
}

}  // namespace qvb
