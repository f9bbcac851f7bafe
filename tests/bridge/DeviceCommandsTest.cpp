// Device and system commands through the dispatcher, with the platform's
// fakes: what each command replies, shows or changes, gate by gate.

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <functional>
#include <thread>

#include "bridge/BridgeCommands.h"
#include "bridge/BridgeFixture.h"
#include "bridge/Replies.h"
#include "device/AudioSession.h"
#include "device/LocalAuthentication.h"
#include "device/Microphone.h"
#include "device/NetworkInfo.h"
#include "device/WiFi.h"
#include "foundation/Log.h"
#include "foundation/Reachability.h"
#include "launch/AppDelegate.h"
#include "services/device/KeyChainStore.h"
#include "shell/SliderViewController.h"
#include "support/BundleFiles.h"
#include "ui/Application.h"
#include "ui/Pasteboard.h"
#include "ui/Screen.h"
#include "web/HVKWebView.h"

namespace qvb::test {
namespace {

// Every gate of the family on.
fnd::Value allOn() {
  // The clipboard switches are not in here; the clipboard tests configure them on their own. The
  // build number is the text getBuild returns.
  return fnd::Value{{"is_fingerprint", "1"}, {"JSGetNetworkType", "1"}, {"is_ssid", "1"},
                    {"IsBrightness", "1"},   {"isNetwork", "1"},        {"isPhoneInfo", "1"},
                    {"jsAudioSwitch", "1"},  {"isJsScreenshot", "1"},   {"buildVersion", "108"}};
}

// Writes "cb" over any callback in the body. A test that needs another callback name posts through
// the fixture itself.
void post(BridgeFixture& f, fnd::Value body) {
  body["callbackMethod"] = "cb";
  f.post("local_tarvex_obj", std::move(body));
}

std::vector<std::string> replies(BridgeFixture& f) { return repliesTo(f.newScripts(), "cb"); }

// One row of the table below: a body, an optional preparation and the exact reply. An empty reply
// text is different from no reply, as getWifiSSID without a network shows: the callback is called,
// with nothing in it.
struct Case {
  const char* name;
  fnd::Value body;
  // Runs once the bridge exists and before the command is posted, so it can swap a device for a
  // fake. Null when the defaults will do.
  std::function<void(BridgeFixture&)> state;
  // Nullopt: no reply at all.
  std::optional<std::string> reply;
};

TEST(DeviceCommandsTest, EachCommandRepliesInItsExactForm) {
  auto fakeNet = [](std::optional<std::string> radio, std::optional<fnd::Reachability::Status> status) {
    // Captures by value, because the arguments are gone by the time a row runs its preparation.
    return [radio, status](BridgeFixture& f) {
      auto info = std::make_shared<dev::FakeNetworkInfo>();
      info->setRadioAccessTechnology(radio);
      f.tc.ctx().devices().networkInfo = info;
      // The forced status decides between WiFi, cellular and none. The radio technology set above
      // only matters for a cellular status.
      f.tc.ctx().reachability().setForcedStatus(status);
    };
  };
  using S = fnd::Reachability::Status;
  // The two network commands differ in more than their names: getNetworkType answers "WiFi" and
  // one text for all cellular networks, while getNetType answers "Wifi" and splits by radio. eHRPD
  // counts as 3G and CDMA1x as 2G, and 5G falls under unknown together with a missing radio.
  // Volume and brightness are written with six decimals.
  const Case cases[] = {
      {"getBuild", {{"methodName", "getBuild"}}, nullptr, "108"},
      {"getVersion", {{"methodName", "getVersion"}}, nullptr, "2.5.1"},
      {"getVolume", {{"methodName", "getVolume"}}, nullptr, "0.500000"},
      {"brightness",
       {{"methodName", "brightness"}},
       [](BridgeFixture& f) { f.tc.ctx().ui().screen().setBrightness(0.25); },
       "0.250000"},
      {"getWifiSSID none", {{"methodName", "getWifiSSID"}}, nullptr, ""},
      {"getWifiSSID joined",
       {{"methodName", "getWifiSSID"}},
       [](BridgeFixture& f) {
         auto wifi = std::make_shared<dev::FakeWiFi>();
         // Quotes and a trailing line break in a network name must come through unchanged.
         wifi->setCurrentNetwork(dev::WiFiInfo{"Tom's \"Net\"\n"});
         f.tc.ctx().devices().wifi = wifi;
       },
       "Tom's \"Net\"\n"},
      {"getNetworkType wifi", {{"methodName", "getNetworkType"}}, fakeNet({}, S::ReachableViaWiFi), "WiFi"},
      {"getNetworkType cellular",
       {{"methodName", "getNetworkType"}},
       fakeNet({}, S::ReachableViaWWAN),
       "2G,3G,4G网络"},
      {"getNetworkType none",
       {{"methodName", "getNetworkType"}},
       fakeNet({}, S::NotReachable),
       "NotReachable"},
      {"getNetType wifi", {{"methodName", "getNetType"}}, fakeNet({}, S::ReachableViaWiFi), "Wifi"},
      {"getNetType none", {{"methodName", "getNetType"}}, fakeNet({}, S::NotReachable), "未连接"},
      {"getNetType LTE",
       {{"methodName", "getNetType"}},
       fakeNet(dev::radio::kLTE, S::ReachableViaWWAN),
       "4G"},
      {"getNetType WCDMA",
       {{"methodName", "getNetType"}},
       fakeNet(dev::radio::kWCDMA, S::ReachableViaWWAN),
       "3G"},
      {"getNetType eHRPD",
       {{"methodName", "getNetType"}},
       fakeNet(dev::radio::kEHRPD, S::ReachableViaWWAN),
       "3G"},
      {"getNetType Edge",
       {{"methodName", "getNetType"}},
       fakeNet(dev::radio::kEdge, S::ReachableViaWWAN),
       "2G"},
      {"getNetType CDMA1x",
       {{"methodName", "getNetType"}},
       fakeNet(dev::radio::kCDMA1x, S::ReachableViaWWAN),
       "2G"},
      {"getNetType 5G",
       {{"methodName", "getNetType"}},
       fakeNet(dev::radio::kNR, S::ReachableViaWWAN),
       "未知网络"},
      {"getNetType no radio", {{"methodName", "getNetType"}}, fakeNet({}, S::ReachableViaWWAN), "未知网络"},
      {"CheckBiometrics none", {{"methodName", "CheckBiometrics"}}, nullptr, "0"},
      {"CheckBiometrics touch",
       {{"methodName", "CheckBiometrics"}},
       [](BridgeFixture& f) {
         auto auth = std::make_shared<dev::FakeLocalAuthentication>();
         auth->setBiometryType(dev::BiometryType::TouchID);
         f.tc.ctx().devices().localAuthentication = auth;
       },
       "1"},
      {"CheckBiometrics face",
       {{"methodName", "CheckBiometrics"}},
       [](BridgeFixture& f) {
         auto auth = std::make_shared<dev::FakeLocalAuthentication>();
         auth->setBiometryType(dev::BiometryType::FaceID);
         f.tc.ctx().devices().localAuthentication = auth;
       },
       "2"},
      // Without biometrics "fingerprint" only logs.
      {"fingerprint none", {{"methodName", "fingerprint"}}, nullptr, std::nullopt},
      {"CheckFirstInstall unset", {{"methodName", "CheckFirstInstall"}}, nullptr, "(null)"},
      {"CheckFirstInstall first",
       {{"methodName", "CheckFirstInstall"}},
       [](BridgeFixture&) { KeyChainStore::saveFirstLoad(); },
       "1"},
      {"CheckFirstInstall later",
       {{"methodName", "CheckFirstInstall"}},
       [](BridgeFixture&) {
         // The first call leaves "1" and the second turns it into "0". Without a call the reply is
         // "(null)".
         KeyChainStore::saveFirstLoad();
         KeyChainStore::saveFirstLoad();
       },
       "0"},
      {"msgRing", {{"methodName", "msgRing"}}, nullptr, std::nullopt},
      {"Vibration", {{"methodName", "Vibration"}}, nullptr, std::nullopt},
      {"setVolume", {{"methodName", "setVolume"}, {"volume", 0.3}}, nullptr, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    BridgeFixture f(allOn(), [](const std::filesystem::path& dir) {
      // getVersion reads its "2.5.1" from this file, so it is written into the bundle directory
      // while the fixture is being set up.
      writeInfoPlist(dir,
                     {{"CFBundleIdentifier", "com.example.shop"}, {"CFBundleShortVersionString", "2.5.1"}});
    });
    if (c.state) c.state(f);
    post(f, c.body);
    (void)f.tc.loop().waitUntil([&] { return !f.newScripts().empty(); }, c.reply ? 5 : 0.05);
    // The wait above is long, 5, where a reply is due and ends as soon as it comes. Where none is
    // due it lasts only 0.05, as it always runs to its end.
    auto got = replies(f);
    if (c.reply)
      EXPECT_EQ(got, std::vector<std::string>{*c.reply});
    else
      EXPECT_TRUE(got.empty()) << got.front();
    // None of these commands may present anything, whether it replies or not.
    EXPECT_TRUE(f.nothingShown());
  }
}

TEST(DeviceCommandsTest, SetBrightnessSetsTheScreenAndWhatTheAppKeeps) {
  BridgeFixture f(allOn());
  // The brightness comes as text here and as a number in the second command, and both are
  // accepted. "system" true means the app does not keep its own value, so preserveAppB is false;
  // leaving the key out makes it true. appBrightness is updated either way.
  post(f, {{"methodName", "setBrightness"}, {"brightness", "0.3"}, {"system", true}});
  EXPECT_DOUBLE_EQ(f.tc.ctx().ui().screen().brightness(), 0.3);
  EXPECT_FALSE(AppDelegate::shared().preserveAppB);
  EXPECT_DOUBLE_EQ(AppDelegate::shared().appBrightness, 0.3);
  post(f, {{"methodName", "setBrightness"}, {"brightness", 0.8}});
  EXPECT_TRUE(AppDelegate::shared().preserveAppB);
  EXPECT_DOUBLE_EQ(AppDelegate::shared().appBrightness, 0.8);
  EXPECT_TRUE(f.newScripts().empty());
}

TEST(DeviceCommandsTest, IdleTimerBackgroundAudioAndVolumeFollowThePage) {
  BridgeFixture f(allOn());
  // The switches are sent in several forms on purpose: "1", false, "true" and 0 are all read as on
  // or off.
  post(f, {{"methodName", "UnlockScreen"}, {"unlock", "1"}});
  EXPECT_TRUE(ui::Application::shared().isIdleTimerDisabled());
  post(f, {{"methodName", "UnlockScreen"}, {"unlock", false}});
  EXPECT_FALSE(ui::Application::shared().isIdleTimerDisabled());

  post(f, {{"methodName", "AudioPlayBG"}, {"open", "true"}});
  EXPECT_TRUE(AppDelegate::shared().AudioPlayBG);
  post(f, {{"methodName", "AudioPlayBG"}, {"open", 0}});
  EXPECT_FALSE(AppDelegate::shared().AudioPlayBG);

  // The process's one slider sets the volume; the wrapper carries it.
  post(f, {{"methodName", "setVolume"}, {"volume", "0.2"}});
  // The command moves a slider, and the session's volume has to follow it, since getVolume below
  // reports this value.
  EXPECT_DOUBLE_EQ(f.tc.ctx().devices().audioSession->outputVolume(), 0.2);
  auto slider = HVKWebView::getSystemVolumSlider();
  ASSERT_TRUE(slider);
  EXPECT_EQ(slider->className(), "MPVolumeSlider");
  EXPECT_EQ(slider->frame(), ui::Rect(50, 50, 10, 4));
  post(f, {{"methodName", "getVolume"}});
  // 0.2 sent as text comes back as a number with six decimals.
  EXPECT_EQ(replies(f), std::vector<std::string>{"0.200000"});
}

// Numbers never take the locale's decimal comma.
TEST(DeviceCommandsTest, NumbersAreWrittenWithAPointWhateverTheLocale) {
  // A call with a null name only asks. The returned text may be overwritten by the next setlocale
  // call, so it is copied before the locale is switched.
  const char* old = std::setlocale(LC_NUMERIC, nullptr);
  std::string saved = old ? old : "C";
  // The second locale is tried only if the first is missing. With neither installed the test is
  // skipped, as it could not show a comma anyway.
  if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8") && !std::setlocale(LC_NUMERIC, "fr_FR.UTF-8"))
    GTEST_SKIP() << "no comma locale installed";
  BridgeFixture f(allOn());
  // In these locales 0.75 would be printed with a comma by the usual formatting functions, which
  // would break a number inside a script.
  f.tc.ctx().ui().screen().setBrightness(0.75);
  post(f, {{"methodName", "brightness"}});
  // The locale belongs to the whole process, so it is restored before the check and not left to
  // later tests.
  std::setlocale(LC_NUMERIC, saved.c_str());
  EXPECT_EQ(replies(f), std::vector<std::string>{"0.750000"});
}

TEST(DeviceCommandsTest, MonitorNetWorkRepliesEachChangeOnceToTheLatestCallback) {
  BridgeFixture f(allOn());
  auto& reach = f.tc.ctx().reachability();
  reach.setForcedStatus(fnd::Reachability::Status::ReachableViaWiFi);
  auto info = std::make_shared<dev::FakeNetworkInfo>();
  f.tc.ctx().devices().networkInfo = info;
  auto& center = f.tc.ctx().notificationCenter();
  // Stands for the network changing. The notification is posted with the reachability's own
  // object, and the loop then runs until idle so that a reply is out before the next change.
  auto notice = [&](const char* status) {
    center.post(fnd::Reachability::kNetworkReachabilityChangedNotification, reach.notificationObject(),
                fnd::Value{{"status", status}});
    f.tc.loop().runUntilIdle();
  };
  // Others may already observe the notification, so the checks below compare with this count and
  // not with zero.
  const auto observers = center.observerCount(fnd::Reachability::kNetworkReachabilityChangedNotification);
  f.post("local_tarvex_obj", {{"methodName", "monitorNetWork"}, {"callbackMethod", "first"}});
  f.post("local_tarvex_obj", {{"methodName", "monitorNetWork"}, {"callbackMethod", "net"}});
  // Starting to monitor records the current network. It is the text the first notice is compared
  // with.
  EXPECT_EQ(SliderViewController::sharedSliderController().networkType, "Wifi");
  // Two commands add one observer, not two. Otherwise each change would be answered twice.
  EXPECT_EQ(center.observerCount(fnd::Reachability::kNetworkReachabilityChangedNotification), observers + 1);

  // The notices below are not posted as page commands, so the place where their scripts begin is
  // noted by hand.
  std::size_t before = f.page->evaluatedScripts().size();
  notice("ReachableViaWiFi");  // "WIFI" differs from "Wifi": one reply
  notice("ReachableViaWiFi");  // the same text: none
  // Set before the notice, because the cellular text is looked up from the radio: LTE makes it
  // "4G".
  info->setRadioAccessTechnology(dev::radio::kLTE);
  notice("ReachableViaWWAN");
  notice("NotReachable");
  std::vector<std::string> scripts(f.page->evaluatedScripts().begin() + static_cast<long>(before),
                                   f.page->evaluatedScripts().end());
  // Four notices give three replies: the repeated WiFi is dropped. They go to "net", the callback
  // of the later command.
  EXPECT_EQ(repliesTo(scripts, "net"), (std::vector<std::string>{"WIFI", "4G", "未连接"}));

  f.post("local_tarvex_obj", {{"methodName", "CloseMonitorNetWork"}});
  notice("ReachableViaWiFi");
  EXPECT_TRUE(f.newScripts().empty());
  // Closing removes the observer, so the count is back at its starting value.
  EXPECT_EQ(center.observerCount(fnd::Reachability::kNetworkReachabilityChangedNotification), observers);
}

TEST(DeviceCommandsTest, MonitorScreenshotRepliesAnEmptyTextUntilSwitchedOff) {
  BridgeFixture f(allOn());
  post(f, {{"methodName", "MonitorScreenshot"}, {"open", "1"}});
  // The notice reaches the page through the loop, so the loop has to run before the reply can be
  // read.
  ui::Application::shared().userDidTakeScreenshot();
  f.tc.loop().runUntilIdle();
  EXPECT_EQ(replies(f), std::vector<std::string>{""});
  post(f, {{"methodName", "MonitorScreenshot"}, {"open", "0"}});
  // The same screenshot after switching off must stay unanswered. This shows that the monitor is
  // really gone and not just that it answers once.
  ui::Application::shared().userDidTakeScreenshot();
  f.tc.loop().runUntilIdle();
  EXPECT_TRUE(f.newScripts().empty());
}

// The result comes in off the main thread and has to be brought back before a script can run, so
// the test pumps the loop until the callback appears. The prompt text depends on the kind of
// sensor, and both success and failure are answered, with "1" and "0".
TEST(DeviceCommandsTest, FingerprintIsAnsweredFromAnotherThread) {
  struct Row {
    dev::BiometryType type;
    bool success;
    const char* reason;
    const char* reply;
  };
  const Row rows[] = {{dev::BiometryType::TouchID, true, "按指纹", "1"},
                      {dev::BiometryType::FaceID, false, "验证Face ID", "0"}};
  for (const auto& row : rows) {
    BridgeFixture f(allOn());
    auto auth = std::make_shared<dev::FakeLocalAuthentication>();
    auth->setBiometryType(row.type);
    auth->setResult({row.success, row.success ? "" : "用户取消"});
    f.tc.ctx().devices().localAuthentication = auth;
    std::vector<std::string> traces;
    // The sink refers to the local list, so it is taken out again below, before the list goes out
    // of scope at the end of the pass.
    fnd::setTraceSink([&](std::string_view line) { traces.emplace_back(line); });
    post(f, {{"methodName", "fingerprint"}});
    // Waits for the script itself and not for a time. A script counts only when it starts with
    // "cb(", so another one that the page ran earlier does not end the wait.
    ASSERT_TRUE(f.tc.loop().waitUntil([&] {
      return !f.page->evaluatedScripts().empty() && f.page->evaluatedScripts().back().rfind("cb(", 0) == 0;
    }));
    fnd::setTraceSink({});
    EXPECT_EQ(repliesTo({f.page->evaluatedScripts().back()}, "cb"), std::vector<std::string>{row.reply});
    // The prompt is not visible to the page; the trace is where the test can read the text the
    // user would have been shown.
    EXPECT_NE(std::find(traces.begin(), traces.end(), std::string("biometrics check \"") + row.reason + "\""),
              traces.end());
  }
}

TEST(DeviceCommandsTest, ClipboardRoundTripKeepsEveryCharacter) {
  BridgeFixture f(fnd::Value{{"JSControlCopy", "1"}, {"JSCopyText", "1"}});
  LogCapture trace{LogCapture::Trace};
  post(f, {{"methodName", "getClipboardText"}});
  // An empty clipboard is answered with the text "(null)", not with an empty text.
  EXPECT_EQ(replies(f), std::vector<std::string>{"(null)"});

  // Holds the characters that could end or break a script string: both quotes, a backslash, line
  // breaks, U+2028 and a closing script tag. It must come back the same after being copied and
  // read.
  const std::string hostile = "a'b\"c\\d\ne\r\u2028f</script>";
  post(f, {{"methodName", "copyText"}, {"content", hostile}});
  EXPECT_EQ(ui::Pasteboard::general().string(), hostile);
  EXPECT_TRUE(trace.contains("hud \"复制成功\""));
  post(f, {{"methodName", "getClipboardText"}});
  EXPECT_EQ(replies(f), std::vector<std::string>{hostile});

  // Only a text is copied; nothing claims a copy that did not happen.
  trace.clear();
  // Neither a number nor a missing content replaces the clipboard, so the earlier text is still
  // there. The trace was cleared just before, so any "hud" found now would come from these two
  // commands.
  post(f, {{"methodName", "copyText"}, {"content", 12}});
  post(f, {{"methodName", "copyText"}});
  EXPECT_EQ(ui::Pasteboard::general().string(), hostile);
  EXPECT_FALSE(trace.contains("hud"));

  post(f, {{"methodName", "copyUrlToClipboard"}});
  // The address is that of the page itself; the command takes no content.
  EXPECT_EQ(ui::Pasteboard::general().string(), BridgeFixture::kPageUrl);
  EXPECT_TRUE(trace.contains("hud \"复制成功\""));
}

TEST(DeviceCommandsTest, ClipboardGatesShowTheirAlerts) {
  // Each command has its own switch and its own message. The default configuration has neither on.
  for (const auto& [command, message] : {std::pair{"copyText", "没有开启复制文本功能"},
                                         std::pair{"copyUrlToClipboard", "没有开启复制网址功能"}}) {
    BridgeFixture f;
    post(f, {{"methodName", command}, {"content", "x"}});
    auto alert = f.presentedAlert();
    ASSERT_TRUE(alert) << command;
    EXPECT_EQ(alert->message(), message);
    // A closed gate must also leave the clipboard untouched, not just show its alert.
    EXPECT_FALSE(ui::Pasteboard::general().string());
  }
}

TEST(DeviceCommandsTest, MicrophonePermissionAsksOnceThenSendsTheUserToSettings) {
  BridgeFixture f(allOn());
  auto microphone = std::make_shared<dev::FakeMicrophone>();
  f.tc.ctx().devices().microphone = microphone;
  // Only the microphone permission is acted on here; another name does not raise the prompt.
  post(f, {{"methodName", "SetJsPermission"}, {"permission", "CAMERA"}});
  EXPECT_EQ(microphone->prompts(), 0);
  post(f, {{"methodName", "SetJsPermission"}, {"permission", "RECORD_AUDIO"}});
  EXPECT_EQ(microphone->prompts(), 1);
  // The fake user refuses at the first prompt. That refusal is what leads the second command to
  // the alert.
  EXPECT_EQ(microphone->recordPermission(), dev::RecordPermission::Denied);
  EXPECT_TRUE(f.nothingShown());

  // Once refused, the system prompt is not repeated. The app shows its own alert instead, with a
  // way to the settings.
  post(f, {{"methodName", "SetJsPermission"}, {"permission", "RECORD_AUDIO"}});
  auto alert = f.presentedAlert();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->title(), "您还没有允许麦克风权限");
  EXPECT_EQ(alert->message(), "去设置一下吧");
  // Gives the alert time to finish appearing before its button is tapped, and the advance after
  // the tap lets the button's action run.
  f.tc.loop().advance(1);
  ASSERT_TRUE(alert->tapAction("去设置"));
  f.tc.loop().advance(1);
  // Exactly one address was opened, so neither the prompt nor the alert itself had led to the
  // settings before the tap.
  EXPECT_EQ(ui::Application::shared().openedURLs(), std::vector<std::string>{"app-settings:"});
}

}  // namespace
}  // namespace qvb::test
