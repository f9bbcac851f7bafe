#pragma once
// Sign in with Apple for the page: runs the system's Apple ID sheet and hands
// the user identifier and the identity token to its result block. Errors are
// shown to the user and never answered. Main thread.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "sdk/AppleSignInClient.h"

namespace qvb {

class AppContext;

class SignWithAppleTool : public sdk::AppleSignInDelegate,
                          public std::enable_shared_from_this<SignWithAppleTool> {
 public:
  explicit SignWithAppleTool(AppContext& ctx) : ctx_(ctx) {}
  static std::shared_ptr<SignWithAppleTool> SignAppleTool();

  void ApplySignAppleAuthorization();
  void didCompleteWithAuthorization(const sdk::AppleCredential& credential) override;
  void didCompleteWithError(long code) override;

  // The alert text of an authorisation error code; nullopt outside 1000-1004.
  static std::optional<std::string> errorText(long code);

  // User identifier and identity token text.
  std::function<void(const std::string& user, const std::string& identityToken)> SignAppleFinish;

 private:
  AppContext& ctx_;
};

}  // namespace qvb
