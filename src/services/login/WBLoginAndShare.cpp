/*
 * Runs a Weibo login in two steps, the client's authorisation and then a profile request, and
 * sends shares with the token kept from it. Client answers for both arrive in wbResponse, which
 * splits them by type. A login answer stores its tokens before the profile is requested, because
 * the request and the later result are built from those members.
 */
#include "services/login/WBLoginAndShare.h"

#include "core/AppContext.h"
#include "core/Config.h"
#include "foundation/Log.h"
#include "services/login/PeerReply.h"

namespace qvb {

namespace {

// Shared ownership is what makes weak_from_this usable for the client and the profile request.
struct WBLoginAndShareHolder {
  explicit WBLoginAndShareHolder(AppContext& ctx) : wrapper(std::make_shared<WBLoginAndShare>(ctx)) {}
  std::shared_ptr<WBLoginAndShare> wrapper;
};

}  // namespace

std::shared_ptr<WBLoginAndShare> WBLoginAndShare::loginAndShare() {
  return AppContext::current().shared<WBLoginAndShareHolder>().wrapper;
}

void WBLoginAndShare::wbLoginWithRedirectURI(const std::string&) {
  ctx_.clients().weibo->sendAuthorizeRequest(configText("SinaRedirectURL"), "all", weak_from_this());
}

void WBLoginAndShare::wbResponse(const sdk::WeiboResponse& response) {
  bool share = response.type == sdk::WeiboResponse::Type::SendMessage;
  if (response.statusCode != 0) {
    if (share) {
      if (shareFinishi) shareFinishi(false);
    } else {
      endLogin(false);
    }
    return;
  }
  // A share's answer may bring a token and user of its own. Only values that are not empty replace
  // the kept ones, so a share answered without them leaves the login's token usable.
  if (share) {
    if (!response.accessToken.empty()) wbtoken = response.accessToken;
    if (!response.userID.empty()) wbCurrentUserID = response.userID;
    if (shareFinishi) shareFinishi(true);
    return;
  }
  // A login replaces all three members, even with empty texts, so nothing of a previous user
  // remains beside the new one.
  wbtoken = response.accessToken;
  wbCurrentUserID = response.userID;
  wbRefreshToken = response.refreshToken;
  if (wbtoken.empty() || wbCurrentUserID.empty()) {
    // Nothing to ask the profile with: no login.
    endLogin(false);
    return;
  }
  std::string url = ctx_.settings().weiboApiHost +
                    "/2/users/show.json?access_token=" + PeerReply::escaped(wbtoken) +
                    "&uid=" + PeerReply::escaped(wbCurrentUserID);
  std::weak_ptr<WBLoginAndShare> weak = weak_from_this();
  ctx_.httpClient().send(PeerReply::get(url), [weak](auto, const fnd::HttpResult& result) {
    auto self = weak.lock();
    if (!self) return;
    if (!result.ok()) {
      fnd::log("weibo login: the profile request failed");
      return;
    }
    bool good = result.response->status >= 200 && result.response->status <= 299;
    // A status outside 200-299 is passed on as an empty body. That does not parse as JSON, so the
    // login ends in the same error branch as a bad reply.
    self->didFinishLoadingWithResult(good ? result.response->body : std::string());
  });
}

void WBLoginAndShare::didFinishLoadingWithResult(const std::string& result) {
  auto reply = PeerReply::object(result);
  // Testing idstr here is what permits the dereference further down, where it becomes the result's
  // openid.
  if (!reply || fnd::member(*reply, "error_code") || !PeerReply::text(fnd::member(*reply, "idstr"))) {
    fnd::log("weibo login: the profile reply is an error");
    endLogin(false);
    return;
  }
  userInfoDic = *reply;
  fnd::Value info = fnd::Value::object();
  if (!wbCurrentUserID.empty()) info["userid"] = wbCurrentUserID;
  if (!wbtoken.empty()) info["token"] = wbtoken;
  if (!wbRefreshToken.empty()) info["refreshToken"] = wbRefreshToken;
  info["openid"] = *fnd::member(*reply, "idstr");
  auto gender = PeerReply::text(fnd::member(*reply, "gender"));
  // A missing gender equals neither letter and takes the last word, as any other value does: "m"
  // gives 男, "f" gives 女, "n" or nothing gives 不详.
  info["sex"] = gender == "m" ? "男" : gender == "f" ? "女" : "不详";
  auto copy = [&](const char* from, const char* to) {
    // A member the profile lacks is left out of the result instead of being set to null.
    if (const fnd::Value* v = fnd::member(*reply, from)) info[to] = *v;
  };
  copy("avatar_hd", "head_imgurl");
  copy("location", "city");
  copy("screen_name", "nickname");
  endLogin(true, info);
}

void WBLoginAndShare::endLogin(bool success, const fnd::Value& info) {
  if (longinFinishi) longinFinishi(success, info);
}

void WBLoginAndShare::shareWithTitle(const std::string& title, const std::optional<fnd::Bytes>& imageData,
                                     bool, const std::string& url, const std::string&) {
  sdk::WeiboMessage message;
  message.text = title + url;
  if (imageData) message.imageData = *imageData;
  message.redirectURI = configText("SinaRedirectURL");
  // May still be empty when nothing has filled it; the message is sent either way.
  message.accessToken = wbtoken;
  ctx_.clients().weibo->sendMessage(message, weak_from_this());
}

}  // namespace qvb
