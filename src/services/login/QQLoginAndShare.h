#pragma once
// The process-wide wrapper around the QQ app's client: starts the login,
// asks the QQ open platform for the user's union identifier, builds the
// login result and turns QQ's share answers into its share block. Main
// thread.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "sdk/QQClient.h"
#include "services/login/LoginMsg.h"

namespace qvb {

class AppContext;

class QQLoginAndShare : public sdk::QQDelegate, public std::enable_shared_from_this<QQLoginAndShare> {
 public:
  explicit QQLoginAndShare(AppContext& ctx) : ctx_(ctx) {}
  static std::shared_ptr<QQLoginAndShare> loginAndShare();

  // The permissions a login asks for, in order.
  static const std::vector<std::string>& permissions();
  // Asks QQ to authorise the app (not in the browser).
  void authorize();

  void tencentDidLogin() override;
  void tencentDidNotLogin(bool cancelled) override;
  void tencentDidNotNetWork() override;
  void getUserInfoResponse(const fnd::Value& reply) override;
  // Always takes the request for more permissions on.
  bool tencentNeedPerformIncrAuth(const std::vector<std::string>& permissions) override;
  // Only logged: the login it interrupted ends without result.
  void tencentFailedUpdate(int reason) override;
  void onResp(const std::string& result) override;

  void getUnionID();

  // Shares to a QQ friend and to Qzone: a news card when `url` is set, else
  // a picture. The result comes later through shareFinishi. `isLocal` is
  // not used.
  void qqShareWithUrl(const std::string& url, const std::optional<fnd::Bytes>& imageData,
                      const std::string& title, const std::string& description, bool isLocal);
  void qZoneShareWithUrl(const std::string& url, const std::optional<fnd::Bytes>& imageData,
                         const std::string& title, const std::string& description, bool isLocal);

  std::string unionID;
  LoginFinish longinFinishi;
  ShareFinish shareFinishi;

 private:
  void endLogin(bool success, const fnd::Value& info = {});
  void share(const std::string& url, const std::optional<fnd::Bytes>& imageData, const std::string& title,
             const std::string& description, bool qzone);
  AppContext& ctx_;
};

}  // namespace qvb
