/*
 * Describes the device from two kinds of source. The machine identifier is matched once, in the
 * constructor, to a row of a fixed table, and the name, battery and processor getters read that
 * row. System version, resolution, carrier and network addresses are asked for anew at each call.
 * The table's last row is the fallback for unlisted machines, so the stored index is valid for
 * every identifier.
 */
#include "services/device/DeviceInfo.h"

#include <net/if.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cstring>

#include "core/AppContext.h"
#include "services/device/Address.h"
#include "services/device/MacAddressManager.h"
#include "ui/Screen.h"

namespace qvb {

namespace {

// clang-format off
constexpr std::array<DeviceModel, 79> kModels{{
    {"iPhone1,1", "iPhone 1G", "ARM 1176JZ", 1400, 3.7},
    {"iPhone1,2", "iPhone 3G", "ARM 1176JZ", 1150, 3.7},
    {"iPhone2,1", "iPhone 3GS", "ARM Cortex-A8", 1219, 3.7},
    {"iPhone3,1", "iPhone 4", "Apple A4", 1420, 3.7},
    {"iPhone3,3", "Verizon iPhone 4", "Apple A4", 1420, 3.7},
    {"iPhone4,1", "iPhone 4S", "Apple A5", 1430, 3.7},
    {"iPhone5,1", "iPhone 5 (GSM)", "Apple A6", 1440, 3.8},
    {"iPhone5,2", "iPhone 5 (CDMA)", "Apple A6", 1440, 3.8},
    {"iPhone5,3", "iPhone 5C (GSM)", "Apple A6", 1507, 3.8},
    {"iPhone5,4", "iPhone 5C (GSM+CDMA)", "Apple A6", 1507, 3.8},
    {"iPhone6,1", "iPhone 5S (GSM)", "Apple A7", 1560, 3.8},
    {"iPhone6,2", "iPhone 5S (GSM+CDMA)", "Apple A7", 1560, 3.8},
    {"iPhone7,2", "iPhone 6", "Apple A8", 1810, 3.82},
    {"iPhone7,1", "iPhone 6 Plus", "Apple A8", 2915, 3.82},
    {"iPhone8,1", "iPhone 6S", "Apple A9", 1715, 3.82},
    {"iPhone8,2", "iPhone 6S Plus", "Apple A9", 2750, 3.8},
    {"iPhone8,4", "iPhone SE", "Apple A9", 1624, 3.82},
    {"iPhone9,1", "国行/日版/港行 iPhone 7", "Apple A10", 1960, 3.8},
    {"iPhone9,2", "港行/国行 iPhone 7 Plus", "Apple A10", 2900, 3.82},
    {"iPhone9,3", "美版/台版 iPhone 7", "Apple A10", 1960, 3.8},
    {"iPhone9,4", "美版/台版 iPhone 7 Plus", "Apple A10", 2900, 3.82},
    {"iPhone10,1", "国行/日版 iPhone 8", "Apple A11", 1821, 3.82},
    {"iPhone10,2", "国行/日版 iPhone 8 Plus", "Apple A11", 2675, 3.82},
    {"iPhone10,3", "国行/日版 iPhone X", "Apple A11", 2716, 3.81},
    {"iPhone10,4", "美版(Global) iPhone 8", "Apple A11", 1821, 3.82},
    {"iPhone10,5", "美版(Global) iPhone 8 Plus", "Apple A11", 2675, 3.82},
    {"iPhone10,6", "美版(Global) iPhone X", "Apple A11", 2716, 3.81},
    {"iPhone11,8", "iPhone XR", "Apple A12", 2942, 3.79},
    {"iPhone11,2", "iPhone XS", "Apple A12", 2658, 3.81},
    {"iPhone11,6", "iPhone XS Max", "Apple A12", 3174, 3.8},
    {"iPod1,1", "iPod Touch 1G", "ARM 1176JZ", 0, 0},
    {"iPod2,1", "iPod Touch 2G", "ARM 1176JZ", 0, 0},
    {"iPod3,1", "iPod Touch 3G", "ARM Cortex-A8", 0, 0},
    {"iPod4,1", "iPod Touch 4G", "Apple A4", 0, 0},
    {"iPod5,1", "iPod Touch 5(Gen)", "Apple A5", 0, 0},
    {"iPod7,1", "iPod Touch 6G", "Apple A8", 0, 0},
    {"iPad1,1", "iPad 1", "Apple A4", 0, 0},
    {"iPad1,2", "iPad 3G", "Apple A4", 0, 0},
    {"iPad2,1", "iPad 2 (WiFi)", "Apple A5", 0, 0},
    {"iPad2,2", "iPad 2 (CDMA)", "Apple A5", 0, 0},
    {"iPad2,3", "iPad 2 (GSM)", "Apple A5", 0, 0},
    {"iPad2,4", "iPad 2 (GSM)", "Apple A5", 0, 0},
    {"iPad3,1", "iPad 3 (WiFi)", "Apple A5X", 0, 0},
    {"iPad3,2", "iPad 3 (GSM)", "Apple A5X", 0, 0},
    {"iPad3,3", "iPad 3 (CDMA)", "Apple A5X", 0, 0},
    {"iPad3,4", "iPad 4 (WiFi)", "Apple A6X", 0, 0},
    {"iPad3,5", "iPad 4 (GSM)", "Apple A6X", 0, 0},
    {"iPad3,6", "iPad 4 (CDMA)", "Apple A6X", 0, 0},
    {"iPad4,1", "iPad Air", "Apple A7", 0, 0},
    {"iPad4,2", "iPad Air (Cellular)", "Apple A7", 0, 0},
    {"iPad5,3", "iPad Air 2 (WiFi)", "Apple A8X", 0, 0},
    {"iPad5,4", "iPad Air 2 (Cellular)", "Apple A8X", 0, 0},
    {"iPad6,3", "iPad Pro 9.7 inch(WiFi)", "Apple A9X", 0, 0},
    {"iPad6,4", "iPad Pro 9.7 inch(Cellular)", "Apple A9X", 0, 0},
    {"iPad6,7", "iPad Pro 12.9 inch(WiFi)", "Apple A9X", 0, 0},
    {"iPad6,8", "iPad Pro 12.9 inch(Cellular)", "Apple A9X", 0, 0},
    {"iPad2,5", "iPad Mini (WiFi)", "Apple A5", 0, 0},
    {"iPad2,6", "iPad Mini (GSM)", "Apple A5", 0, 0},
    {"iPad2,7", "iPad Mini (CDMA)", "Apple A5", 0, 0},
    {"iPad4,4", "iPad Mini 2", "Apple A7", 0, 0},
    {"iPad4,5", "iPad Mini 2 (Cellular)", "Apple A7", 0, 0},
    {"iPad4,7", "iPad Mini 3 (WiFi)", "Apple A7", 0, 0},
    {"iPad4,8", "iPad Mini 3 (Cellular)", "Apple A7", 0, 0},
    {"iPad4,9", "iPad Mini 3 (Cellular)", "Apple A7", 0, 0},
    {"iPad5,1", "iPad Mini 4 (WiFi)", "Apple A8", 0, 0},
    {"iPad5,2", "iPad Mini 4 (Cellular)", "Apple A8", 0, 0},
    {"iPad6,11", "iPad 5(WiFi)", nullptr, 8820, 3.73},
    {"iPad6,12", "iPad 5(Cellular)", nullptr, 8820, 3.73},
    {"iPad7,1", "iPad Pro 12.9 inch(2nd generation)(WiFi)", "Apple A10X", 0, 0},
    {"iPad7,2", "iPad Pro 12.9 inch(2nd generation)(Cellular)", "Apple A10X", 0, 0},
    {"iPad7,3", "iPad Pro 10.5 inch(WiFi)", "Apple A10X", 0, 0},
    {"iPad7,4", "iPad Pro 10.5 inch(Cellular)", "Apple A10X", 0, 0},
    {"AppleTV2,1", "appleTV2", nullptr, 0, 0},
    {"AppleTV3,1", "appleTV3", nullptr, 0, 0},
    {"AppleTV3,2", "appleTV3", nullptr, 0, 0},
    {"AppleTV5,3", "appleTV4", nullptr, 0, 0},
    {"i386", "i386Simulator", nullptr, 0, 0},
    {"x86_64", "x86_64Simulator", nullptr, 0, 0},
    {nullptr, "Unknown", "Unknown", 0, 0},
}};
// clang-format on

const DeviceModel& row(std::size_t i) { return kModels[i]; }

}  // namespace

// The row is looked up through the parameter ctx and not the member ctx_, so the result does not
// depend on the order in which the members are declared.
DeviceInfo::DeviceInfo(AppContext& ctx)
    : userGivenName([] {
        // The name the user gave this machine.
        char name[256] = {};
        // One byte is held back because a name cut to fit may come without a terminator; the last
        // byte of the zeroed array then ends the text. A failed call gives an empty name.
        if (gethostname(name, sizeof name - 1) != 0) return std::string();
        return std::string(name);
      }),
      ctx_(ctx),
      iDevice_(transformMachineToIdevice(ctx.ui().screen().profile().machine)) {}

DeviceInfo& DeviceInfo::shareManager() { return AppContext::current().shared<DeviceInfo>(); }

// The span points into a table with static storage, so it stays valid while the program runs. It
// includes the fallback row, whose machine is null, so a caller comparing identifiers must allow
// for that.
std::span<const DeviceModel> DeviceInfo::models() { return kModels; }

// Gives the index of the row whose machine equals the identifier exactly, case included. The loop
// stops one row short because the last row's machine is null, and comparing a std::string with a
// null pointer is undefined. With 79 rows it tests 0 to 77 and gives 78, the "Unknown" row, when
// none matches, as for "iPhone12,1". A new row therefore has to go before the last one, and the
// array size has to grow with it.
std::size_t DeviceInfo::transformMachineToIdevice(const std::string& machine) {
  for (std::size_t i = 0; i + 1 < kModels.size(); ++i)
    if (machine == kModels[i].machine) return i;
  return kModels.size() - 1;
}

// Every row has a name, so the text can be built without the null test that the processor needs.
std::string DeviceInfo::getDeviceName() const { return row(iDevice_).name; }

std::string DeviceInfo::getCurrentSystem() const { return ctx_.ui().screen().profile().systemVersion; }

std::optional<std::string> DeviceInfo::getMacAddress() const {
  return MacAddressManager::getMacAddressFromMDNS();
}

std::string DeviceInfo::getDeviceOtherName() const { return userGivenName ? userGivenName() : std::string(); }

// Rows without a figure hold 0, the fallback row among them, so 0 means not known. The voltage
// below follows the same rule.
long DeviceInfo::getBatteryCapacity() const { return row(iDevice_).capacity; }

double DeviceInfo::getBatterVolocity() const { return row(iDevice_).voltage; }

std::optional<std::string> DeviceInfo::getCPUProcessor() const {
  // Some listed devices, such as the "iPad 5(WiFi)" row, have no processor text and give nullopt.
  // An unlisted machine gives the text "Unknown" instead, so nullopt does not mean that the lookup
  // failed.
  const char* cpu = row(iDevice_).cpu;
  return cpu ? std::optional<std::string>(cpu) : std::nullopt;
}

// Gives the IPv4 address of the last interface in the kernel's list that is up, or an empty text
// when there is none or a socket call fails. With lo0 listed before en0 and both up, the loopback
// address is found first and then replaced by that of en0.
std::string DeviceInfo::getDeviceIPAddresses() const {
  int sock = socket(AF_INET, SOCK_DGRAM, 0);
  if (sock < 0) return {};
  // The buffer bounds the list: the kernel writes no more than these 4096 bytes.
  std::array<char, 4096> buffer{};
  ifconf conf{};
  conf.ifc_len = static_cast<int>(buffer.size());
  conf.ifc_buf = buffer.data();
  std::string last, previousName;
  if (ioctl(sock, SIOCGIFCONF, &conf) >= 0) {
    // The call replaces ifc_len with the number of bytes it filled, so the division gives the
    // number of entries, not the buffer's capacity.
    const std::size_t count = static_cast<std::size_t>(conf.ifc_len) / sizeof(ifreq);
    for (std::size_t i = 0; i < count; ++i) {
      ifreq entry{};
      // The entry is copied out because a char buffer need not be aligned for an ifreq.
      std::memcpy(&entry, buffer.data() + i * sizeof(ifreq), sizeof(ifreq));
      if (entry.ifr_addr.sa_family != AF_INET) continue;
      std::string name(entry.ifr_name, strnlen(entry.ifr_name, IFNAMSIZ));
      // An alias is cut to its interface's name: "en0:1" becomes "en0" and is skipped when it
      // follows "en0", which keeps the first address of the interface. A name without a colon
      // stays whole, since find then gives npos.
      name = name.substr(0, name.find(':'));
      if (name == previousName) continue;
      // The name is remembered before the state is checked, so aliases right after an interface
      // that is down are skipped as well. Only neighbouring entries are compared.
      previousName = name;
      in_addr_t address = reinterpret_cast<const sockaddr_in*>(&entry.ifr_addr)->sin_addr.s_addr;
      // The flags and the address share a union inside ifreq, so the flags are asked for in a
      // separate one that leaves the entry as it was. The query uses the uncut name, alias suffix
      // included.
      ifreq flags{};
      std::memcpy(flags.ifr_name, entry.ifr_name, IFNAMSIZ);
      if (ioctl(sock, SIOCGIFFLAGS, &flags) < 0) continue;
      // The loop goes on after a match, so a later interface that is up replaces the address found
      // before.
      if (flags.ifr_flags & IFF_UP) last = Address::IPv4Ntop(address);
    }
  }
  close(sock);
  return last;
}

// Gives the size in pixels: bounds of 375 by 667 points at scale 2 make 750 by 1334.
ui::Size DeviceInfo::getResolution() const {
  const auto& screen = ctx_.ui().screen();
  ui::Rect bounds = screen.bounds();
  return {bounds.size.width * screen.scale(), bounds.size.height * screen.scale()};
}

std::optional<std::string> DeviceInfo::getOperator() const {
  return ctx_.devices().networkInfo->carrierName();
}

// Turns the carrier name into a one-digit code by looking for a word anywhere in it, so text
// around the word does not matter. The tests run in order and the first hit decides. A missing
// name becomes an empty text, matches nothing and gives "0", as an unlisted carrier does.
std::string DeviceInfo::getOperatorNum() const {
  std::string name = getOperator().value_or("");
  if (name.find("移动") != std::string::npos) return "1";
  if (name.find("联通") != std::string::npos) return "2";
  if (name.find("电信") != std::string::npos) return "3";
  return "0";
}

}  // namespace qvb
