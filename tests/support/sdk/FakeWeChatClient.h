/*
 * Logs the registration with its app id and universal link and gives no answer back. The log
 * pointer must be set, since registerApp uses it unchecked.
 */
#pragma once
// The WeChat app's client, recording its registration.

#include <memory>
#include <string>

#include "sdk/WeChatClient.h"
#include "support/sdk/CallLog.h"

namespace qvb::sdk {

class FakeWeChatClient final : public WeChatClient {
 public:
  explicit FakeWeChatClient(std::shared_ptr<CallLog> log) : log_(std::move(log)) {}
  void registerApp(const std::string& appId, const std::string& universalLink) override {
    log_->add(WeChatCalls::registerApp(appId, universalLink));
  }

 private:
  std::shared_ptr<CallLog> log_;
};

}  // namespace qvb::sdk
