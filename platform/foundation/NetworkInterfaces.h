#pragma once
// What the kernel tells of the machine's network interfaces, read from its
// sysfs and procfs trees (roots given, so tests use fixture trees).

#include <filesystem>
#include <optional>
#include <string>

namespace qvb::fnd {

enum class InterfaceKind { Other, WiFi, Wwan };

// "wlan" devices have a "wireless" folder or DEVTYPE=wlan; mobile broadband
// ones DEVTYPE=wwan in their uevent.
InterfaceKind interfaceKind(const std::filesystem::path& sysfsRoot, const std::string& name);
// The first Wi-Fi interface by name order, or nullopt.
std::optional<std::string> wifiInterfaceName(const std::filesystem::path& sysfsRoot);
// The interface of the IPv4 default route (procfs net/route), or nullopt.
std::optional<std::string> defaultRouteInterface(const std::filesystem::path& procRoot);

}  // namespace qvb::fnd
