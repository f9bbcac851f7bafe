#pragma once
// IPv4 addresses of the phone's interfaces, and their dotted text.

#include <cstdint>
#include <optional>
#include <string>

namespace qvb {

class Address {
 public:
  Address() = delete;
  // The IPv4 address of the interface of that name, or nullopt.
  static std::optional<std::string> currentIPAddressOf(const std::string& interfaceName);
  // Dotted text of an address in network order.
  static std::string IPv4Ntop(std::uint32_t address);
  // The address in network order; all ones when the text is not IPv4.
  static std::uint32_t IPv4Pton(const std::string& text);
};

}  // namespace qvb
