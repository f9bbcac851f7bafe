#pragma once
// Every phone framework of the platform/device layer, in one place: the app
// context holds one set, qvb-app's --fakes file swaps fakes in, and a test
// does the same.

#include <memory>

#include "device/AudioSession.h"
#include "device/Camera.h"
#include "device/CellularData.h"
#include "device/ContactStore.h"
#include "device/LocalAuthentication.h"
#include "device/LocationManager.h"
#include "device/Maps.h"
#include "device/Microphone.h"
#include "device/MotionManager.h"
#include "device/NetworkInfo.h"
#include "device/Pedometer.h"
#include "device/WiFi.h"

namespace qvb::dev {

struct Devices {
  std::shared_ptr<Camera> camera;
  std::shared_ptr<CellularData> cellularData;
  std::shared_ptr<WiFi> wifi;
  // Carrier and radio technology.
  std::shared_ptr<NetworkInfo> networkInfo;
  std::shared_ptr<LocalAuthentication> localAuthentication;
  std::shared_ptr<AudioSession> audioSession;
  std::shared_ptr<LocationManager> locationManager;
  std::shared_ptr<Maps> maps;

  std::shared_ptr<Microphone> microphone;
  std::shared_ptr<ContactStore> contactStore;
  // Gyroscope and accelerometer; the step counter.
  std::shared_ptr<MotionManager> motionManager;
  std::shared_ptr<Pedometer> pedometer;

  // A phone without any of them.
  static Devices defaults();
};

}  // namespace qvb::dev
