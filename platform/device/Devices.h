#pragma once
// Every phone framework of the platform/device layer, in one place: the app
// context holds one set, qvb-app's --fakes file swaps fakes in, and a test
// does the same.

#include <memory>

#include "device/Camera.h"
#include "device/CellularData.h"
#include "device/Microphone.h"
#include "device/WiFi.h"

namespace qvb::dev {

struct Devices {
  std::shared_ptr<Camera> camera;
  std::shared_ptr<CellularData> cellularData;
  std::shared_ptr<WiFi> wifi;
  std::shared_ptr<Microphone> microphone;

  // A phone without any of them.
  static Devices defaults();
};

}  // namespace qvb::dev
