/*
 * Answers page commands about the device: identifiers, clipboard, network, brightness, volume,
 * biometrics, screenshots and permissions. Simple queries read a service and reply at once. Slow
 * ones capture a copy of the call, work on another thread and come back through replyOnMain. The
 * two monitors keep an Observation and their callback details in BridgeState, so a later command
 * of the same kind replaces the running one and a notice finds the newest callback there.
 */
#include "bridge/DeviceCommands.h"

#include "bridge/AppDelegateFields.h"
#include "bridge/BridgeAlerts.h"
#include "bridge/BridgeHost.h"
#include "bridge/JsonReply.h"
#include "core/AppContext.h"
#include "core/Config.h"
#include "foundation/Log.h"
#include "foundation/Reachability.h"
#include "foundation/Text.h"
#include "services/device/DeviceInfo.h"
#include "services/device/KeyChainStore.h"
#include "services/device/MacAddressManager.h"
#include "services/device/NetWorkState.h"
#include "services/device/UUID.h"
#include "shell/SliderViewController.h"
#include "ui/AlertController.h"
#include "ui/Application.h"
#include "ui/Pasteboard.h"
#include "ui/Screen.h"
#include "ui/Window.h"

namespace qvb {

namespace {

AppContext& ctx() { return AppContext::current(); }
dev::Devices& devices() { return ctx().devices(); }

// The network text of a reachability notice.
std::string noticeText(const fnd::Notification& note) {
  using S = fnd::Reachability::Status;
  // A notice without a readable status gets the same "unknown" text as a status outside the cases
  // below.
  auto status = fnd::Reachability::statusOf(note);
  if (!status) return "未知网络";
  switch (*status) {
    case S::ReachableViaWWAN:
      return NetWorkState::getWWANType();
    case S::ReachableViaWiFi:
      return "WIFI";
    case S::NotReachable:
      return "未连接";
  }
  return "未知网络";
}

// A reply computed on another thread, sent from the main one: the host is
// read, and let go, only there.
void replyOnMain(const CommandCall& call, std::string param) {
  // The call is captured by copy, which holds the host weakly. If the host goes before the run
  // loop gets here, reply does nothing.
  ctx().runLoop().post([call, param = std::move(param)] { call.reply(param); });
}

}  // namespace

void DeviceCommands::getDeviceIdentifier(const CommandCall& call) { call.reply(UUID::getUUID()); }

void DeviceCommands::copyUrlToClipboard(const CommandCall& call) {
  auto host = call.lockHost();
  if (!host) return;
  // Copies the address of the web view on top now, which need not be the one that posted the
  // command.
  ui::Pasteboard::general().setString(host->myWebView()->url());
  host->showMessage("复制成功");
}

void DeviceCommands::copyText(const CommandCall& call) {
  // Only a text is copied: anything else would claim a copy that did not
  // happen.
  auto content = call.text("content");
  if (!content) return;
  auto host = call.lockHost();
  if (!host) return;
  ui::Pasteboard::general().setString(*content);
  host->showMessage("复制成功");
}

void DeviceCommands::getClipboardText(const CommandCall& call) {
  call.reply(ui::Pasteboard::general().string());
}

void DeviceCommands::getBuild(const CommandCall& call) {
  // Gated by the value itself: no "buildVersion", no reply.
  auto build = fnd::textValue(config("buildVersion"));
  if (!build) return;
  call.reply(*build);
}

void DeviceCommands::fingerprint(const CommandCall& call) {
  auto auth = devices().localAuthentication;
  // The kind is read before the test, as the reason text depends on it.
  std::string reason = auth->biometryType() == dev::BiometryType::FaceID ? "验证Face ID" : "按指纹";
  // The page hears nothing when biometrics cannot be used; "0" is kept for an evaluation that ran
  // and failed. CheckBiometrics is the command that answers in both cases.
  if (!auth->canEvaluateBiometrics()) {
    fnd::log("TouchID设备不可用");
    return;
  }
  // The result is delivered on the global queue after this handler has returned, so the call is
  // captured by value and both answers go through replyOnMain.
  auth->evaluate(ctx().globalQueue(), reason, [call](const dev::AuthenticationResult& result) {
    if (result.success) {
      fnd::log("指纹认证成功");
      replyOnMain(call, "1");
    } else {
      fnd::log("指纹认证失败," + result.errorDescription);
      replyOnMain(call, "0");
    }
  });
}

void DeviceCommands::getNetworkType(const CommandCall& call) {
  auto host = call.lockHost();
  if (!host) return;
  call.reply(host->resultExistenceNetwork());
}

void DeviceCommands::getWifiSSID(const CommandCall& call) {
  auto network = devices().wifi->currentNetwork();
  // No network gives an empty text, so the page still gets its reply.
  call.reply(network ? network->ssid : std::string());
}

void DeviceCommands::setBrightness(const CommandCall& call) {
  double value = fnd::floatValue(fnd::member(call.body, "brightness"));
  auto& screen = ctx().ui().screen();
  // Five writes with the same value, as the phone sometimes drops one.
  for (int i = 0; i < 5; ++i) screen.setBrightness(value);
  // The sense turns round here: "system" true means the earlier brightness is not to be preserved,
  // so the hook gets false. The hook is optional and is tested before use.
  bool preserve = !fnd::boolValue(fnd::member(call.body, "system"));
  if (auto& fields = ctx().shared<AppDelegateFields>(); fields.setBrightness)
    fields.setBrightness(preserve, value);
}

void DeviceCommands::setVolume(const CommandCall& call) {
  auto host = call.lockHost();
  if (!host) return;
  host->setSystemVolume(fnd::floatValue(fnd::member(call.body, "volume")));
}

void DeviceCommands::getNetType(const CommandCall& call) { call.reply(NetWorkState::getNetWorkState()); }

void DeviceCommands::msgRing(const CommandCall&) { devices().audioSession->playSystemSound(1007); }

void DeviceCommands::getVolume(const CommandCall& call) {
  call.reply(fnd::formatFixed(devices().audioSession->outputVolume()));
}

void DeviceCommands::getVersion(const CommandCall& call) {
  call.reply(fnd::textValue(fnd::member(ctx().bundle().infoDictionary(), "CFBundleShortVersionString")));
}

void DeviceCommands::monitorNetWork(const CommandCall& call) {
  auto host = call.lockHost();
  if (!host) return;
  auto& state = host->bridgeState();
  // The whole body is kept because the observer below takes its callback name from it when a
  // notice arrives.
  state.msgData = call.body;
  // Records the present state as the starting point, so that a first notice with the same text is
  // not reported as a change.
  SliderViewController::sharedSliderController().networkType = NetWorkState::getNetWorkState();
  // Observed once, however often the command comes: the old observation
  // goes first.
  state.networkObservation.reset();
  CommandCall later = call;
  state.networkObservation =
      Observation(ctx().notificationCenter(), fnd::Reachability::kNetworkReachabilityChangedNotification,
                  [later](const fnd::Notification& note) {
                    // Notices may come from any thread; the wrapper is read on the main one.
                    ctx().runLoop().post([later, text = noticeText(note)] {
                      // The observation is itself part of the host's state, so the captured call
                      // must not own the host, or the two would keep each other alive. The weak
                      // handle is locked just for this one notice.
                      auto owner = later.lockHost();
                      if (!owner) return;
                      auto& slider = SliderViewController::sharedSliderController();
                      // Repeated notices for one state are dropped: with "WIFI" stored, another
                      // "WIFI" sends nothing, while "未连接" is stored and sent. The stored text
                      // lives on the shared container, not on this host.
                      if (slider.networkType == text) return;
                      slider.networkType = text;
                      CommandCall reply = later;
                      // The reply finds its callback in the body, so the kept body is put in
                      // first. A notice already waiting when a newer monitorNetWork arrives then
                      // answers to the newer name.
                      reply.body = owner->bridgeState().msgData;
                      reply.reply(text);
                    });
                  });
}

void DeviceCommands::CloseMonitorNetWork(const CommandCall& call) {
  if (auto host = call.lockHost()) host->bridgeState().networkObservation.reset();
}

void DeviceCommands::brightness(const CommandCall& call) {
  call.reply(fnd::formatFixed(ctx().ui().screen().brightness()));
}

fnd::Value DeviceCommands::phoneInfoFacts() {
  auto& info = DeviceInfo::shareManager();
  fnd::Value facts = fnd::Value::object();
  // A fact the device cannot give is left out of the object instead of being sent as null or empty
  // text, so pages must expect missing keys.
  auto put = [&](const char* key, const std::optional<std::string>& value) {
    if (value) facts[key] = *value;
  };
  put("deviceType", info.getDeviceName());
  put("systemVersion", info.getCurrentSystem());
  put("voltage", fnd::formatFixed(info.getBatterVolocity()));
  put("cpuName", info.getCPUProcessor());
  put("IP", info.getDeviceIPAddresses());
  put("phoneUserName", info.getDeviceOtherName());
  ui::Size size = info.getResolution();
  put("width", fnd::formatFixed(size.width));
  put("height", fnd::formatFixed(size.height));
  put("operatorName", info.getOperator());
  put("electricity", std::to_string(info.getBatteryCapacity()));
  return facts;
}

void DeviceCommands::phoneInfo(const CommandCall& call) {
  // Everything but the MAC address is read here, on the main thread; the
  // MAC question waits for an answer from the network, so it is asked on a
  // background thread, and the reply path brings the answer back.
  fnd::Value facts = phoneInfoFacts();
  // The facts move into the task, which is mutable because it adds one more key. Without a MAC
  // address the reply still goes out, just without "macAddress".
  ctx().globalQueue().async([call, facts = std::move(facts)]() mutable {
    if (auto mac = MacAddressManager::getMacAddressFromMDNS()) facts["macAddress"] = *mac;
    replyOnMain(call, jsonReplyText(facts));
  });
}

void DeviceCommands::UnlockScreen(const CommandCall& call) {
  // A true "unlock" disables the idle timer, which keeps the screen from sleeping; false lets it
  // sleep again. The setting belongs to the whole application, not to one page.
  ui::Application::shared().setIdleTimerDisabled(fnd::boolValue(fnd::member(call.body, "unlock")));
}

void DeviceCommands::AudioPlayBG(const CommandCall& call) {
  if (auto& fields = ctx().shared<AppDelegateFields>(); fields.setAudioPlayBG)
    fields.setAudioPlayBG(fnd::boolValue(fnd::member(call.body, "open")));
}

void DeviceCommands::MonitorScreenshot(const CommandCall& call) {
  auto host = call.lockHost();
  if (!host) return;
  auto& state = host->bridgeState();
  // The old observation ends before "open" is read, so a false "open" is the way to stop, and a
  // repeated true leaves one observer instead of two.
  state.screenshotObservation.reset();
  if (!fnd::boolValue(fnd::member(call.body, "open"))) return;
  state.screenshotCB = call.callbackMethod();
  CommandCall later = call;
  state.screenshotObservation =
      Observation(ctx().notificationCenter(), ui::Application::kUserDidTakeScreenshotNotification,
                  [later](const fnd::Notification&) {
                    auto owner = later.lockHost();
                    if (!owner) return;
                    CommandCall reply = later;
                    // The name is read from the state at the time of the screenshot, not from the
                    // captured call. The body is rebuilt with that single key, which is where the
                    // reply looks for its callback.
                    reply.body = fnd::Value{{"callbackMethod", owner->bridgeState().screenshotCB}};
                    reply.reply("");
                  });
}

void DeviceCommands::Vibration(const CommandCall&) { devices().audioSession->playSystemSound(4095); }

void DeviceCommands::CheckBiometrics(const CommandCall& call) {
  auto auth = devices().localAuthentication;
  std::string error;
  // An error text counts as unavailable even when the test itself says yes, so the page gets "1"
  // for Touch ID or "2" for Face ID only with no error reported.
  if (!auth->canEvaluateBiometrics(&error) || !error.empty()) {
    call.reply("0");
    return;
  }
  switch (auth->biometryType()) {
    case dev::BiometryType::TouchID:
      call.reply("1");
      return;
    case dev::BiometryType::FaceID:
      call.reply("2");
      return;
    case dev::BiometryType::None:
      break;
  }
  call.reply("0");
}

void DeviceCommands::CheckFirstInstall(const CommandCall& call) { call.reply(KeyChainStore::getFirstLoad()); }

void DeviceCommands::SetJsPermission(const CommandCall& call) {
  // Only the microphone permission is handled; another name, or none, ends here without a reply.
  if (call.textForm("permission") != "RECORD_AUDIO") return;
  // The one microphone permission, shared with the recording commands.
  auto microphone = devices().microphone;
  switch (microphone->recordPermission()) {
    case dev::RecordPermission::Undetermined:
      // The answer is not used: the page asks again when it records.
      microphone->requestRecordPermission(nullptr);
      return;
    case dev::RecordPermission::Granted:
      return;
    case dev::RecordPermission::Denied:
      break;
  }
  auto host = call.lockHost();
  if (!host) return;
  // Reached only after a denial, since the other two states returned above. The way on is then the
  // system settings, which the second button opens.
  auto alert =
      ui::AlertController::make("您还没有允许麦克风权限", "去设置一下吧", ui::AlertController::Style::Alert);
  alert->addAction({"取消", ui::AlertAction::Style::Cancel, nullptr});
  alert->addAction({"去设置", ui::AlertAction::Style::Default, [](const ui::AlertAction&) {
                      // Posted instead of called directly, so the settings open after this action
                      // handler has returned.
                      ctx().runLoop().post(
                          [] { ui::Application::shared().openURL(ui::Application::kOpenSettingsURLString); });
                    }});
  presentFromWindowRoot(*host, alert);
}

}  // namespace qvb
