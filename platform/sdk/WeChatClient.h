#pragma once
// The WeChat app's client, registered at launch so that logins, shares and
// payments can go through WeChat later. Requests go to the WeChat app and
// its answers come back later, on the main thread, to the delegate given
// with each request.

#include <memory>
#include <optional>
#include <string>

#include "foundation/Value.h"
#include "sdk/Call.h"
#include "sdk/PeerScript.h"

namespace qvb::sdk {

// What the WeChat app answered.
struct WeChatResponse {
  enum class Type { Auth, SendMessage, LaunchMiniProgram };
  Type type = Type::Auth;
  // 0 success, -2 cancelled by the user, other values failures.
  int errCode = 0;
  // An authorisation's code and the state the request sent.
  std::string code;
  std::string state;
};

// Receives the WeChat app's answers. Main thread.
class WeChatDelegate {
 public:
  virtual ~WeChatDelegate() = default;
  virtual void onResp(const WeChatResponse& response) { (void)response; }
};

// One message to share.
struct WeChatMessage {
  enum class Kind { WebPage, Image, Text, Music, Video, MiniProgram };
  Kind kind = Kind::Text;
  // 0 chat, 1 moments, 2 favourites.
  int scene = 0;
  std::string title;
  std::string description;
  // A text message's text.
  std::string text;
  fnd::Bytes thumbData;
  // An image message's picture; a mini-program card's picture.
  fnd::Bytes imageData;
  // The web page, music page, video or a mini-program's fallback page.
  std::string url;
  std::string musicDataUrl;
  // A mini-program's user name, page path and type.
  std::string userName;
  std::string path;
  int miniProgramType = 0;
};

class WeChatClient {
 public:
  virtual ~WeChatClient() = default;
  // Any thread (launch registers from a global queue).
  virtual void registerApp(const std::string& appId, const std::string& universalLink) = 0;
  // Main thread, as every member below.
  virtual bool isWXAppInstalled() = 0;
  // The delegate is not owned; one that has gone hears nothing.
  virtual void sendAuthReq(const std::string& scope, const std::string& state,
                           std::weak_ptr<WeChatDelegate> delegate) = 0;
  virtual void sendMessage(const WeChatMessage& message, std::weak_ptr<WeChatDelegate> delegate) = 0;
  virtual void launchMiniProgram(const std::string& userName, const std::string& path, int type,
                                 std::weak_ptr<WeChatDelegate> delegate) = 0;
};

// How each call is written down, by the stand-in and the recording fake
// alike. Pictures are written by their size.
struct WeChatCalls {
  static Call registerApp(const std::string& appId, const std::string& universalLink);
  static Call sendAuthReq(const std::string& scope, const std::string& state);
  static Call sendMessage(const WeChatMessage& message);
  static Call launchMiniProgram(const std::string& userName, const std::string& path, int type);
};

// A phone without WeChat: registration is local, logins fail at once,
// shares and launches go nowhere.
class StandInWeChatClient final : public WeChatClient {
 public:
  explicit StandInWeChatClient(Deliver deliver = {}) : deliver_(std::move(deliver)) {}
  void registerApp(const std::string& appId, const std::string& universalLink) override;
  bool isWXAppInstalled() override { return false; }
  void sendAuthReq(const std::string& scope, const std::string& state,
                   std::weak_ptr<WeChatDelegate> delegate) override;
  void sendMessage(const WeChatMessage& message, std::weak_ptr<WeChatDelegate> delegate) override;
  void launchMiniProgram(const std::string& userName, const std::string& path, int type,
                         std::weak_ptr<WeChatDelegate> delegate) override;

 private:
  Deliver deliver_;
};

// Records every call and answers from its script: kinds "login" (values:
// "code"; the sent state is echoed unless "state" is given), "share" and
// "miniProgram"; switch "installed". A request whose answer is "nothing"
// waits for respond().
class ScriptedWeChatClient final : public WeChatClient {
 public:
  ScriptedWeChatClient(Record record, Deliver deliver = {}, PeerScript script = {})
      : record_(std::move(record)), deliver_(std::move(deliver)), script_(std::move(script)) {}
  static const std::vector<std::string>& kinds();

  PeerScript& script() { return script_; }
  void registerApp(const std::string& appId, const std::string& universalLink) override;
  bool isWXAppInstalled() override { return script_.on("installed"); }
  void sendAuthReq(const std::string& scope, const std::string& state,
                   std::weak_ptr<WeChatDelegate> delegate) override;
  void sendMessage(const WeChatMessage& message, std::weak_ptr<WeChatDelegate> delegate) override;
  void launchMiniProgram(const std::string& userName, const std::string& path, int type,
                         std::weak_ptr<WeChatDelegate> delegate) override;

  // The state of the last authorisation request.
  const std::string& lastState() const { return lastState_; }
  // Answers the last request's delegate; false when none asked yet.
  bool respond(const WeChatResponse& response);

 private:
  void answer(WeChatResponse::Type type, const std::string& kind,
              const std::weak_ptr<WeChatDelegate>& delegate, const std::string& state = {});
  Record record_;
  Deliver deliver_;
  PeerScript script_;
  std::string lastState_;
  std::weak_ptr<WeChatDelegate> lastDelegate_;
};

}  // namespace qvb::sdk
