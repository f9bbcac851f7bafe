#pragma once
// The carriers' one-key login client, recording its calls and holding the
// delegate of each set-up for the test to answer.

#include <memory>
#include <string>

#include "sdk/OneKeyLoginClient.h"
#include "support/sdk/CallLog.h"

namespace qvb::sdk {

class FakeOneKeyLoginClient final : public OneKeyLoginClient {
 public:
  explicit FakeOneKeyLoginClient(std::shared_ptr<CallLog> log) : log_(std::move(log)) {}
  void setup(const fnd::Value& parameters, std::weak_ptr<OneKeyLoginDelegate> delegate) override {
    log_->add(OneKeyLoginCalls::setup(parameters));
    pending_.add(std::move(delegate));
  }
  // Answers the oldest waiting set-up; false when none waits.
  bool fireSetup(bool ready, const std::string& error = {}) {
    auto delegate = pending_.take();
    if (!delegate) return false;
    if (auto d = delegate->lock()) d->oneKeyLoginDidSetUp(ready, error);
    return true;
  }

 private:
  std::shared_ptr<CallLog> log_;
  Pending<std::weak_ptr<OneKeyLoginDelegate>> pending_;
};

}  // namespace qvb::sdk
