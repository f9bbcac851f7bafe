#include "device/Devices.h"

namespace qvb::dev {

Devices Devices::defaults() {
  Devices d;
  d.camera = std::make_shared<NoCamera>();
  return d;
}

}  // namespace qvb::dev
