#pragma once
// Commands that read facts of the device and the app.

#include "bridge/BridgeCommands.h"

namespace qvb {

class DeviceCommands {
 public:
  DeviceCommands() = delete;

  // Replies the device identifier kept in the keychain.
  static void getDeviceIdentifier(const CommandCall& call);
};

}  // namespace qvb
