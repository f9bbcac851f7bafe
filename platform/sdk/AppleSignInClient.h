#pragma once
// Sign in with Apple: the system's authorisation sheet for an Apple ID.
// Answers come back later, on the main thread, to the delegate.

#include <memory>
#include <string>
#include <vector>

#include "foundation/Value.h"
#include "sdk/Call.h"
#include "sdk/PeerScript.h"

namespace qvb::sdk {

struct AppleCredential {
  enum class Kind { AppleId, Password, Other };
  Kind kind = Kind::AppleId;
  std::string user;
  fnd::Bytes identityToken;
};

class AppleSignInDelegate {
 public:
  virtual ~AppleSignInDelegate() = default;
  virtual void didCompleteWithAuthorization(const AppleCredential& credential) { (void)credential; }
  // The authorisation error's code (1000 to 1004 are the system's).
  virtual void didCompleteWithError(long code) { (void)code; }
};

class AppleSignInClient {
 public:
  static constexpr long kErrorUnknown = 1000;
  static constexpr long kErrorCanceled = 1001;

  virtual ~AppleSignInClient() = default;
  // The system offers the sheet (version 13 or later). Main thread.
  virtual bool isAvailable() = 0;
  virtual void performRequest(const std::vector<std::string>& scopes,
                              std::weak_ptr<AppleSignInDelegate> delegate) = 0;
};

struct AppleSignInCalls {
  static Call performRequest(const std::vector<std::string>& scopes);
};

// A system where the sheet fails with the unknown error (1000).
class StandInAppleSignInClient final : public AppleSignInClient {
 public:
  explicit StandInAppleSignInClient(Deliver deliver = {}) : deliver_(std::move(deliver)) {}
  bool isAvailable() override { return true; }
  void performRequest(const std::vector<std::string>& scopes,
                      std::weak_ptr<AppleSignInDelegate> delegate) override;

 private:
  Deliver deliver_;
};

// Records every call and answers from its script: kind "signIn" (values
// "user", "identityToken", or "credential" "password"; a failure's "code",
// a cancel 1001); switch "available" (default true).
class ScriptedAppleSignInClient final : public AppleSignInClient {
 public:
  ScriptedAppleSignInClient(Record record, Deliver deliver = {}, PeerScript script = {})
      : record_(std::move(record)), deliver_(std::move(deliver)), script_(std::move(script)) {}
  static const std::vector<std::string>& kinds();

  PeerScript& script() { return script_; }
  bool isAvailable() override { return script_.on("available", true); }
  void performRequest(const std::vector<std::string>& scopes,
                      std::weak_ptr<AppleSignInDelegate> delegate) override;

 private:
  Record record_;
  Deliver deliver_;
  PeerScript script_;
};

}  // namespace qvb::sdk
