#include "foundation/Reachability.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <sys/socket.h>

namespace qvb::fnd {

namespace {

bool hostResolves(const std::string& host) {
  if (host.empty()) return false;
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  int rc = getaddrinfo(host.c_str(), nullptr, &hints, &found);
  if (found) freeaddrinfo(found);
  return rc == 0;
}

// An interface that could carry traffic off the machine.
bool someInterfaceIsConnected() {
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return false;
  bool connected = false;
  for (const ifaddrs* i = list; i && !connected; i = i->ifa_next) {
    if (!i->ifa_addr || (i->ifa_flags & IFF_LOOPBACK)) continue;
    if (!(i->ifa_flags & IFF_UP) || !(i->ifa_flags & IFF_RUNNING)) continue;
    connected = i->ifa_addr->sa_family == AF_INET || i->ifa_addr->sa_family == AF_INET6;
  }
  freeifaddrs(list);
  return connected;
}

}  // namespace

Reachability::Reachability(std::string host) : host_(std::move(host)) {}

std::unique_ptr<Reachability> Reachability::forInternetConnection() {
  return std::unique_ptr<Reachability>(new Reachability());
}

Reachability::Status Reachability::currentStatus() const {
  if (auto forced = forcedStatus()) return *forced;
  bool reachable = internet_ ? someInterfaceIsConnected() : hostResolves(host_);
  return reachable ? Status::ReachableViaWiFi : Status::NotReachable;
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
