#pragma once
// The Wi-Fi MAC address, as the phone itself answers an mDNS question for
// its device-pairing service: the label of its PTR record holds the address
// before an "@".

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qvb {

class MacAddressManager {
 public:
  MacAddressManager() = delete;
  static constexpr const char* kServiceName = "_apple-mobdev2._tcp.local";

  // Asks the Wi-Fi interface's own address, port 5353. Blocks for up to the
  // "mdnsTimeout" setting: never on the main thread.
  static std::optional<std::string> getMacAddressFromMDNS();
  // The same question to any address and port.
  static std::optional<std::string> queryMac(const std::string& ipv4, std::uint16_t port,
                                             double timeoutSeconds);
  // The address in a reply: the label of the last matching record, cut at
  // its first "@" (a label without one is taken whole); nullopt when no
  // record matches or the reply does not parse.
  static std::optional<std::string> macFromReply(const std::vector<std::uint8_t>& reply);
};

}  // namespace qvb
