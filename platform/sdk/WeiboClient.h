#pragma once
// The Weibo app's client, registered at launch so that logins and shares can
// go through Weibo later. Answers come back later, on the main thread, to
// the delegate given with each request.

#include <memory>
#include <string>

#include "foundation/Value.h"
#include "sdk/Call.h"
#include "sdk/PeerScript.h"

namespace qvb::sdk {

struct WeiboResponse {
  enum class Type { Authorize, SendMessage };
  Type type = Type::Authorize;
  // 0 success; anything else a cancel or a failure.
  int statusCode = 0;
  // The authorisation the answer carries; each may be empty.
  std::string accessToken;
  std::string userID;
  std::string refreshToken;
};

class WeiboDelegate {
 public:
  virtual ~WeiboDelegate() = default;
  virtual void didReceiveWeiboResponse(const WeiboResponse& response) { (void)response; }
};

struct WeiboMessage {
  std::string text;
  fnd::Bytes imageData;
  std::string redirectURI;
  std::string accessToken;
};

class WeiboClient {
 public:
  virtual ~WeiboClient() = default;
  // Any thread (launch registers from a global queue).
  virtual void enableDebugMode(bool on) = 0;
  virtual void registerApp(const std::string& appKey) = 0;
  // Main thread. The delegate is not owned.
  virtual void sendAuthorizeRequest(const std::string& redirectURI, const std::string& scope,
                                    std::weak_ptr<WeiboDelegate> delegate) = 0;
  virtual void sendMessage(const WeiboMessage& message, std::weak_ptr<WeiboDelegate> delegate) = 0;
};

// How each call is written down, by the stand-in and the recording fake
// alike; the access token as a secret.
struct WeiboCalls {
  static Call enableDebugMode(bool on);
  static Call registerApp(const std::string& appKey);
  static Call sendAuthorizeRequest(const std::string& redirectURI, const std::string& scope);
  static Call sendMessage(const WeiboMessage& message);
};

// Registration is local to the client; Weibo itself is not installed:
// logins fail at once, shares go nowhere.
class StandInWeiboClient final : public WeiboClient {
 public:
  explicit StandInWeiboClient(Deliver deliver = {}) : deliver_(std::move(deliver)) {}
  void enableDebugMode(bool on) override;
  void registerApp(const std::string& appKey) override;
  void sendAuthorizeRequest(const std::string& redirectURI, const std::string& scope,
                            std::weak_ptr<WeiboDelegate> delegate) override;
  void sendMessage(const WeiboMessage& message, std::weak_ptr<WeiboDelegate> delegate) override;

 private:
  Deliver deliver_;
};

// Records every call and answers from its script: kinds "login" (values
// "accessToken", "userID", "refreshToken") and "share".
class ScriptedWeiboClient final : public WeiboClient {
 public:
  ScriptedWeiboClient(Record record, Deliver deliver = {}, PeerScript script = {})
      : record_(std::move(record)), deliver_(std::move(deliver)), script_(std::move(script)) {}
  static const std::vector<std::string>& kinds();

  PeerScript& script() { return script_; }
  void enableDebugMode(bool on) override;
  void registerApp(const std::string& appKey) override;
  void sendAuthorizeRequest(const std::string& redirectURI, const std::string& scope,
                            std::weak_ptr<WeiboDelegate> delegate) override;
  void sendMessage(const WeiboMessage& message, std::weak_ptr<WeiboDelegate> delegate) override;

 private:
  void answer(WeiboResponse::Type type, const std::string& kind,
              const std::weak_ptr<WeiboDelegate>& delegate);
  Record record_;
  Deliver deliver_;
  PeerScript script_;
};

}  // namespace qvb::sdk
