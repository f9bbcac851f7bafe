#pragma once
// The Weibo app's client, registered at launch so that logins and shares can
// go through Weibo later.

#include <memory>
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

// Registration is local to the client; Weibo itself is not installed.
class StandInWeiboClient final : public WeiboClient {
 public:
  void enableDebugMode(bool on) override;
  void registerApp(const std::string& appKey) override;
};

class FakeWeiboClient final : public WeiboClient {
 public:
  explicit FakeWeiboClient(std::shared_ptr<CallLog> log) : log_(std::move(log)) {}
  void enableDebugMode(bool on) override;
  void registerApp(const std::string& appKey) override;

 private:
  std::shared_ptr<CallLog> log_;
};

}  // namespace qvb::sdk
