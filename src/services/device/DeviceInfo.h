#pragma once
// Facts of the phone: its model (from the machine identifier, by a table),
// system version, Wi-Fi MAC address, battery, processor, IPv4 address, the
// name its user gave it, screen resolution and carrier. Machine, system
// version and screen come from one device profile, so every fact describes
// the same phone.

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>

#include "ui/Geometry.h"

namespace qvb {

class AppContext;

struct DeviceModel {
  const char* machine;  // nullptr for the last row, "Unknown"
  const char* name;
  const char* cpu;  // nullptr: none known
  long capacity;    // mAh, 0 when unknown
  double voltage;   // volts, 0 when unknown
};

class DeviceInfo {
 public:
  explicit DeviceInfo(AppContext& ctx);
  static DeviceInfo& shareManager();

  // The model table: every known machine identifier, then "Unknown".
  static std::span<const DeviceModel> models();
  // The row of a machine identifier (the last row when unknown).
  static std::size_t transformMachineToIdevice(const std::string& machine);

  std::size_t iDevice() const { return iDevice_; }
  // Where the user-given name comes from: the machine's host name; tests
  // name the phone themselves.
  std::function<std::string()> userGivenName;
  std::string getDeviceName() const;
  std::string getCurrentSystem() const;
  // Blocks on the mDNS question: never on the main thread.
  std::optional<std::string> getMacAddress() const;
  std::string getDeviceOtherName() const;
  long getBatteryCapacity() const;
  double getBatterVolocity() const;
  std::optional<std::string> getCPUProcessor() const;
  std::string getDeviceIPAddresses() const;
  ui::Size getResolution() const;
  std::optional<std::string> getOperator() const;
  std::string getOperatorNum() const;

 private:
  AppContext& ctx_;
  std::size_t iDevice_;
};

// The advertising identifier is not read.
class DeviceInfo2 {
 public:
  DeviceInfo2() = delete;
  static std::optional<std::string> getIDFA() { return std::nullopt; }
};

}  // namespace qvb
