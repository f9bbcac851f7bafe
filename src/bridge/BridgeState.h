#pragma once
// What bridge commands keep on the web view wrapper between a command and
// its later replies: callback names and flags. One struct, owned by the
// wrapper (HVKWebView), living as long as it; read and written on the main
// thread only. A later command of the same kind overwrites a kept name.

#include <memory>
#include <string>

#include "bridge/Observation.h"
#include "foundation/Value.h"

namespace qvb::dev {
class AudioCapture;
class Pedometer;
}  // namespace qvb::dev
namespace qvb::sdk {
class SpeechDelegate;
class TextToSpeechClient;
}  // namespace qvb::sdk
namespace qvb::ui {
class PreviewController;
class PreviewControllerDataSource;
}  // namespace qvb::ui

namespace qvb {

struct AdState;

struct BridgeState {
  // Callback of the provider payments and the wrapper's payment-result observer.
  std::string apResultCallback;
  // One slot shared by the downloads and the reward-video loads.
  std::string saveCallback;
  // The last document preview, the file it shows and what tells it so.
  std::shared_ptr<ui::PreviewController> previewController;
  std::string myNewfilepath;
  std::shared_ptr<ui::PreviewControllerDataSource> previewSource;
  // The advertisements of the page's commands and their listeners; made by
  // the first advertisement command.
  std::shared_ptr<AdState> ads;
  // Callback of screenshot notices ("MonitorScreenshot").
  std::string screenshotCB;
  // Callbacks of "StartRecord" and "StopRecord".
  std::string startRecordCallback;
  std::string stopRecordCallback;
  // Kept by "SpeechSynthesis"; nobody reads it.
  std::string IflyMSCCallback;
  // The microphone's unit, from the first granted "StartRecord" on.
  std::shared_ptr<dev::AudioCapture> audioCapture;
  // The speech client of the last "SpeechSynthesis" and its listener.
  std::shared_ptr<sdk::TextToSpeechClient> speechClient;
  std::shared_ptr<sdk::SpeechDelegate> speechDelegate;
  // QR commands: the callback of a scan and how a recognised text is handled.
  std::string qrcoderCallbackName;
  std::string controlQRCodeResult;
  // What hears the scanner and the photo picker for the wrapper, kept while
  // they may answer.
  std::shared_ptr<void> qrDelegate;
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
  // The pedometer of "GetStepCount", made on first use and kept.
  std::shared_ptr<dev::Pedometer> pe;
};

}  // namespace qvb
