/*
 * Runs the login as a chain: wxLoginWithScope stores the state and sends the request,
 * wxLoginWithResp checks the answer against that state, getAccess_token trades the code for a
 * token, and getUserInfo fetches the user with it. Each step leaves its result in a member that
 * the next one reads, so the order matters. endLogin passes the outcome to the login block, while
 * share and mini program answers go straight to their own blocks.
 */
#include "services/social/WXLoginAndShare.h"

#include "foundation/Log.h"
#include "services/social/PeerReply.h"
#include "shell/AppContext.h"
#include "shell/Config.h"
#include "shell/ReadUrlScheme.h"

namespace qvb {

namespace {

// Shared ownership is required here: weak_from_this() of an object without a shared_ptr owner is
// empty, and the callbacks below would then find no wrapper.
struct WXLoginAndShareHolder {
  explicit WXLoginAndShareHolder(AppContext& ctx) : wrapper(std::make_shared<WXLoginAndShare>(ctx)) {}
  std::shared_ptr<WXLoginAndShare> wrapper;
};

// An error reply of the open platform ("errcode" not 0), or one without the
// user's open identifier, is no login.
bool isErrorReply(const fnd::Value& reply) {
  const fnd::Value* code = fnd::member(reply, "errcode");
  if (code && fnd::integerValue(code) != 0) return true;
  return !PeerReply::text(fnd::member(reply, "openid")).has_value();
}

}  // namespace

std::shared_ptr<WXLoginAndShare> WXLoginAndShare::loginAndShare() {
  return AppContext::current().shared<WXLoginAndShareHolder>().wrapper;
}

std::optional<std::string> WXLoginAndShare::errStringWithErrCode(int code) {
  if (code < -5 || code > 0) return std::nullopt;
  return std::to_string(code);
}

void WXLoginAndShare::wxLoginWithScope(const std::string& scope, const std::string& state) {
  // A new login overwrites the state, so a late answer carrying a different, earlier state fails
  // the comparison in wxLoginWithResp.
  state_ = state;
  ctx_.clients().weChat->sendAuthReq(scope, state, weak_from_this());
}

void WXLoginAndShare::wxLoginWithResp(const sdk::WeChatResponse& resp) {
  switch (resp.type) {
    case sdk::WeChatResponse::Type::SendMessage:
      if (shareFinishi) shareFinishi(resp.errCode == 0);
      return;
    case sdk::WeChatResponse::Type::LaunchMiniProgram:
      if (openMiniProgramFinishi) openMiniProgramFinishi(resp.errCode == 0);
      return;
    case sdk::WeChatResponse::Type::Auth:
      // An empty state_ means no login is waiting, so an answer with an empty state cannot pass as
      // a match. Clearing it makes the match count once: the same answer delivered again takes the
      // failure branch.
      if (resp.errCode == 0 && !state_.empty() && resp.state == state_) {
        state_.clear();
        wxCode = resp.code;
        getAccess_token();
      } else {
        fnd::log("wechat login: failed, code " + std::to_string(resp.errCode) +
                 (resp.state == state_ ? "" : ", another state"));
        endLogin(false);
      }
      return;
  }
}

std::string WXLoginAndShare::url(const std::string& path, const std::string& query) const {
  return ctx_.settings().weChatApiHost + path + "?" + query;
}

void WXLoginAndShare::getAccess_token() {
  std::string query = "appid=" + PeerReply::escaped(ReadUrlScheme::getWXID().value_or("")) +
                      "&secret=" + PeerReply::escaped(configText("WXAppSecret")) +
                      "&code=" + PeerReply::escaped(wxCode) + "&grant_type=authorization_code";
  // The request holds no ownership, so a reply arriving after the wrapper is gone is dropped.
  std::weak_ptr<WXLoginAndShare> weak = weak_from_this();
  ctx_.httpClient().send(
      PeerReply::get(url("/sns/oauth2/access_token", query)), [weak](auto, const fnd::HttpResult& result) {
        auto self = weak.lock();
        if (!self) return;
        if (!result.ok()) {
          fnd::log("wechat login: the token request failed");
          return;
        }
        auto reply = PeerReply::object(result);
        // The token is tested here and not in isErrorReply because the user information reply goes
        // through that check too.
        if (!reply || isErrorReply(*reply) || !PeerReply::text(fnd::member(*reply, "access_token"))) {
          fnd::log("wechat login: the token reply is an error");
          self->endLogin(false);
          return;
        }
        // With isUni set the login ends at this point: the block gets the code and the whole token
        // reply, no user request follows, and access_token, openid and userInfoDic keep their
        // earlier values.
        if (self->isUni) {
          self->endLogin(true, {{"code", self->wxCode}, {"authResult", *reply}});
          return;
        }
        self->access_token = fnd::textOrEmpty(fnd::member(*reply, "access_token"));
        self->openid = fnd::textOrEmpty(fnd::member(*reply, "openid"));
        self->getUserInfo();
      });
}

// Needs access_token and openid from the token reply, so it is called only after both are stored.
void WXLoginAndShare::getUserInfo() {
  std::string query =
      "access_token=" + PeerReply::escaped(access_token) + "&openid=" + PeerReply::escaped(openid);
  std::weak_ptr<WXLoginAndShare> weak = weak_from_this();
  ctx_.httpClient().send(PeerReply::get(url("/sns/userinfo", query)),
                         [weak](auto, const fnd::HttpResult& result) {
                           auto self = weak.lock();
                           if (!self) return;
                           if (!result.ok()) {
                             fnd::log("wechat login: the user information request failed");
                             return;
                           }
                           auto reply = PeerReply::object(result);
                           if (!reply || isErrorReply(*reply)) {
                             fnd::log("wechat login: the user information reply is an error");
                             self->endLogin(false);
                             return;
                           }
                           self->userInfoDic = *reply;
                           // The additions go into a copy, so userInfoDic stays as the server sent
                           // it.
                           fnd::Value info = *reply;
                           // Every value other than "1", an absent one included, gives "女".
                           info["sex"] = PeerReply::text(fnd::member(*reply, "sex")) == "1" ? "男" : "女";
                           if (const fnd::Value* head = fnd::member(*reply, "headimgurl"))
                             info["head_imgurl"] = *head;
                           info["access_token"] = self->access_token;
                           self->endLogin(true, info);
                         });
}

// The block stays set after the call, so a later login reports to it too unless it is replaced.
void WXLoginAndShare::endLogin(bool success, const fnd::Value& info) {
  if (longinFinishi) longinFinishi(success, info);
}

}  // namespace qvb
