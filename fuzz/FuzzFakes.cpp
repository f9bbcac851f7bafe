// Fuzzes the --fakes reader: any bytes give either the devices with every
// member set, or one fault on one line.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "app/Fakes.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  qvb::app::Fakes fakes = qvb::app::readFakes(std::string_view(reinterpret_cast<const char*>(data), size));
  if (fakes.fault.empty()) {
    if (!fakes.devices.camera || !fakes.devices.cellularData || !fakes.devices.wifi) __builtin_trap();
  } else if (fakes.fault.find_first_of("\r\n") != std::string::npos) {
    __builtin_trap();  // a fault is one line of qvb-app's standard error
  }
  return 0;
}
