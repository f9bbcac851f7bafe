#pragma once
// The process-wide wrapper around the WeChat app's client: logs the user in
// (authorisation in the WeChat app, then the code-for-token and the user
// information requests to the WeChat open platform) and turns every answer
// of the WeChat app into a call of one of its result blocks. Main thread.

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "foundation/HttpClient.h"
#include "foundation/Value.h"
#include "sdk/WeChatClient.h"
#include "services/login/LoginMsg.h"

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

  // Shares: each sends one request to the WeChat app; the result comes later
  // through shareFinishi. A web page card when `url` is set, else a picture.
  // `imageName` is the picture's address, which only names it here: large
  // pictures are thumbnailed from the bytes already fetched.
  void shareWithTitle(const std::string& title, const std::string& description, const std::string& url,
                      const std::optional<fnd::Bytes>& imageData, bool isLocal, int sytle,
                      const std::string& imageName);
  // A text message.
  void shareWithTitle(const std::string& text, int scene);
  // A picture from a page's address, re-encoded as JPEG of quality 0.7.
  void shareWithImage(const std::string& imageUrl, int scene);
  // "unishare" type 0: "title", "summary", "href", "imageUrl", "scene".
  void shareWithImageAndTitle(const fnd::Value& dic);
  void shareMusicWithTitle(const std::string& title, const std::string& description,
                           const std::string& musicUrl, const std::string& musicDataUrl, int style,
                           const std::optional<fnd::Bytes>& thumbImg);
  void shareVideoWithTitle(const std::string& title, const std::string& description,
                           const std::string& videoUrl, int style, const std::optional<fnd::Bytes>& thumbImg);
  void shareMiniProgramWithPageUrl(const std::string& pageUrl, const std::string& appletId,
                                   const std::string& path, const std::string& title, const std::string& desc,
                                   const std::optional<fnd::Bytes>& imageUrl);
  // A launch request; the result comes through openMiniProgramFinishi.
  void openMiniProgramWithName(const std::string& name, const std::string& path, int miniProgramType);

  // "WXSceneSession" 0, "WXSceneTimeline" 1, "WXSceneFavorite" 2; nullopt
  // for any other text.
  static std::optional<int> sceneOf(const std::string& word);
  // Picture bytes as JPEG no longer than `limit`; nullopt when the bytes
  // hold no picture, one over the pixel cap, or when not even one pixel of
  // it fits. Any thread; long for a large picture, so the shares run it on
  // the picture queue.
  static std::optional<fnd::Bytes> compressImage(const fnd::Bytes& data, std::size_t limit);
  // The card thumbnail: bytes of at most 32 KiB as they are, larger ones
  // redrawn 110 pixels high as JPEG of quality 1.0. Any thread, as above.
  static fnd::Bytes thumbnail(const fnd::Bytes& data);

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
  void send(const sdk::WeChatMessage& message);
  // Makes the message on the picture queue (decoding, thumbnails, JPEG) and
  // sends it on the main queue, after every share asked before it.
  void sendPrepared(std::function<sdk::WeChatMessage()> prepare);
  void sendReady();

  AppContext& ctx_;
  std::string state_;
  // Shares asked and not yet sent, oldest first; a message is set once its
  // pictures are ready. Main thread.
  std::deque<std::shared_ptr<std::optional<sdk::WeChatMessage>>> pending_;
  // The state of the answer taken last: the same answer again is no new login.
  std::string takenState_;
};

}  // namespace qvb
