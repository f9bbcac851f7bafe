/*
 * Puts an object in each member of the set, so a user of the defaults need not test for null. Each
 * call makes new objects, and two sets share none; Maps is the ordinary class, which starts out
 * available.
 */
#include "device/Devices.h"

namespace qvb::dev {

Devices Devices::defaults() {
  Devices d;
  d.camera = std::make_shared<NoCamera>();
  d.cellularData = std::make_shared<UnknownCellularData>();
  d.wifi = std::make_shared<NoWiFiInfo>();
  d.networkInfo = std::make_shared<NoSimNetworkInfo>();
  d.localAuthentication = std::make_shared<NoBiometrics>();
  d.audioSession = std::make_shared<AudioSession>();
  d.locationManager = std::make_shared<NoLocationServices>();
  d.maps = std::make_shared<Maps>();

  d.microphone = std::make_shared<NoMicrophone>();
  d.contactStore = std::make_shared<NoContacts>();
  d.motionManager = std::make_shared<NoMotion>();
  d.pedometer = std::make_shared<NoPedometer>();
  return d;
}

}  // namespace qvb::dev
