/*
 * Puts a return trip around the scripted WeChat, Weibo and QQ clients, so that an answer reaches
 * the app through an opened URL. A login or share is first passed to the inner returning client;
 * then, if the script has an answer for that kind of call, an address is built from the app's id
 * and handed to the ComeBack callback. When the platform later opens that address, the same object
 * gets it through its URL handling methods and forwards it to the inner client. The id must
 * therefore be known before the call: WeChat and Weibo keep it from registration, QQ takes it from
 * the login or from a callback.
 */
#include "app/PeerApps.h"

#include <mutex>
#include <utility>

#include "foundation/Url.h"

namespace qvb::app {

namespace {

using sdk::PeerAnswer;

// A scripted result of Nothing means no address is sent, which leaves the app waiting as if the
// user had never come back from the other app.
bool answers(const sdk::PeerScript& script, const std::string& kind) {
  return script.answer(kind).result != PeerAnswer::Result::Nothing;
}

// Escapes everything outside the unreserved set, so a value with "&", "=" or "#" in it stays one
// query value: "a&b" becomes "a%26b".
std::string queryValue(std::string_view value) {
  return fnd::percentEncode(value, fnd::UrlCharacterSet::unreserved());
}

// One object both sends the requests and takes the return addresses, since the inner client that
// forwards a request is also the one that must recognise its answer.
class WeChatApp final : public sdk::WeChatClient, public sdk::WeChatURLHandling {
 public:
  WeChatApp(std::shared_ptr<sdk::ScriptedWeChatClient> scripted, sdk::Deliver deliver, ComeBack comeBack)
      : inner_(std::move(scripted), std::move(deliver)), comeBack_(std::move(comeBack)) {}

  void registerApp(const std::string& appId, const std::string& universalLink) override {
    {
      // Guards the copy alone. The block ends before the inner call, so the inner client never
      // runs with this mutex held.
      std::lock_guard lock(mutex_);
      appId_ = appId;
    }
    inner_.registerApp(appId, universalLink);
  }
  bool isWXAppInstalled() override { return inner_.isWXAppInstalled(); }
  void sendAuthReq(const std::string& scope, const std::string& state,
                   std::weak_ptr<sdk::WeChatDelegate> delegate) override {
    inner_.sendAuthReq(scope, state, std::move(delegate));
    returnFor("login", "oauth?state=" + queryValue(state));
  }
  void sendMessage(const sdk::WeChatMessage& message, std::weak_ptr<sdk::WeChatDelegate> delegate) override {
    inner_.sendMessage(message, std::move(delegate));
    returnFor("share", "platformId=wechat");
  }
  void launchMiniProgram(const std::string& userName, const std::string& path, int type,
                         std::weak_ptr<sdk::WeChatDelegate> delegate) override {
    inner_.launchMiniProgram(userName, path, type, std::move(delegate));
    // The first argument is the kind looked up in the script, the second what follows "://" in the
    // address; the two are independent of each other.
    returnFor("miniProgram", "launchMiniProgram");
  }
  bool handleOpenURL(const std::string& url, std::weak_ptr<sdk::WeChatDelegate> delegate) override {
    return inner_.handleOpenURL(url, std::move(delegate));
  }
  bool handleOpenUniversalLink(const std::string& url, std::weak_ptr<sdk::WeChatDelegate> delegate) override {
    return inner_.handleOpenUniversalLink(url, std::move(delegate));
  }

 private:
  // Copies the id out under the lock, then reads the script and calls comeBack_ without it, so a
  // callback that leads back into registerApp cannot deadlock on the mutex.
  void returnFor(const std::string& kind, const std::string& rest) {
    std::string appId;
    {
      std::lock_guard lock(mutex_);
      appId = appId_;
    }
    // Before registration the id is empty and there is no scheme to return to, so nothing is sent
    // even when the script has an answer.
    if (!appId.empty() && answers(inner_.scripted().script(), kind)) comeBack_(appId + "://" + rest);
  }
  sdk::ReturningWeChatClient inner_;
  ComeBack comeBack_;
  std::mutex mutex_;  // registration comes from a global queue
  std::string appId_;
};

// Follows the same path as the WeChat wrapper, with the app key in place of the app id.
class WeiboApp final : public sdk::WeiboClient, public sdk::WeiboURLHandling {
 public:
  WeiboApp(std::shared_ptr<sdk::ScriptedWeiboClient> scripted, sdk::Deliver deliver, ComeBack comeBack)
      : inner_(std::move(scripted), std::move(deliver)), comeBack_(std::move(comeBack)) {}

  void enableDebugMode(bool on) override { inner_.enableDebugMode(on); }
  void registerApp(const std::string& appKey) override {
    {
      std::lock_guard lock(mutex_);
      appKey_ = appKey;
    }
    inner_.registerApp(appKey);
  }
  void sendAuthorizeRequest(const std::string& redirectURI, const std::string& scope,
                            std::weak_ptr<sdk::WeiboDelegate> delegate) override {
    inner_.sendAuthorizeRequest(redirectURI, scope, std::move(delegate));
    returnFor("login");
  }
  void sendMessage(const sdk::WeiboMessage& message, std::weak_ptr<sdk::WeiboDelegate> delegate) override {
    inner_.sendMessage(message, std::move(delegate));
    returnFor("share");
  }
  bool handleOpenURL(const std::string& url, std::weak_ptr<sdk::WeiboDelegate> delegate) override {
    return inner_.handleOpenURL(url, std::move(delegate));
  }

 private:
  void returnFor(const std::string& kind) {
    std::string key;
    {
      std::lock_guard lock(mutex_);
      key = appKey_;
    }
    if (!key.empty() && answers(inner_.scripted().script(), kind)) comeBack_("wb" + key + "://response");
  }
  sdk::ReturningWeiboClient inner_;
  ComeBack comeBack_;
  std::mutex mutex_;
  std::string appKey_;
};

// Has no registration step and so no mutex: the id comes with the login, on the thread that makes
// the other calls.
class QQApp final : public sdk::QQClient, public sdk::QQURLHandling {
 public:
  QQApp(std::shared_ptr<sdk::ScriptedQQClient> scripted, sdk::Deliver deliver, ComeBack comeBack,
        std::function<std::string()> appId)
      : inner_(std::move(scripted), std::move(deliver)),
        comeBack_(std::move(comeBack)),
        appId_(std::move(appId)) {}

  bool isQQInstalled() override { return inner_.isQQInstalled(); }
  void authorize(const std::string& appId, const std::vector<std::string>& permissions,
                 std::weak_ptr<sdk::QQDelegate> delegate) override {
    inner_.authorize(appId, permissions, std::move(delegate));
    // Must be set before returnFor, which reads it for this login's own address. It is kept for
    // later shares until another login replaces it.
    loginId_ = appId;
    returnFor("login", "login");
  }
  std::string accessToken() override { return inner_.accessToken(); }
  std::string openId() override { return inner_.openId(); }
  // Makes no return address, whatever the script says; the same holds for incrAuthWithPermissions.
  void getUserInfo(std::weak_ptr<sdk::QQDelegate> delegate) override {
    inner_.getUserInfo(std::move(delegate));
  }
  void incrAuthWithPermissions(const std::vector<std::string>& permissions,
                               std::weak_ptr<sdk::QQDelegate> delegate) override {
    inner_.incrAuthWithPermissions(permissions, std::move(delegate));
  }
  void sendMessage(const sdk::QQMessage& message, std::weak_ptr<sdk::QQDelegate> delegate) override {
    inner_.sendMessage(message, std::move(delegate));
    returnFor("share", "response_from_qq");
  }
  bool loginHandleOpenURL(const std::string& url) override { return inner_.loginHandleOpenURL(url); }
  bool loginCanHandleOpenURL(const std::string& url) override { return inner_.loginCanHandleOpenURL(url); }
  bool loginCanHandleUniversalLink(const std::string& url) override {
    return inner_.loginCanHandleUniversalLink(url);
  }
  bool loginHandleUniversalLink(const std::string& url) override {
    return inner_.loginHandleUniversalLink(url);
  }
  bool handleOpenURL(const std::string& url, std::weak_ptr<sdk::QQDelegate> delegate) override {
    return inner_.handleOpenURL(url, std::move(delegate));
  }

 private:
  void returnFor(const std::string& kind, const std::string& host) {
    std::string id = loginId_.empty() ? appId_() : loginId_;
    if (!id.empty() && answers(inner_.scripted().script(), kind)) comeBack_("tencent" + id + "://" + host);
  }
  sdk::ReturningQQClient inner_;
  ComeBack comeBack_;
  std::function<std::string()> appId_;
  std::string loginId_;
};

}  // namespace

// The result is typed as the client alone, but the object also implements the URL handling
// interface, which a dynamic cast can reach.
std::shared_ptr<sdk::WeChatClient> returningWeChat(std::shared_ptr<sdk::ScriptedWeChatClient> scripted,
                                                   sdk::Deliver deliver, ComeBack comeBack) {
  return std::make_shared<WeChatApp>(std::move(scripted), std::move(deliver), std::move(comeBack));
}

std::shared_ptr<sdk::WeiboClient> returningWeibo(std::shared_ptr<sdk::ScriptedWeiboClient> scripted,
                                                 sdk::Deliver deliver, ComeBack comeBack) {
  return std::make_shared<WeiboApp>(std::move(scripted), std::move(deliver), std::move(comeBack));
}

std::shared_ptr<sdk::QQClient> returningQQ(std::shared_ptr<sdk::ScriptedQQClient> scripted,
                                           sdk::Deliver deliver, ComeBack comeBack,
                                           std::function<std::string()> appId) {
  return std::make_shared<QQApp>(std::move(scripted), std::move(deliver), std::move(comeBack),
                                 std::move(appId));
}

}  // namespace qvb::app
