/*
 * Finds an interface's IPv4 address in the system's interface list and converts between
 * network-order addresses and dotted text.
 */
#include "services/device/Address.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>

namespace qvb {

std::optional<std::string> Address::currentIPAddressOf(const std::string& interfaceName) {
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return std::nullopt;
  std::optional<std::string> found;
  for (const ifaddrs* i = list; i && !found; i = i->ifa_next) {
    // An interface can have one entry for each address family, and some entries have no address,
    // so both are passed over before the cast to sockaddr_in.
    if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET || interfaceName != i->ifa_name) continue;
    found = IPv4Ntop(reinterpret_cast<const sockaddr_in*>(i->ifa_addr)->sin_addr.s_addr);
  }
  // The result is a text of its own, so it outlives the list freed here.
  freeifaddrs(list);
  return found;
}

std::string Address::IPv4Ntop(std::uint32_t address) {
  char text[INET_ADDRSTRLEN] = {};
  in_addr a{};
  a.s_addr = address;
  inet_ntop(AF_INET, &a, text, sizeof text);
  return text;
}

std::uint32_t Address::IPv4Pton(const std::string& text) {
  in_addr a{};
  if (inet_pton(AF_INET, text.c_str(), &a) != 1) return 0xFFFFFFFFu;
  return a.s_addr;
}

}  // namespace qvb
