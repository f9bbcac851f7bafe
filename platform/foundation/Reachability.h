#pragma once
// Stand-in for the platform's reachability tests. Two kinds: of a host name,
// which counts as reachable when the name resolves (no packet is sent to
// it), and of the internet connection as a whole, which counts as reachable
// while a network interface other than loopback is up and has an address.
// Either can be forced, to play aeroplane mode or a cellular network.

#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace qvb::fnd {

class Reachability {
 public:
  enum class Status { NotReachable, ReachableViaWiFi, ReachableViaWWAN };

  // The test of a host name.
  explicit Reachability(std::string host);
  // The test of the internet connection, no host named.
  static std::unique_ptr<Reachability> forInternetConnection();

  // Empty for the internet connection.
  const std::string& host() const { return host_; }
  bool isInternetConnection() const { return internet_; }

  // The forced status when one is set; otherwise ReachableViaWiFi when the
  // test passes (the platform cannot tell a cellular network), NotReachable
  // when it does not. Resolving a host may block: call it off the main
  // thread. Any thread.
  Status currentStatus() const;
  bool isReachable() const { return currentStatus() != Status::NotReachable; }

  // Nullopt goes back to the real test. Any thread.
  void setForcedStatus(std::optional<Status> status);
  std::optional<Status> forcedStatus() const;

 private:
  Reachability() : internet_(true) {}

  std::string host_;
  bool internet_ = false;
  mutable std::mutex mutex_;
  std::optional<Status> forced_;
};

}  // namespace qvb::fnd
