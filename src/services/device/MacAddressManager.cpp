/*
 * Gets the address by sending a PTR question to the phone's own Wi-Fi address and cutting the
 * answer's label. getMacAddressFromMDNS finds where to ask, queryMac asks and macFromReply reads
 * the reply.
 */
#include "services/device/MacAddressManager.h"

#include <iostream>

#include "core/AppContext.h"
#include "device/Mdns.h"
#include "foundation/NetworkInterfaces.h"
#include "foundation/Value.h"
#include "services/device/Address.h"

namespace qvb {

std::optional<std::string> MacAddressManager::getMacAddressFromMDNS() {
  auto& ctx = AppContext::current();
  std::optional<std::string> ip;
  // No Wi-Fi interface and an interface without an address both leave ip empty, so one message
  // serves both.
  if (auto wifi = fnd::wifiInterfaceName(ctx.settings().sysfsRoot)) ip = Address::currentIPAddressOf(*wifi);
  if (!ip) {
    std::cerr << "could not get current IP address of en0\n";
    return std::nullopt;
  }
  return queryMac(*ip, 5353, fnd::floatText(ctx.settings().mdnsTimeout));
}

std::optional<std::string> MacAddressManager::queryMac(const std::string& ipv4, std::uint16_t port,
                                                       double timeoutSeconds) {
  std::string error;
  auto reply = dev::mdnsQueryPtr(ipv4, port, kServiceName, timeoutSeconds, &error);
  if (!reply) {
    std::cerr << error << "\n";
    return std::nullopt;
  }
  return macFromReply(*reply);
}

std::optional<std::string> MacAddressManager::macFromReply(const std::vector<std::uint8_t>& reply) {
  std::string error;
  auto labels = dev::mdnsPtrLabels(reply, kServiceName, &error);
  if (!labels) {
    std::cerr << error << "\n";
    return std::nullopt;
  }
  if (labels->empty()) return std::nullopt;
  const std::string& last = labels->back();
  // "a1:b2@host" gives "a1:b2". Without an "@", find returns npos and substr keeps the whole
  // label.
  return last.substr(0, last.find('@'));
}

}  // namespace qvb
