#pragma once
// The WeChat app's client, registered at launch so that logins, shares and
// payments can go through WeChat later.

#include <string>

#include "sdk/Call.h"

namespace qvb::sdk {

class WeChatClient {
 public:
  virtual ~WeChatClient() = default;
  // Any thread (launch registers from a global queue).
  virtual void registerApp(const std::string& appId, const std::string& universalLink) = 0;
};

// How each call is written down, by the stand-in and the recording fake
// alike.
struct WeChatCalls {
  static Call registerApp(const std::string& appId, const std::string& universalLink);
};

// Registration is local to the client; WeChat itself is not installed.
class StandInWeChatClient final : public WeChatClient {
 public:
  void registerApp(const std::string& appId, const std::string& universalLink) override;
};

}  // namespace qvb::sdk
