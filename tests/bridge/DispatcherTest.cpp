// Script message dispatch: which messages reach a command, the feature
// gates with their alerts, commands not built yet, and the video handler.

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>

#include "bridge/BridgeCommands.h"
#include "bridge/BridgeFixture.h"
#include "services/device/UUID.h"
#include "services/media/PlayerVC.h"

namespace qvb::test {
namespace {

// The command index, in dispatch order.
constexpr const char* kIndex =
    "share login pay qrcoder cleanCache controlBottomTabLayout controllNavigateLayout controlLeftMenuLayout "
    "getDeviceIdentifier setScreenOrientation copyUrlToClipboard awakeOtherWebview getBuild stopLocation "
    "getLocation systemShare registerPushTag deletePushTags shareImage ShareImgByPlatfrom shareCutImage "
    "ShareCImgByPlatform fingerprint copyText getNetworkType ctrlNavLeftBtnFun ctrlNavRightBtnFun "
    "checkAppInstalled openApp getWifiSSID setBrightness setVolume navMap checkMap openMap "
    "setStatusBarHidden "
    "getContact getAllContact addContact getClipboardText checkWX checkZFB getCacheSize tabbarColor "
    "tabbarAlpha "
    "navbarColor downRefresh ShareMultiImage getNetType msgRing getVolume getVersion openBrowser "
    "ShareImgWithTxt "
    "playVideo monitorNetWork CloseMonitorNetWork brightness ChangeTabbar tabbarForeverHidden "
    "navbarForeverHidden "
    "phoneInfo navbarAlpha navbarTitle OpenImages UnlockScreen AudioPlayBG MonitorScreenshot SlideHideTab "
    "SlideHideNav Vibration ControlSlide GetStepCount pushMsg CheckBiometrics OpenMiniProgram ShareVideo "
    "ShareMusic "
    "QRCodeAlbum QRCodeImgUrl OpenWindow IAP RestoredIAP WXPay CloseTopWindow CloseTopWindowRefresh "
    "DownloadFile "
    "DownloadFileByPath IOSDownloadOtherFile IOSDownloadShowOtherFile CheckFirstInstall "
    "UNReplacementResource "
    "ReplacementResource StatusBarTextColor ControlOpenApp StartGyro StopGyro StopAccelerate StartAccelerate "
    "shareApplet systemShareTxt systemShareImg systemShareImgs jsAIRecognition OXlogin SmsStart SmsCheck "
    "openInterstitial loadFullScreenVideoAd showFullVoideoAd loadRewardVideoAd showRewardVideoAd "
    "JsSignInWithApple "
    "FaceRegister FaceDetectLogin FaceAccountVerify FaceLiveness TXLoadInsertScreenAD TXShowInsertScreenAD "
    "TXLoadRewardVideoAD TXShowRewardVideoAD SetJsPermission StartRecord StopRecord SpeechSynthesis "
    "GetRegistrationID SetJPushAlias OpenMQChat SetHuanxin SetUPPay unipay unishare unilogin";

// The gate table: key, message ("" for silent), commands ("*": the older alert).
struct GateRow {
  // Settings key that switches the row's commands on. One key may head two rows when its commands
  // carry different texts, as IsBrightness and isOXSai do.
  const char* key;
  // Exact alert text, which does not identify the gate by itself: JSGetNetworkType and isNetwork
  // share the same one.
  const char* message;
  // Names separated by spaces. A '*' marks only the name it ends, not the row: under is_share,
  // share and unishare use the older alert while shareImage does not.
  const char* commands;
};
// A command in no row, such as getBuild, is expected to have no gate at all. List a name only
// once, because expectedGates() lets a later row replace an earlier one.
constexpr GateRow kGates[] = {
    {"is_share", "没有开启分享功能",
     "share* shareImage ShareImgByPlatfrom shareCutImage ShareCImgByPlatform ShareMultiImage ShareImgWithTxt "
     "ShareVideo ShareMusic shareApplet unishare*"},
    {"is_login", "没有开启其他平台登录功能", "login* unilogin*"},
    {"is_pay", "没有开启支付功能", "pay IAP WXPay unipay"},
    {"is_qcode", "没有开启扫码功能", "QRCodeAlbum QRCodeImgUrl"},
    {"JSControlTabBar", "没有开启隐藏菜单栏功能", "controlBottomTabLayout tabbarForeverHidden"},
    {"JSControlNavBar", "没有开启隐藏标题栏功能", "controllNavigateLayout navbarForeverHidden"},
    {"JSControlLeftView", "没有开启JS展示左栏功能", "controlLeftMenuLayout"},
    {"JSControlDeviceID", "没有开启获取设备标识符功能", "getDeviceIdentifier"},
    {"JSControlOrientation", "没有开启横竖屏切换功能", "setScreenOrientation"},
    {"JSControlCopy", "没有开启复制网址功能", "copyUrlToClipboard"},
    {"JSControlOpenUrl", "没有开启浏览器打开地址功能", "awakeOtherWebview"},
    {"JSControlGetLocation", "没有开启定位功能", "stopLocation getLocation"},
    {"JSControlPushTag", "没有开启注册设备标签功能", "registerPushTag deletePushTags"},
    {"is_fingerprint", "没有开启指纹验证功能", "fingerprint CheckBiometrics"},
    {"JSCopyText", "没有开启复制文本功能", "copyText"},
    {"JSGetNetworkType", "没有开启获取网络状态功能", "getNetworkType"},
    {"isNetwork", "没有开启获取网络状态功能", "getNetType monitorNetWork CloseMonitorNetWork"},
    {"isCheckAppInstalled", "没有开启检测和打开APP功能", "checkAppInstalled openApp*"},
    {"IsBrightness", "没有开启设置屏幕亮度功能", "setBrightness"},
    {"IsBrightness", "没有开启屏幕亮度功能", "brightness UnlockScreen"},
    {"isContacts", "没有开启通讯录功能", "getContact getAllContact addContact"},
    {"jsControlRefresh", "没有开启js控制下拉刷新开关", "downRefresh"},
    {"interceptVideo", "没有开启视频播放功能", "playVideo"},
    {"isPhoneInfo", "没有开启获取手机设备信息功能", "phoneInfo"},
    {"jsAudioSwitch", "没有开启后台播放音频的功能", "AudioPlayBG"},
    {"isJsScreenshot", "没有开启截屏监听功能", "MonitorScreenshot"},
    {"isStepCount", "没有开启计步器功能", "GetStepCount"},
    {"jsOpenXCX", "没有开启打开小程序功能", "OpenMiniProgram"},
    {"apiNewWind", "没有开启新窗口功能", "OpenWindow"},
    {"isjsDownloadFile", "没有开启下载功能",
     "DownloadFile DownloadFileByPath IOSDownloadOtherFile IOSDownloadShowOtherFile"},
    {"isBaiduAITextios", "没有开启AI文字识别功能", "jsAIRecognition"},
    {"isOXSai", "没有开启一键登录", "OXlogin"},
    {"isOXSai", "没有开启短信验证登录", "SmsStart SmsCheck"},
    {"JsSignInWithApple", "没有开启苹果登录功能", "JsSignInWithApple"},
    {"isFaceLiveness", "没有开启人脸识别功能", "FaceRegister FaceDetectLogin* FaceAccountVerify"},
    {"isTTSvoice", "没有开启语音识别功能", "SpeechSynthesis"},
    {"isOpenMeiQiaSdk", "没有开启美洽客服功能", "OpenMQChat"},
    {"isOpenUPPay", "没有开启银联支付功能", "SetUPPay"},
    {"is_ssid", "", "getWifiSSID"},
    {"is_bottom_menu", "", "ChangeTabbar"},
    {"is_nav_menu", "", "navbarAlpha"},
    {"isReadResource", "", "UNReplacementResource ReplacementResource"},
};

// Splits on whitespace, so runs of spaces give no empty words. The adjacent literals in kIndex
// need a space where they join, or the last name of one would fuse with the first name of the
// next.
std::vector<std::string> words(const char* text) {
  std::istringstream in(text);
  return {std::istream_iterator<std::string>(in), {}};
}

// One kGates row narrowed to a single command; older is true where that command's name carried the
// '*'.
struct ExpectedGate {
  std::string key, message;
  bool older;
};
// Turns the rows into one entry per command. The is_login row "login* unilogin*" becomes two
// entries, login and unilogin, both with that key and text and with older set. The map sorts by
// name, so a test that walks it does not follow dispatch order.
std::map<std::string, ExpectedGate> expectedGates() {
  std::map<std::string, ExpectedGate> gates;
  for (const auto& row : kGates)
    for (auto name : words(row.commands)) {
      // words() yields no empty string, so back() has a character to read. The star comes off
      // before the name is used as a map key.
      bool older = name.back() == '*';
      if (older) name.pop_back();
      gates[name] = {row.key, row.message, older};
    }
  return gates;
}

// Compares the real table with kIndex position by position, so a moved, renamed or added command
// fails at its own place, and a gate must agree in key, text and alert form.
TEST(CommandTableTest, HoldsEveryCommandInDispatchOrderWithItsGate) {
  auto index = words(kIndex);
  // Pins the length of the expected list itself: a missing space between two literals would merge
  // two names and give 132. Adding a command means changing this number together with kIndex.
  ASSERT_EQ(index.size(), 133u);
  auto commands = bridgeCommands();
  // Fatal on a mismatch, since the loop uses one index for both lists.
  ASSERT_EQ(commands.size(), index.size());
  auto gates = expectedGates();
  for (std::size_t i = 0; i < index.size(); ++i) {
    const BridgeCommand& c = commands[i];
    SCOPED_TRACE(index[i]);
    EXPECT_EQ(c.name, index[i]);
    auto it = gates.find(index[i]);
    // Fatal because the lines below dereference it: once both sides agree, a command with a gate
    // also has an entry in the map.
    ASSERT_EQ(c.gate.has_value(), it != gates.end());
    if (!c.gate) continue;
    // Compares characters; a plain equality check on two C strings would compare their addresses.
    EXPECT_STREQ(c.gate->key, it->second.key.c_str());
    if (it->second.message.empty()) {
      EXPECT_EQ(c.gate->alertText, nullptr);
    } else {
      // Must stop the test on null, because the next line compares the pointer with a std::string,
      // which needs a real C string.
      ASSERT_NE(c.gate->alertText, nullptr);
      EXPECT_EQ(c.gate->alertText, it->second.message);
      // The form is checked only for gates that have a text; for a silent gate it does not matter.
      EXPECT_EQ(c.gate->form == AlertForm::AlertView, it->second.older);
    }
  }
  // The message field holding the callback's name differs by command: unilogin and unipay take it
  // from "callback", login from "callbackMethod". Mixing them up would lose the page's reply.
  EXPECT_EQ(findBridgeCommand("unilogin")->callbackKey, std::string("callback"));
  EXPECT_EQ(findBridgeCommand("unipay")->callbackKey, std::string("callback"));
  EXPECT_EQ(findBridgeCommand("login")->callbackKey, std::string("callbackMethod"));
}

// Every gated command, its key absent: the disabled alert in its form, or
// nothing for a silent gate; never the command itself.
TEST(DispatcherTest, AGatedCommandWithItsSwitchAbsentShowsItsDisabledAlert) {
  // One fixture without any switches serves the whole loop, so each round has to dismiss its own
  // alert before the next command is posted.
  BridgeFixture f;
  for (const auto& [name, gate] : expectedGates()) {
    SCOPED_TRACE(name);
    // Emptied each round so that the log check below speaks for this command alone.
    f.log.clear();
    f.post("local_tarvex_obj", {{"methodName", name}, {"callbackMethod", "cb"}});
    EXPECT_TRUE(f.newScripts().empty());
    // The text after << is evaluated only when the check fails, so front() is not called on an
    // empty log.
    EXPECT_TRUE(f.log.empty()) << f.log.lines().front();
    if (gate.message.empty()) {
      EXPECT_TRUE(f.nothingShown());
    } else if (gate.older) {
      // Fatal, as front() needs an element. Each form is also checked for the absence of the
      // other: here no presented controller, in the branch below no alert view.
      ASSERT_EQ(f.alertViews().size(), 1u);
      auto alert = f.alertViews().front();
      EXPECT_EQ(alert->title(), "提示");
      EXPECT_EQ(alert->message(), gate.message);
      EXPECT_EQ(alert->buttonTitles(), std::vector<std::string>{"确定"});
      EXPECT_FALSE(f.root->presentedViewController());
      // The older alert goes away with the tap itself, without the loop being advanced as the
      // controller form needs.
      EXPECT_TRUE(alert->tapButton("确定"));
      EXPECT_TRUE(f.alertViews().empty());
    } else {
      auto alert = f.presentedAlert();
      ASSERT_TRUE(alert);
      // Has to be read before the loop advances, while the presentation is still under way.
      EXPECT_TRUE(alert->isBeingPresented()) << "presented animated";
      EXPECT_EQ(alert->preferredStyle(), ui::AlertController::Style::Alert);
      EXPECT_EQ(alert->title(), "提示");
      EXPECT_EQ(alert->message(), gate.message);
      ASSERT_EQ(alert->actions().size(), 1u);
      EXPECT_EQ(alert->actions()[0].title, "确定");
      EXPECT_EQ(alert->actions()[0].style, ui::AlertAction::Style::Default);
      EXPECT_TRUE(f.alertViews().empty());
      // Lets the presentation finish before the tap. The second advance lets the dismissal finish,
      // so that the root has no presented controller left when the next command comes.
      f.tc.loop().advance(1);
      EXPECT_TRUE(alert->tapAction("确定"));
      f.tc.loop().advance(1);
      EXPECT_FALSE(f.root->presentedViewController());
    }
  }
}

// A switch that is there but off reads as off: the same alert as when absent.
TEST(DispatcherTest, AGatedCommandWithItsSwitchPresentButOffShowsItsDisabledAlert) {
  // Off can arrive as a string, a boolean or a number. " 000", with its leading space and repeated
  // zeros, shows that comparing with "0" is not enough, and "NO" that letter case does not count.
  const fnd::Value offValues[] = {"0", "no", "NO", "", " 000", "false", false, 0, 0.0};
  for (const auto& off : offValues) {
    SCOPED_TRACE(off.dump());
    // The three keys stand for the three outcomes of a closed gate: controller alert, older alert
    // and silence.
    BridgeFixture f(fnd::Value{{"JSControlDeviceID", off}, {"is_share", off}, {"is_ssid", off}});

    f.post("local_tarvex_obj", {{"methodName", "getDeviceIdentifier"}, {"callbackMethod", "cb"}});
    ASSERT_TRUE(f.presentedAlert());
    EXPECT_EQ(f.presentedAlert()->message(), "没有开启获取设备标识符功能");
    EXPECT_TRUE(f.newScripts().empty());
    // This alert and the older one below are both dismissed before the silent gate is tried, so
    // that nothingShown() there speaks for getWifiSSID alone.
    f.tc.loop().advance(1);
    ASSERT_TRUE(f.presentedAlert()->tapAction("确定"));
    f.tc.loop().advance(1);

    f.post("local_tarvex_obj", {{"methodName", "share"}, {"callbackMethod", "cb"}});
    ASSERT_EQ(f.alertViews().size(), 1u);
    EXPECT_EQ(f.alertViews().front()->message(), "没有开启分享功能");
    ASSERT_TRUE(f.alertViews().front()->tapButton("确定"));

    // A silent gate stays silent.
    f.post("local_tarvex_obj", {{"methodName", "getWifiSSID"}, {"callbackMethod", "cb"}});
    EXPECT_TRUE(f.nothingShown());
    EXPECT_TRUE(f.log.empty()) << f.log.lines().front();
  }
  // The same switch on lets the command through.
  BridgeFixture on(fnd::Value{{"JSControlDeviceID", "yes"}});
  on.post("local_tarvex_obj", {{"methodName", "getDeviceIdentifier"}, {"callbackMethod", "cb"}});
  EXPECT_TRUE(on.nothingShown());
  // Exactly one script, the reply to cb.
  EXPECT_EQ(on.newScripts().size(), 1u);
}

// The reply is a call of the function named in callbackMethod with the identifier as a quoted
// string. Comparing it with UUID::getUUID() shows that the command hands out the kept value and
// does not make a new one.
TEST(DispatcherTest, GetDeviceIdentifierRepliesTheKeptIdentifierWhenItsSwitchIsOn) {
  BridgeFixture f(fnd::Value{{"JSControlDeviceID", "1"}});
  f.post("local_tarvex_obj", {{"methodName", "getDeviceIdentifier"}, {"callbackMethod", "showId"}});
  std::string id = UUID::getUUID();
  // A UUID in text form has 32 hex digits and 4 hyphens, 36 characters in all.
  ASSERT_EQ(id.size(), 36u);
  // Evaluated in the main frame's own document: iframeOJB may name a frame.
  EXPECT_EQ(f.newScripts(), std::vector<std::string>{"showId('" + id + "')"});
  EXPECT_EQ(f.page->evaluations().back().frameId, f.page->mainFrameInfo().frameId);
  EXPECT_TRUE(f.nothingShown());
  // The same identifier every time.
  f.post("local_tarvex_obj", {{"methodName", "getDeviceIdentifier"}, {"callbackMethod", "again"}});
  // One script, although the first reply was evaluated earlier: newScripts() counts from the
  // latest post. Reading it does not use it up, as the next line reads it again.
  ASSERT_EQ(f.newScripts().size(), 1u);
  EXPECT_NE(f.newScripts()[0].find("again('" + id + "')"), std::string::npos);
}

// Sends each handler one command with its switch on and one with its switch absent, so both the
// reply and the gate are covered on either name.
TEST(DispatcherTest, BothBridgeHandlersDispatchAlike) {
  for (const char* handler : {"local_tarvex_obj", "local_uni_obj"}) {
    SCOPED_TRACE(handler);
    BridgeFixture f(fnd::Value{{"JSControlDeviceID", true}});
    f.post(handler, {{"methodName", "getDeviceIdentifier"}, {"callbackMethod", "cb"}});
    ASSERT_EQ(f.newScripts().size(), 1u);
    EXPECT_NE(f.newScripts()[0].find("cb('" + UUID::getUUID() + "')"), std::string::npos);
    // JSCopyText is not among the settings, so this one must stop at its gate.
    f.post(handler, {{"methodName", "copyText"}, {"content", "x"}});
    ASSERT_TRUE(f.presentedAlert());
    EXPECT_EQ(f.presentedAlert()->message(), "没有开启复制文本功能");
  }
}

// Malformed or unknown messages: no reply, no alert, no log line.
TEST(DispatcherTest, MessagesThatNameNoCommandAreIgnored) {
  // The body is a Value and not an object, so that strings and arrays can be posted as well.
  struct Case {
    const char* what;
    const char* handler;
    fnd::Value body;
  } cases[] = {
      {"a name in the wrong case", "local_tarvex_obj", {{"methodName", "Share"}}},
      {"an unknown name",
       "local_tarvex_obj",
       {{"methodName", "getDeviceIdentifierX"}, {"callbackMethod", "cb"}}},
      {"a plain string body", "local_tarvex_obj", "getDeviceIdentifier"},
      {"an array body", "local_uni_obj", fnd::Value::array({"getDeviceIdentifier"})},
      {"a number as method name", "local_tarvex_obj", {{"methodName", 9}, {"callbackMethod", "cb"}}},
      {"no method name", "local_tarvex_obj", {{"callbackMethod", "cb"}}},
      {"a message to ATagNewWindows",
       "ATagNewWindows",
       {{"methodName", "getDeviceIdentifier"}, {"callbackMethod", "cb"}}},
  };
  // With the switch on, a message wrongly taken for getDeviceIdentifier would run it and leave a
  // script behind.
  BridgeFixture f(fnd::Value{{"JSControlDeviceID", "1"}});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    f.post(c.handler, c.body);
    EXPECT_TRUE(f.newScripts().empty());
    EXPECT_TRUE(f.nothingShown());
  }
  // Checked once after the loop; the log is not cleared between cases, so a line from an earlier
  // one would still show here.
  EXPECT_TRUE(f.log.empty()) << f.log.lines().front();
}

// A command added to the table without a handler fails here, since the list names exactly those,
// as the next test checks.
TEST(DispatcherTest, EveryCommandIsBuilt) { EXPECT_TRUE(notBuiltBridgeCommands().empty()); }

// Holds whether or not the list is empty. When it is, the first loop requires a handler for every
// command and the order check has nothing to compare.
TEST(CommandTableTest, TheNotBuiltListIsEveryCommandWithoutAHandler) {
  auto notBuilt = notBuiltBridgeCommands();
  std::set<std::string> names(notBuilt.begin(), notBuilt.end());
  EXPECT_EQ(names.count("getDeviceIdentifier"), 0u);
  // Works in both directions: a command without a handler must be listed, and a listed one must
  // have none.
  for (const auto& c : bridgeCommands()) EXPECT_EQ(names.count(c.name) == 1, c.handler == nullptr) << c.name;
  // Table order.
  auto table = bridgeCommands();
  // Position as the distance from the start of the table. This needs findBridgeCommand() to return
  // a non-null pointer into the same array that bridgeCommands() exposes.
  auto at = [&](const std::string& name) { return findBridgeCommand(name) - table.data(); };
  // Starts at 1 because each name is compared with the one before it, which also leaves lists of
  // none or one alone.
  for (std::size_t i = 1; i < notBuilt.size(); ++i) EXPECT_LT(at(notBuilt[i - 1]), at(notBuilt[i]));
}

// VideoIsPlaying carries no methodName, and the player opens though no switch is set: the
// interceptVideo gate belongs to the playVideo command, not to this handler.
TEST(DispatcherTest, AVideoMessageWithAnAddressOpensThePlayerTitledWithThePage) {
  BridgeFixture f;
  f.post("VideoIsPlaying", {{"url", "https://cdn.example/clip.mp4"}});
  // The cast gives null both when nothing is presented and when it is some other controller, so
  // one check covers both.
  auto player = std::dynamic_pointer_cast<PlayerVC>(f.root->presentedViewController());
  ASSERT_TRUE(player);
  EXPECT_EQ(player->videoUrl(), "https://cdn.example/clip.mp4");
  EXPECT_EQ(player->videoTitle(), "Page title");
  EXPECT_EQ(player->modalPresentationStyle(), ui::ModalPresentationStyle::FullScreen);
  EXPECT_TRUE(player->isBeingPresented()) << "presented animated";
  ASSERT_FALSE(f.newScripts().empty());
  EXPECT_EQ(f.newScripts()[0], "document.title");
}

// The title is read once the page has answered, even when it answered with
// an error: the player still shows, titled with what the web view has.
TEST(DispatcherTest, AVideoMessageStillOpensThePlayerWhenTheTitleCannotBeRead) {
  BridgeFixture f;
  // Set before the post, because the handler asks for the title while it deals with the message.
  f.page->setScriptError("document.title",
                         web::Error::withCode(web::errors::kJavaScriptExceptionOccurred, "page busy"));
  f.post("VideoIsPlaying", {{"url", "https://cdn.example/clip.mp4"}});
  auto player = std::dynamic_pointer_cast<PlayerVC>(f.root->presentedViewController());
  ASSERT_TRUE(player);
  EXPECT_EQ(player->videoUrl(), "https://cdn.example/clip.mp4");
  EXPECT_EQ(player->videoTitle(), "Page title");
  // The whole list is compared: the title is asked for once, and the error leads to no second try.
  EXPECT_EQ(f.newScripts(), std::vector<std::string>{"document.title"});
}

TEST(DispatcherTest, AVideoMessageWithoutAnAddressDoesNothing) {
  BridgeFixture f;
  // Only a non-empty string under "url" counts as an address. The last body is itself an address,
  // but as a bare string it has no "url" member.
  fnd::Value bodies[] = {fnd::Value::object(), {{"url", ""}}, {{"url", nullptr}}, {{"url", 5}}, "https://x/"};
  for (const auto& body : bodies) {
    SCOPED_TRACE(body.dump());
    f.post("VideoIsPlaying", body);
    // Not even document.title is evaluated, so the message is dropped before the page is asked for
    // anything.
    EXPECT_TRUE(f.newScripts().empty());
    EXPECT_TRUE(f.nothingShown());
  }
}

}  // namespace
}  // namespace qvb::test
