#include "foundation/Reachability.h"

#include <netdb.h>
#include <sys/socket.h>

namespace qvb::fnd {

Reachability::Reachability(std::string host) : host_(std::move(host)) {}

Reachability::Status Reachability::currentStatus() const {
  if (auto forced = forcedStatus()) return *forced;
  if (host_.empty()) return Status::NotReachable;
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  int rc = getaddrinfo(host_.c_str(), nullptr, &hints, &found);
  if (found) freeaddrinfo(found);
  return rc == 0 ? Status::ReachableViaWiFi : Status::NotReachable;
}

void Reachability::setForcedStatus(std::optional<Status> status) {
  std::lock_guard lock(mutex_);
  forced_ = status;
}

std::optional<Reachability::Status> Reachability::forcedStatus() const {
  std::lock_guard lock(mutex_);
  return forced_;
}

}  // namespace qvb::fnd
