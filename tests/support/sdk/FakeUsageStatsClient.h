/*
 * Turns each start of either statistics client into one log line; nothing is held for the test to
 * fire, since start takes no completion.
 */
#pragma once
// The two usage-statistics clients, recording their start.

#include <memory>
#include <string>

#include "sdk/UsageStatsClient.h"
#include "support/sdk/CallLog.h"

namespace qvb::sdk {

class FakeUsageStatsClient final : public UsageStatsClient {
 public:
  explicit FakeUsageStatsClient(std::shared_ptr<CallLog> log) : log_(std::move(log)) {}
  void start(const std::string& appKey, const std::string& channel) override {
    log_->add(UsageStatsCalls::start(appKey, channel));
  }

 private:
  // In a set from fakeClients this is the log of the other recording fakes too, so a start keeps
  // its place among their calls.
  std::shared_ptr<CallLog> log_;
};

class FakeVisitStatsClient final : public VisitStatsClient {
 public:
  explicit FakeVisitStatsClient(std::shared_ptr<CallLog> log) : log_(std::move(log)) {}
  void start(const std::string& appKey) override { log_->add(VisitStatsCalls::start(appKey)); }

 private:
  std::shared_ptr<CallLog> log_;
};

}  // namespace qvb::sdk
