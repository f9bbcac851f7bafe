/*
 * Answers biometric checks without hardware: one class refuses, the other returns what its setters
 * stored. The base class's evaluate runs evaluateNow on a queue, so setters and checks may meet on
 * different threads; the fake therefore touches its fields only under mutex_.
 */
#include "device/LocalAuthentication.h"

#include "foundation/Log.h"

namespace qvb::dev {

namespace {
constexpr const char* kNotAvailable = "Biometry is not available on this device.";
}

bool NoBiometrics::canEvaluateBiometrics(std::string* error) const {
  if (error) *error = kNotAvailable;
  return false;
}

AuthenticationResult NoBiometrics::evaluateNow(const std::string&) { return {false, kNotAvailable}; }

BiometryType FakeLocalAuthentication::biometryType() const {
  std::lock_guard lock(mutex_);
  return type_;
}

bool FakeLocalAuthentication::canEvaluateBiometrics(std::string* error) const {
  std::lock_guard lock(mutex_);
  // On success `error` keeps whatever the caller had in it.
  if (type_ != BiometryType::None) return true;
  if (error) *error = kNotAvailable;
  return false;
}

void FakeLocalAuthentication::setBiometryType(BiometryType type) {
  std::lock_guard lock(mutex_);
  type_ = type;
}

void FakeLocalAuthentication::setResult(AuthenticationResult result) {
  std::lock_guard lock(mutex_);
  result_ = std::move(result);
}

AuthenticationResult FakeLocalAuthentication::evaluateNow(const std::string& reason) {
  fnd::trace("biometrics check \"" + reason + "\"");
  std::lock_guard lock(mutex_);
  // The type outranks the stored result: a success given to setResult still fails while the type
  // is None.
  if (type_ == BiometryType::None) return {false, kNotAvailable};
  return result_;
}

}  // namespace qvb::dev
