#pragma once
// What bridge commands keep on the web view wrapper between a command and
// its later replies: callback names and flags. One struct, owned by the
// wrapper (HVKWebView), living as long as it; read and written on the main
// thread only. A later command of the same kind overwrites a kept name.

#include <memory>
#include <string>

#include "bridge/Observation.h"
#include "foundation/Value.h"

namespace qvb {

struct BridgeState {
  // Callback of the provider payments and the wrapper's payment-result observer.
  std::string apResultCallback;
  // One slot shared by the downloads and the reward-video loads.
  std::string saveCallback;
  // Callback of screenshot notices ("MonitorScreenshot").
  std::string screenshotCB;
  // Callbacks of "StartRecord" and "StopRecord".
  std::string startRecordCallback;
  std::string stopRecordCallback;
  // Kept by "SpeechSynthesis"; nobody reads it.
  std::string IflyMSCCallback;
  // QR commands: the callback of a scan and how a recognised text is handled.
  std::string qrcoderCallbackName;
  std::string controlQRCodeResult;
  // The whole body of the last "monitorNetWork" (a dictionary, or null).
  fnd::Value msgData;
  // The wrapper's observation of "kNetworkReachabilityChangedNotification"
  // ("monitorNetWork" to "CloseMonitorNetWork").
  Observation networkObservation;
  // Its observation of screenshot notices ("MonitorScreenshot").
  Observation screenshotObservation;
  // Last tab bar and navigation bar colour texts (presets or commands).
  std::string tabbarColorString;
  std::string navbarColorString;
  // Bars hidden for good by "tabbarForeverHidden" / "navbarForeverHidden".
  bool isTabbarForeverHidden = false;
  bool isNavbarForeverHidden = false;
  // Lasting alpha of the navigation bar colour; the wrapper sets it from the
  // configuration when it builds its web view.
  double navAlpha = 0;
  // The navigation bar colour was changed for the current page only.
  bool changeNavBarColor = false;
  // Pull-down refresh: allowed now, the lasting setting, and whether
  // canRefresh holds a temporary value.
  bool canRefresh = false;
  bool refState = false;
  bool changeRefresh = false;
  // Other apps may be opened; from the configuration at construction,
  // changed by "ControlOpenApp".
  bool isOpenOtherApp = false;
  // The pedometer of "GetStepCount", made on first use; its type belongs to
  // the motion commands.
  std::shared_ptr<void> pe;
};

}  // namespace qvb
