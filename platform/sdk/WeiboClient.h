#pragma once
// The Weibo app's client, registered at launch so that logins and shares can
// go through Weibo later.

#include <string>

#include "sdk/Call.h"

namespace qvb::sdk {

class WeiboClient {
 public:
  virtual ~WeiboClient() = default;
  // Any thread (launch registers from a global queue).
  virtual void enableDebugMode(bool on) = 0;
  virtual void registerApp(const std::string& appKey) = 0;
};

// How each call is written down, by the stand-in and the recording fake
// alike.
struct WeiboCalls {
  static Call enableDebugMode(bool on);
  static Call registerApp(const std::string& appKey);
};

// Registration is local to the client; Weibo itself is not installed.
class StandInWeiboClient final : public WeiboClient {
 public:
  void enableDebugMode(bool on) override;
  void registerApp(const std::string& appKey) override;
};

}  // namespace qvb::sdk
