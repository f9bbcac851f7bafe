#pragma once
// The process-wide wrapper around the WeChat app's client: logs the user in
// (authorisation in the WeChat app, then the code-for-token and the user
// information requests to the WeChat open platform) and turns every answer
// of the WeChat app into a call of one of its result blocks. Main thread.

#include <memory>
#include <optional>
#include <string>

#include "foundation/HttpClient.h"
#include "foundation/Value.h"
#include "sdk/WeChatClient.h"
#include "services/social/LoginMsg.h"

namespace qvb {

class AppContext;

class WXLoginAndShare : public sdk::WeChatDelegate, public std::enable_shared_from_this<WXLoginAndShare> {
 public:
  explicit WXLoginAndShare(AppContext& ctx) : ctx_(ctx) {}
  static std::shared_ptr<WXLoginAndShare> loginAndShare();

  // Sends an authorisation request; the state is kept until the answer.
  void wxLoginWithScope(const std::string& scope, const std::string& state);
  // Every answer of the WeChat app (the client's delegate, in the app
  // delegate's place).
  void wxLoginWithResp(const sdk::WeChatResponse& resp);
  void onResp(const sdk::WeChatResponse& resp) override { wxLoginWithResp(resp); }

  // "-5" to "0" for those codes, nullopt for any other.
  static std::optional<std::string> errStringWithErrCode(int code);

  // The last successful login's code, token, open identifier and user reply.
  std::string wxCode;
  std::string access_token;
  std::string openid;
  fnd::Value userInfoDic;
  bool isUni = false;

  LoginFinish longinFinishi;
  ShareFinish shareFinishi;
  ShareFinish openMiniProgramFinishi;

 private:
  void getAccess_token();
  void getUserInfo();
  void endLogin(bool success, const fnd::Value& info = {});
  std::string url(const std::string& path, const std::string& query) const;

  AppContext& ctx_;
  std::string state_;
};

}  // namespace qvb
