#pragma once
// The WeChat app's client, registered at launch so that logins, shares and
// payments can go through WeChat later.

#include <memory>
#include <string>

#include "sdk/Call.h"

namespace qvb::sdk {

class WeChatClient {
 public:
  virtual ~WeChatClient() = default;
  // Any thread (launch registers from a global queue).
  virtual void registerApp(const std::string& appId, const std::string& universalLink) = 0;
};

// Registration is local to the client; WeChat itself is not installed.
class StandInWeChatClient final : public WeChatClient {
 public:
  void registerApp(const std::string& appId, const std::string& universalLink) override;
};

class FakeWeChatClient final : public WeChatClient {
 public:
  explicit FakeWeChatClient(std::shared_ptr<CallLog> log) : log_(std::move(log)) {}
  void registerApp(const std::string& appId, const std::string& universalLink) override;

 private:
  std::shared_ptr<CallLog> log_;
};

}  // namespace qvb::sdk
