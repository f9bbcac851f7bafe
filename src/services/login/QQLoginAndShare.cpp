/*
 * Runs a QQ login as a chain of callbacks and reports its outcome through one block. The client's
 * success callback leads to a request for the union identifier; once that reply proves good, the
 * client is asked for the user information, and its answer is merged with the stored identifier
 * into the result. The order matters, because unionID carries the first reply's value to the last
 * step. Shares are built in one shared method and answered separately.
 */
#include "services/login/QQLoginAndShare.h"

#include "core/AppContext.h"
#include "foundation/Log.h"
#include "services/login/PeerReply.h"
#include "shell/ReadUrlScheme.h"

namespace qvb {

namespace {

// The wrapper has to be owned by a shared_ptr: weak_from_this gives an empty pointer for an object
// that is not, and the client would then have no delegate to answer.
struct QQLoginAndShareHolder {
  explicit QQLoginAndShareHolder(AppContext& ctx) : wrapper(std::make_shared<QQLoginAndShare>(ctx)) {}
  std::shared_ptr<QQLoginAndShare> wrapper;
};

}  // namespace

std::shared_ptr<QQLoginAndShare> QQLoginAndShare::loginAndShare() {
  return AppContext::current().shared<QQLoginAndShareHolder>().wrapper;
}

const std::vector<std::string>& QQLoginAndShare::permissions() {
  static const std::vector<std::string> names{
      "get_user_info",  "get_simple_userinfo", "add_album",  "add_topic",    "check_page_fans",  "get_info",
      "get_other_info", "list_album",          "upload_pic", "get_vip_info", "get_vip_rich_info"};
  return names;
}

void QQLoginAndShare::authorize() {
  // A missing app identifier is passed on as an empty text and does not stop the call.
  ctx_.clients().qq->authorize(ReadUrlScheme::getQQID().value_or(""), permissions(), weak_from_this());
}

void QQLoginAndShare::tencentDidLogin() {
  fnd::log("登录成功");
  getUnionID();
}

void QQLoginAndShare::getUnionID() {
  std::string url = ctx_.settings().qqApiHost +
                    "/oauth2.0/me?access_token=" + PeerReply::escaped(ctx_.clients().qq->accessToken()) +
                    "&unionid=1";
  // The pending request does not keep the wrapper alive; an answer that arrives after its end is
  // dropped.
  std::weak_ptr<QQLoginAndShare> weak = weak_from_this();
  ctx_.httpClient().send(PeerReply::get(url), [weak](auto, const fnd::HttpResult& result) {
    auto self = weak.lock();
    if (!self) return;
    // Has to come before the status test, since the lines below dereference the response.
    if (!result.ok()) {
      fnd::log("qq login: " + result.error->message);
      return;
    }
    bool good = result.response->status >= 200 && result.response->status <= 299;
    auto reply = good ? PeerReply::jsonpObject(result.response->body) : std::nullopt;
    // The openid is required although its value is not kept: its presence tells a user's reply
    // from an error object, which parses as JSON just as well.
    if (!reply || !PeerReply::text(fnd::member(*reply, "openid"))) {
      fnd::log("qq login: the union identifier reply is an error");
      self->endLogin(false);
      return;
    }
    // Overwritten at each login, with an empty text if the reply has no unionid, so an earlier
    // user's identifier cannot slip into this result.
    self->unionID = PeerReply::text(fnd::member(*reply, "unionid")).value_or("");
    self->ctx_.clients().qq->getUserInfo(self->weak_from_this());
  });
}

void QQLoginAndShare::getUserInfoResponse(const fnd::Value& reply) {
  const fnd::Value* ret = fnd::member(reply, "ret");
  // A missing ret counts as success, as 0 does; a ret of -1, for example, ends the login.
  if (!reply.is_object() || (ret && fnd::integerValue(ret) != 0)) {
    fnd::log("qq login: the user information reply is an error");
    endLogin(false);
    return;
  }
  auto& qq = *ctx_.clients().qq;
  // Values that are empty or absent get no key at all, so a receiver has to test for the key. The
  // copied members keep their JSON type and only change name, such as figureurl_qq_2 to
  // head_imgurl.
  fnd::Value info = fnd::Value::object();
  if (!qq.openId().empty()) info["openid"] = qq.openId();
  if (!qq.accessToken().empty()) info["accessToken"] = qq.accessToken();
  auto copy = [&](const char* from, const char* to) {
    if (const fnd::Value* v = fnd::member(reply, from)) info[to] = *v;
  };
  copy("gender", "sex");
  copy("figureurl_qq_2", "head_imgurl");
  copy("city", "city");
  copy("nickname", "nickname");
  if (!unionID.empty()) info["unionid"] = unionID;
  endLogin(true, info);
}

bool QQLoginAndShare::tencentNeedPerformIncrAuth(const std::vector<std::string>& permissions) {
  ctx_.clients().qq->incrAuthWithPermissions(permissions, weak_from_this());
  return true;
}

void QQLoginAndShare::tencentFailedUpdate(int reason) {
  switch (reason) {
    case 1:
      fnd::log("未知原因");
      break;
    case 2:
      fnd::log("用户取消授权");
      break;
    case 3:
      fnd::log("增量授权失败，无网络连接，请设置网络");
      break;
    default:
      break;
  }
}

// The cancelled flag is ignored, so a user's cancel and a failure both reach the block as false.
void QQLoginAndShare::tencentDidNotLogin(bool) {
  fnd::log("登录失败");
  endLogin(false);
}

void QQLoginAndShare::tencentDidNotNetWork() { fnd::log("tencentDidNotNetWork"); }

void QQLoginAndShare::onResp(const std::string& result) {
  if (shareFinishi) shareFinishi(result == "0");
}

// The block stays set after the call and answers later logins too, until it is replaced.
void QQLoginAndShare::endLogin(bool success, const fnd::Value& info) {
  if (longinFinishi) longinFinishi(success, info);
}

void QQLoginAndShare::qqShareWithUrl(const std::string& url, const std::optional<fnd::Bytes>& imageData,
                                     const std::string& title, const std::string& description, bool) {
  share(url, imageData, title, description, false);
}

void QQLoginAndShare::qZoneShareWithUrl(const std::string& url, const std::optional<fnd::Bytes>& imageData,
                                        const std::string& title, const std::string& description, bool) {
  share(url, imageData, title, description, true);
}

void QQLoginAndShare::share(const std::string& url, const std::optional<fnd::Bytes>& imageData,
                            const std::string& title, const std::string& description, bool qzone) {
  sdk::QQMessage message;
  message.url = url;
  message.qzone = qzone;
  if (imageData) message.imageData = *imageData;
  // A picture message carries neither title nor description.
  if (!url.empty()) {
    // An empty title is sent as the literal word title, and an empty description likewise.
    message.title = title.empty() ? "title" : title;
    message.description = description.empty() ? "description" : description;
  }
  ctx_.clients().qq->sendMessage(message, weak_from_this());
}

}  // namespace qvb
