#pragma once
// The carriers' one-key login client: set up with the app's credentials at
// the end of a page load, it later signs the user in with the phone number
// of the SIM, telling its delegate how it went.

#include <memory>
#include <string>

#include "foundation/Value.h"
#include "sdk/Call.h"

namespace qvb::sdk {

// Told what became of the set-up. Main thread (through the client's
// deliver); every member does nothing unless overridden.
class OneKeyLoginDelegate {
 public:
  virtual ~OneKeyLoginDelegate() = default;
  // `error` is empty when the client is ready.
  virtual void oneKeyLoginDidSetUp(bool ready, const std::string& error) {
    (void)ready;
    (void)error;
  }
};

class OneKeyLoginClient {
 public:
  static constexpr const char* kAppSecret = "app_secret";
  static constexpr const char* kAppId = "app_id";

  virtual ~OneKeyLoginClient() = default;
  // `parameters` is a dictionary holding kAppSecret and kAppId texts. The
  // delegate is not owned; one that has gone is not told. Main thread.
  virtual void setup(const fnd::Value& parameters, std::weak_ptr<OneKeyLoginDelegate> delegate) = 0;
};

// How each call is written down, by the stand-in and the recording fake
// alike: "app_secret" as a secret, the other members as they are.
struct OneKeyLoginCalls {
  static Call setup(const fnd::Value& parameters);
};

// A phone without the carriers' service: set-up fails.
class StandInOneKeyLoginClient final : public OneKeyLoginClient {
 public:
  static constexpr const char* kNoServiceError = "one-key login unavailable: no carrier service";
  explicit StandInOneKeyLoginClient(Deliver deliver = {}) : deliver_(std::move(deliver)) {}
  void setup(const fnd::Value& parameters, std::weak_ptr<OneKeyLoginDelegate> delegate) override;

 private:
  Deliver deliver_;
};

}  // namespace qvb::sdk
