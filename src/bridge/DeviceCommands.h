#pragma once
// Commands that read facts of the device and the app (identifier, versions,
// network, volume, brightness, biometrics, device facts) and drive small
// system functions (brightness, volume, idle timer, background audio,
// system sounds, screenshot and network notices, microphone permission).

#include "bridge/BridgeCommands.h"

namespace qvb {

class DeviceCommands {
 public:
  DeviceCommands() = delete;

  static void getDeviceIdentifier(const CommandCall& call);
  static void copyUrlToClipboard(const CommandCall& call);
  static void copyText(const CommandCall& call);
  static void getClipboardText(const CommandCall& call);
  static void getBuild(const CommandCall& call);
  static void fingerprint(const CommandCall& call);
  static void getNetworkType(const CommandCall& call);
  static void getWifiSSID(const CommandCall& call);
  static void setBrightness(const CommandCall& call);
  static void setVolume(const CommandCall& call);
  static void getNetType(const CommandCall& call);
  static void msgRing(const CommandCall& call);
  static void getVolume(const CommandCall& call);
  static void getVersion(const CommandCall& call);
  static void monitorNetWork(const CommandCall& call);
  static void CloseMonitorNetWork(const CommandCall& call);
  static void brightness(const CommandCall& call);
  static void phoneInfo(const CommandCall& call);
  static void UnlockScreen(const CommandCall& call);
  static void AudioPlayBG(const CommandCall& call);
  static void MonitorScreenshot(const CommandCall& call);
  static void Vibration(const CommandCall& call);
  static void CheckBiometrics(const CommandCall& call);
  static void CheckFirstInstall(const CommandCall& call);
  static void SetJsPermission(const CommandCall& call);

  // The device facts of "phoneInfo" but the MAC address, which is asked
  // off the main thread. Main thread.
  static fnd::Value phoneInfoFacts();
};

}  // namespace qvb
