#pragma once
// The two usage-statistics clients started at launch: the first takes an app
// key and a channel, the second only an app key.

#include <memory>
#include <string>

#include "sdk/Call.h"

namespace qvb::sdk {

class UsageStatsClient {
 public:
  virtual ~UsageStatsClient() = default;
  // An empty channel is no channel.
  virtual void start(const std::string& appKey, const std::string& channel) = 0;
};

class VisitStatsClient {
 public:
  virtual ~VisitStatsClient() = default;
  virtual void start(const std::string& appKey) = 0;
};

// Without a network the clients only keep their counts on the device.
class StandInUsageStatsClient final : public UsageStatsClient {
 public:
  void start(const std::string& appKey, const std::string& channel) override;
};

class StandInVisitStatsClient final : public VisitStatsClient {
 public:
  void start(const std::string& appKey) override;
};

class FakeUsageStatsClient final : public UsageStatsClient {
 public:
  explicit FakeUsageStatsClient(std::shared_ptr<CallLog> log) : log_(std::move(log)) {}
  void start(const std::string& appKey, const std::string& channel) override;

 private:
  std::shared_ptr<CallLog> log_;
};

class FakeVisitStatsClient final : public VisitStatsClient {
 public:
  explicit FakeVisitStatsClient(std::shared_ptr<CallLog> log) : log_(std::move(log)) {}
  void start(const std::string& appKey) override;

 private:
  std::shared_ptr<CallLog> log_;
};

}  // namespace qvb::sdk
