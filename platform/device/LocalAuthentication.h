#pragma once
// Biometric authentication of the phone's owner: which kind the phone has,
// whether it can be used now, and the check itself, whose answer comes on a
// background queue as the phone delivers it.

#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "foundation/GlobalQueue.h"

namespace qvb::dev {

enum class BiometryType { None, TouchID, FaceID };

struct AuthenticationResult {
  bool success = false;
  // Why it failed ("用户取消" for a cancel); empty on success.
  std::string errorDescription;
};

class LocalAuthentication : public std::enable_shared_from_this<LocalAuthentication> {
 public:
  virtual ~LocalAuthentication() = default;
  virtual BiometryType biometryType() const = 0;
  // Whether the owner can be checked by biometrics now; when not, `error`
  // (if given) tells why. Any thread.
  virtual bool canEvaluateBiometrics(std::string* error = nullptr) const = 0;

  // Checks the owner, showing `reason`; `reply` runs on `queue`, never on
  // the calling thread. The check holds this object until it has answered.
  void evaluate(fnd::GlobalQueue& queue, const std::string& reason,
                std::function<void(AuthenticationResult)> reply) {
    queue.async(
        [self = shared_from_this(), reason, reply = std::move(reply)] { reply(self->evaluateNow(reason)); });
  }

 protected:
  // The check itself; runs on the background queue.
  virtual AuthenticationResult evaluateNow(const std::string& reason) = 0;
};

// A phone without biometrics.
class NoBiometrics final : public LocalAuthentication {
 public:
  BiometryType biometryType() const override { return BiometryType::None; }
  bool canEvaluateBiometrics(std::string* error) const override;

 protected:
  AuthenticationResult evaluateNow(const std::string& reason) override;
};

// Answers what it is told; starts as NoBiometrics does. Any thread.
class FakeLocalAuthentication final : public LocalAuthentication {
 public:
  BiometryType biometryType() const override;
  bool canEvaluateBiometrics(std::string* error) const override;
  void setBiometryType(BiometryType type);
  // The owner's answer to every check: success, or a failure with its text.
  void setResult(AuthenticationResult result);

 protected:
  AuthenticationResult evaluateNow(const std::string& reason) override;

 private:
  mutable std::mutex mutex_;
  BiometryType type_ = BiometryType::None;
  AuthenticationResult result_{false, "用户取消"};
};

}  // namespace qvb::dev
