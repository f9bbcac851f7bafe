/*
 * Asks the system for an Apple ID authorisation with name and email, acting itself as the delegate
 * for both outcomes. A completed Apple ID credential goes to SignAppleFinish, which has to be set
 * before the answer arrives, while an error code is turned into an alert text.
 */
#include "services/login/SignWithAppleTool.h"

#include "core/AppContext.h"
#include "foundation/Log.h"
#include "ui/AlertView.h"

namespace qvb {

namespace {

struct SignWithAppleToolHolder {
  explicit SignWithAppleToolHolder(AppContext& ctx) : tool(std::make_shared<SignWithAppleTool>(ctx)) {}
  std::shared_ptr<SignWithAppleTool> tool;
};

void showAlert(const std::string& title, const std::string& message) {
  std::make_shared<ui::AlertView>(title, message, "确定")->show();
}

}  // namespace

std::shared_ptr<SignWithAppleTool> SignWithAppleTool::SignAppleTool() {
  return AppContext::current().shared<SignWithAppleToolHolder>().tool;
}

std::optional<std::string> SignWithAppleTool::errorText(long code) {
  switch (code) {
    case 1000:
      return "授权请求失败未知原因";
    case 1001:
      return "用户取消了授权请求";
    case 1002:
      return "授权请求响应无效";
    case 1003:
      return "未能处理授权请求";
    case 1004:
      return "授权请求失败";
    default:
      return std::nullopt;
  }
}

void SignWithAppleTool::ApplySignAppleAuthorization() {
  auto& client = *ctx_.clients().appleSignIn;
  if (!client.isAvailable()) {
    showAlert("登录失败", "该系统版本不可用Apple登录");
    return;
  }
  client.performRequest({"fullName", "email"}, weak_from_this());
}

void SignWithAppleTool::didCompleteWithAuthorization(const sdk::AppleCredential& credential) {
  switch (credential.kind) {
    case sdk::AppleCredential::Kind::AppleId: {
      // The token's bytes become text unchanged. An empty token gives an empty text, and the block
      // is still called.
      std::string token(credential.identityToken.begin(), credential.identityToken.end());
      if (SignAppleFinish) SignAppleFinish(credential.user, token);
      return;
    }
    // A password credential carries no identity token to hand over, so it ends without calling the
    // block.
    case sdk::AppleCredential::Kind::Password:
      return;
    case sdk::AppleCredential::Kind::Other:
      fnd::log("授权信息均不符");
      return;
  }
}

void SignWithAppleTool::didCompleteWithError(long code) {
  fnd::log("Handle error：" + std::to_string(code));
  // A code without a text, such as 1005, shows the title alone; the number itself appears in the
  // log.
  showAlert("授权失败", errorText(code).value_or(""));
}

}  // namespace qvb
