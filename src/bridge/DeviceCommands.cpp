#include "bridge/DeviceCommands.h"

#include "services/device/UUID.h"

namespace qvb {

void DeviceCommands::getDeviceIdentifier(const CommandCall& call) { call.reply(UUID::getUUID()); }

}  // namespace qvb
