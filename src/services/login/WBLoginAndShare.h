#pragma once
// The process-wide wrapper around the Weibo app's client: sends the
// authorisation request, keeps the tokens of the answer, asks the Weibo API
// for the user's profile and builds the login result; turns Weibo's share
// answers into its share block. Main thread.

#include <memory>
#include <optional>
#include <string>

#include "foundation/Value.h"
#include "sdk/WeiboClient.h"
#include "services/login/LoginMsg.h"

namespace qvb {

class AppContext;

class WBLoginAndShare : public sdk::WeiboDelegate, public std::enable_shared_from_this<WBLoginAndShare> {
 public:
  explicit WBLoginAndShare(AppContext& ctx) : ctx_(ctx) {}
  static std::shared_ptr<WBLoginAndShare> loginAndShare();

  // The redirect address is always the configuration's "SinaRedirectURL".
  void wbLoginWithRedirectURI(const std::string& redirectURI);
  void wbResponse(const sdk::WeiboResponse& response);
  void didReceiveWeiboResponse(const sdk::WeiboResponse& response) override { wbResponse(response); }
  // A share: the text is the title followed directly by the address, with
  // the picture. The result comes later through shareFinishi. `isLocal` and
  // `description` are not used.
  void shareWithTitle(const std::string& title, const std::optional<fnd::Bytes>& imageData, bool isLocal,
                      const std::string& url, const std::string& description);
  // The profile reply's body.
  void didFinishLoadingWithResult(const std::string& result);

  std::string wbtoken;
  std::string wbRefreshToken;
  std::string wbCurrentUserID;
  fnd::Value userInfoDic;
  LoginFinish longinFinishi;
  ShareFinish shareFinishi;

 private:
  void endLogin(bool success, const fnd::Value& info = {});
  AppContext& ctx_;
};

}  // namespace qvb
