#pragma once
// The two usage-statistics clients started at launch: the first takes an app
// key and a channel, the second only an app key.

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

// How each call is written down, by the stand-in and the recording fake
// alike.
struct UsageStatsCalls {
  static Call start(const std::string& appKey, const std::string& channel);
};

struct VisitStatsCalls {
  static Call start(const std::string& appKey);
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

}  // namespace qvb::sdk
