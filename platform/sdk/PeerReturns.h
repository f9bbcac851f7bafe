#pragma once
// Scripted outside apps that answer the way the real ones do: a request
// leaves for the other app and its answer comes back only when that app
// hands the app its return address (the app id's scheme, or WeChat's
// universal link). Each wraps the scripted client it is given, whose script
// holds the answers and whose log gets the calls. Main thread, but for
// registration.

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "sdk/PeerURLHandling.h"

namespace qvb::sdk {

class ReturningWeChatClient final : public WeChatClient, public WeChatURLHandling {
 public:
  explicit ReturningWeChatClient(std::shared_ptr<ScriptedWeChatClient> scripted, Deliver deliver = {})
      : scripted_(std::move(scripted)), deliver_(std::move(deliver)) {}
  ScriptedWeChatClient& scripted() { return *scripted_; }

  void registerApp(const std::string& appId, const std::string& universalLink) override;
  bool isWXAppInstalled() override { return scripted_->isWXAppInstalled(); }
  void sendAuthReq(const std::string& scope, const std::string& state,
                   std::weak_ptr<WeChatDelegate> delegate) override;
  void sendMessage(const WeChatMessage& message, std::weak_ptr<WeChatDelegate> delegate) override;
  void launchMiniProgram(const std::string& userName, const std::string& path, int type,
                         std::weak_ptr<WeChatDelegate> delegate) override;

  // Takes addresses of the registered app id's scheme; the universal link's.
  bool handleOpenURL(const std::string& url, std::weak_ptr<WeChatDelegate> delegate) override;
  bool handleOpenUniversalLink(const std::string& url, std::weak_ptr<WeChatDelegate> delegate) override;

 private:
  void answer(const std::weak_ptr<WeChatDelegate>& delegate);
  std::shared_ptr<ScriptedWeChatClient> scripted_;
  Deliver deliver_;
  std::mutex mutex_;  // registration comes from a global queue
  std::string appId_;
  std::string universalLink_;
  // The request waiting for WeChat to come back.
  std::optional<WeChatResponse::Type> waiting_;
};

class ReturningWeiboClient final : public WeiboClient, public WeiboURLHandling {
 public:
  explicit ReturningWeiboClient(std::shared_ptr<ScriptedWeiboClient> scripted, Deliver deliver = {})
      : scripted_(std::move(scripted)), deliver_(std::move(deliver)) {}
  ScriptedWeiboClient& scripted() { return *scripted_; }

  void enableDebugMode(bool on) override { scripted_->enableDebugMode(on); }
  void registerApp(const std::string& appKey) override;
  void sendAuthorizeRequest(const std::string& redirectURI, const std::string& scope,
                            std::weak_ptr<WeiboDelegate> delegate) override;
  void sendMessage(const WeiboMessage& message, std::weak_ptr<WeiboDelegate> delegate) override;

  // Takes addresses of the scheme "wb" and the registered key.
  bool handleOpenURL(const std::string& url, std::weak_ptr<WeiboDelegate> delegate) override;

 private:
  std::shared_ptr<ScriptedWeiboClient> scripted_;
  Deliver deliver_;
  std::mutex mutex_;
  std::string appKey_;
  std::optional<WeiboResponse::Type> waiting_;
};

// QQ's login object learns its app id with the authorisation; its returns
// have the scheme "tencent" and that id, the login's the host "login". QQ
// has no universal link here.
class ReturningQQClient final : public QQClient, public QQURLHandling {
 public:
  explicit ReturningQQClient(std::shared_ptr<ScriptedQQClient> scripted, Deliver deliver = {})
      : scripted_(std::move(scripted)), deliver_(std::move(deliver)) {}
  ScriptedQQClient& scripted() { return *scripted_; }

  bool isQQInstalled() override { return scripted_->isQQInstalled(); }
  void authorize(const std::string& appId, const std::vector<std::string>& permissions,
                 std::weak_ptr<QQDelegate> delegate) override;
  std::string accessToken() override { return accessToken_; }
  std::string openId() override { return openId_; }
  void getUserInfo(std::weak_ptr<QQDelegate> delegate) override {
    scripted_->getUserInfo(std::move(delegate));
  }
  // Answered in the app, on a later turn, as the user information is.
  void incrAuthWithPermissions(const std::vector<std::string>& permissions,
                               std::weak_ptr<QQDelegate> delegate) override {
    scripted_->incrAuthWithPermissions(permissions, std::move(delegate));
  }
  void sendMessage(const QQMessage& message, std::weak_ptr<QQDelegate> delegate) override;

  bool loginHandleOpenURL(const std::string& url) override;
  bool loginCanHandleOpenURL(const std::string& url) override;
  bool loginCanHandleUniversalLink(const std::string&) override { return false; }
  bool loginHandleUniversalLink(const std::string&) override { return false; }
  bool handleOpenURL(const std::string& url, std::weak_ptr<QQDelegate> delegate) override;

 private:
  bool isQQs(const std::string& url) const;
  std::shared_ptr<ScriptedQQClient> scripted_;
  Deliver deliver_;
  std::string appId_;
  std::weak_ptr<QQDelegate> loginDelegate_;
  bool loginWaiting_ = false;
  bool shareWaiting_ = false;
  std::string accessToken_;
  std::string openId_;
};

}  // namespace qvb::sdk
