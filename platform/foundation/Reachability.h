#pragma once
// Stand-in for the platform's reachability test of a host name: the host
// counts as reachable when its name resolves. No packet is sent to it.

#include <mutex>
#include <optional>
#include <string>

namespace qvb::fnd {

class Reachability {
 public:
  enum class Status { NotReachable, ReachableViaWiFi, ReachableViaWWAN };

  explicit Reachability(std::string host);
  const std::string& host() const { return host_; }

  // The forced status when one is set; otherwise ReachableViaWiFi when the
  // host name resolves, NotReachable when it does not. Resolving may block:
  // call it off the main thread. Any thread.
  Status currentStatus() const;
  bool isReachable() const { return currentStatus() != Status::NotReachable; }

  // Plays aeroplane mode or a cellular network; nullopt goes back to the
  // real test. Any thread.
  void setForcedStatus(std::optional<Status> status);
  std::optional<Status> forcedStatus() const;

 private:
  std::string host_;
  mutable std::mutex mutex_;
  std::optional<Status> forced_;
};

}  // namespace qvb::fnd
