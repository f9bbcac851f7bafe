#include "device/Devices.h"

namespace qvb::dev {

Devices Devices::defaults() {
  Devices d;
  d.camera = std::make_shared<NoCamera>();
  d.cellularData = std::make_shared<UnknownCellularData>();
  d.wifi = std::make_shared<NoWiFiInfo>();
  d.microphone = std::make_shared<NoMicrophone>();
  return d;
}

}  // namespace qvb::dev
