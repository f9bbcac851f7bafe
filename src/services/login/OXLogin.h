#pragma once
// The phone-number login of the app, two ways: the carriers' one-key login
// (the client shows its login page and answers a token, which the carriers'
// number-query gateway turns into the phone number) and the SMS-code login
// (the builder platform's authentication server sends and checks a code).
// Main thread.

#include <functional>
#include <memory>
#include <string>

#include "foundation/Value.h"
#include "sdk/OneKeyLoginClient.h"

namespace qvb {

class AppContext;

class OXLogin : public sdk::OneKeyLoginDelegate, public std::enable_shared_from_this<OXLogin> {
 public:
  static constexpr const char* kNoDataText = "请打开数据流量再登录";
  static constexpr const char* kCancelledCode = "45033";
  static constexpr const char* kSuccessCode = "00000";
  // How long the gateway may take.
  static constexpr double kGatewayTimeout = 5;

  // The process-wide service, made on first use.
  static std::shared_ptr<OXLogin> shareOXLogin();

  // The client's answer to the set-up; logged.
  void oneKeyLoginDidSetUp(bool ready, const std::string& error) override;

  // Starts a one-key login: the client's login page, unless there is no
  // mobile data.
  void OXLoginCreat();
  void onActionResult(const fnd::Value& result) override;
  // The gateway's phone number for the kept token.
  void getMobilePhoneWithToken();
  // Tells the builder platform of a one-key login; only logged.
  void authqvb(const std::string& token);
  void OXSmsStartWithNum(const std::string& phone, const std::string& secret);
  void OXSmsCheckWithNum(const std::string& phone, const std::string& code);

  // Milliseconds since 1970; the same followed by four random digits.
  static std::string timestap13();
  static std::string randomNumber();
  static std::string MD5WithInput(const std::string& input);

  // Result code and phone number of a one-key login.
  std::function<void(const std::string& code, const std::string& phone)> OXSaiFinish;
  // An SMS request's text.
  std::function<void(const std::string& text)> OXSaiSmsFinish;
  std::string oneKeyToken;
  std::string codeNum;
  std::string myPhoneNum;

 private:
  void smsPost(const std::string& path, const fnd::Value& fields, bool answerFailure);
};

}  // namespace qvb
