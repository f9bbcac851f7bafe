/*
 * Logs both calls as they arrive, so a test can tell from the line order whether debug mode was
 * switched before or after the app was registered.
 */
#pragma once
// The Weibo app's client, recording its calls.

#include <memory>
#include <string>

#include "sdk/WeiboClient.h"
#include "support/sdk/CallLog.h"

namespace qvb::sdk {

class FakeWeiboClient final : public WeiboClient {
 public:
  explicit FakeWeiboClient(std::shared_ptr<CallLog> log) : log_(std::move(log)) {}
  void enableDebugMode(bool on) override { log_->add(WeiboCalls::enableDebugMode(on)); }
  void registerApp(const std::string& appKey) override { log_->add(WeiboCalls::registerApp(appKey)); }

 private:
  std::shared_ptr<CallLog> log_;
};

}  // namespace qvb::sdk
