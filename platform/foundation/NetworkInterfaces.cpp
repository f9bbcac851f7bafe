/*
 * Finds out which network interface is Wi-Fi and which carries the default route by reading the
 * kernel's text files. The sysfs and proc roots are parameters, so another folder tree can take
 * their place. Files that cannot be opened raise no error: they read as empty and lead to Other or
 * to no name.
 */
#include "foundation/NetworkInterfaces.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <system_error>
#include <vector>

namespace qvb::fnd {

namespace fs = std::filesystem;

InterfaceKind interfaceKind(const fs::path& sysfsRoot, const std::string& name) {
  // The name becomes one path component, so anything that would lead out of the "net" folder is
  // turned away.
  if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..")
    return InterfaceKind::Other;
  fs::path dir = sysfsRoot / "class" / "net" / name;
  std::error_code ec;
  // A "wireless" folder settles it; otherwise the DEVTYPE line of "uevent" decides.
  if (fs::is_directory(dir / "wireless", ec)) return InterfaceKind::WiFi;
  std::ifstream uevent(dir / "uevent");
  std::string line;
  while (std::getline(uevent, line)) {
    if (line == "DEVTYPE=wlan") return InterfaceKind::WiFi;
    if (line == "DEVTYPE=wwan") return InterfaceKind::Wwan;
  }
  return InterfaceKind::Other;
}

std::optional<std::string> wifiInterfaceName(const fs::path& sysfsRoot) {
  std::error_code ec;
  std::vector<std::string> names;
  for (fs::directory_iterator it(sysfsRoot / "class" / "net", ec), end; !ec && it != end; it.increment(ec))
    names.push_back(it->path().filename().string());
  // A folder is listed in no fixed order; sorting makes the choice repeatable, so wlan0 wins over
  // wlan1.
  std::sort(names.begin(), names.end());
  for (const auto& name : names)
    if (interfaceKind(sysfsRoot, name) == InterfaceKind::WiFi) return name;
  return std::nullopt;
}

std::optional<std::string> defaultRouteInterface(const fs::path& procRoot) {
  std::ifstream routes(procRoot / "net" / "route");
  std::string line;
  std::getline(routes, line);  // the heading
  while (std::getline(routes, line)) {
    std::istringstream fields(line);
    std::string name, destination, gateway, flags, refCount, use, metric, mask;
    // Lines with fewer than eight fields are skipped.
    if (!(fields >> name >> destination >> gateway >> flags >> refCount >> use >> metric >> mask)) continue;
    // Up (flag 1) with destination and mask 0: the default route.
    unsigned long f = std::strtoul(flags.c_str(), nullptr, 16);
    // The flags are hexadecimal: "0003" is 3, and 3 & 1 is set, so that route is up. The first
    // such line wins, and metrics are not compared.
    if (destination == "00000000" && mask == "00000000" && (f & 1)) return name;
  }
  return std::nullopt;
}

}  // namespace qvb::fnd
