#pragma once
// The QQ app's client: its login object (authorisation in the QQ app, then
// the user's information) and its shares. Answers come back later, on the
// main thread, to the delegate given with each request.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/Value.h"
#include "sdk/Call.h"
#include "sdk/PeerScript.h"

namespace qvb::sdk {

// Receives the QQ client's login events and share answers. Main thread.
class QQDelegate {
 public:
  virtual ~QQDelegate() = default;
  virtual void tencentDidLogin() {}
  virtual void tencentDidNotLogin(bool cancelled) { (void)cancelled; }
  virtual void tencentDidNotNetWork() {}
  // The user information reply, a dictionary as QQ sent it.
  virtual void getUserInfoResponse(const fnd::Value& reply) { (void)reply; }
  // A request needs permissions the login did not grant. Answering true
  // takes it on: the delegate asks for them itself (incrAuthWithPermissions).
  virtual bool tencentNeedPerformIncrAuth(const std::vector<std::string>& permissions) {
    (void)permissions;
    return false;
  }
  // An incremental authorisation failed: 1 for no known reason, 2 the user
  // cancelled, 3 no network.
  virtual void tencentFailedUpdate(int reason) { (void)reason; }
  // A share's result text; "0" is success.
  virtual void onResp(const std::string& result) { (void)result; }
};

struct QQMessage {
  // A news card when `url` is set, else a picture.
  std::string url;
  std::string title;
  std::string description;
  fnd::Bytes imageData;
  bool qzone = false;
};

class QQClient {
 public:
  virtual ~QQClient() = default;
  // Main thread, as every member.
  virtual bool isQQInstalled() = 0;
  // Asks the QQ app to authorise `appId` with these permissions.
  virtual void authorize(const std::string& appId, const std::vector<std::string>& permissions,
                         std::weak_ptr<QQDelegate> delegate) = 0;
  // The login object's token and open identifier, "" until a login.
  virtual std::string accessToken() = 0;
  virtual std::string openId() = 0;
  virtual void getUserInfo(std::weak_ptr<QQDelegate> delegate) = 0;
  // Asks the QQ app for more permissions; a failure comes back as
  // tencentFailedUpdate, a success lets the waiting request go on.
  virtual void incrAuthWithPermissions(const std::vector<std::string>& permissions,
                                       std::weak_ptr<QQDelegate> delegate) = 0;
  virtual void sendMessage(const QQMessage& message, std::weak_ptr<QQDelegate> delegate) = 0;
};

struct QQCalls {
  static Call authorize(const std::string& appId, const std::vector<std::string>& permissions);
  static Call getUserInfo();
  static Call incrAuth(const std::vector<std::string>& permissions);
  static Call sendMessage(const QQMessage& message);
};

// A phone without QQ: logins fail at once, shares go nowhere.
class StandInQQClient final : public QQClient {
 public:
  explicit StandInQQClient(Deliver deliver = {}) : deliver_(std::move(deliver)) {}
  bool isQQInstalled() override { return false; }
  void authorize(const std::string& appId, const std::vector<std::string>& permissions,
                 std::weak_ptr<QQDelegate> delegate) override;
  std::string accessToken() override { return {}; }
  std::string openId() override { return {}; }
  void getUserInfo(std::weak_ptr<QQDelegate> delegate) override;
  void incrAuthWithPermissions(const std::vector<std::string>& permissions,
                               std::weak_ptr<QQDelegate> delegate) override;
  void sendMessage(const QQMessage& message, std::weak_ptr<QQDelegate> delegate) override;

 private:
  Deliver deliver_;
};

// Records every call and answers from its script: kinds "login" (values
// "accessToken", "openid"; a failure is "no network"), "userInfo" (values:
// the reply), "incrAuth" and "share"; switch "installed". With an "incrAuth"
// answer, a user information request first needs more permissions (values:
// "permissions", a list of texts; ["get_user_info"] when left out); a
// delegate that takes that on gets the answer to its incremental
// authorisation: a success lets the request go on (and no later request
// needs more), a cancel fails with reason 2, a failure with its "reason"
// (1, else 3: no network). A delegate that declines gets nothing more.
class ScriptedQQClient final : public QQClient {
 public:
  ScriptedQQClient(Record record, Deliver deliver = {}, PeerScript script = {})
      : record_(std::move(record)), deliver_(std::move(deliver)), script_(std::move(script)) {}
  static const std::vector<std::string>& kinds();

  PeerScript& script() { return script_; }
  bool isQQInstalled() override { return script_.on("installed"); }
  void authorize(const std::string& appId, const std::vector<std::string>& permissions,
                 std::weak_ptr<QQDelegate> delegate) override;
  std::string accessToken() override { return accessToken_; }
  std::string openId() override { return openId_; }
  void getUserInfo(std::weak_ptr<QQDelegate> delegate) override;
  void incrAuthWithPermissions(const std::vector<std::string>& permissions,
                               std::weak_ptr<QQDelegate> delegate) override;
  void sendMessage(const QQMessage& message, std::weak_ptr<QQDelegate> delegate) override;

 private:
  void answerUserInfo(const std::weak_ptr<QQDelegate>& delegate);
  Record record_;
  Deliver deliver_;
  PeerScript script_;
  std::string accessToken_;
  std::string openId_;
  // The user information request waiting for more permissions.
  std::optional<std::weak_ptr<QQDelegate>> waitingForPermissions_;
  bool permissionsGranted_ = false;
};

}  // namespace qvb::sdk
