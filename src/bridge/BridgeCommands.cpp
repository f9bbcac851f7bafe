/*
 * Ties each command name a page can send to its family, its gate and its handler in one constant
 * table, and gives handlers the means to read the body and answer. A lookup returns a pointer into
 * the table, and CommandCall later uses that entry to find the name of the page's callback. Gates
 * are only data here: finding a command tests none of them. The reply forms all end in
 * replyTraced, which locks the host, decides whether the answer may go to the posting frame, and
 * hands it to JSSDKManager.
 */
#include "bridge/BridgeCommands.h"

#include <array>

#include "bridge/AdCommands.h"
#include "bridge/AppWindowCacheCommands.h"
#include "bridge/BridgeHost.h"
#include "bridge/ChatCommands.h"
#include "bridge/ChromeCommands.h"
#include "bridge/DeviceCommands.h"
#include "bridge/DownloadFileCommands.h"
#include "bridge/FaceCommands.h"
#include "bridge/JSSDKManager.h"
#include "bridge/LocationMapCommands.h"
#include "bridge/LoginCommands.h"
#include "bridge/PaymentCommands.h"
#include "bridge/PushMotionCommands.h"
#include "bridge/QRCommands.h"
#include "bridge/ShareCommands.h"
#include "bridge/SpeechRecordingCommands.h"
#include "foundation/Log.h"

namespace qvb {
namespace {

using F = CommandFamily;
using W = AppWindowCacheCommands;

// Pairs a configuration key with the message for when it is off, shown as an alert controller:
// alert("is_pay", kPay) gives {"is_pay", kPay, AlertController}. The gate keeps bare pointers, so
// both texts must live as long as the table; literals do.
constexpr CommandGate alert(const char* key, const char* text) {
  return {key, text, AlertForm::AlertController};
}
// Differs from alert() only in the form. This form shows itself instead of being presented from
// the host window's root controller, so it does not depend on the web view being on a window.
constexpr CommandGate olderAlert(const char* key, const char* text) {
  return {key, text, AlertForm::AlertView};
}
// The null text means there is no message for the user. The form is filled in only because the
// gate has that field and plays no part without a text.
constexpr CommandGate silent(const char* key) { return {key, nullptr, AlertForm::AlertController}; }

// Disabled alert messages shared by several gates.
constexpr const char* kShare = "没有开启分享功能";
// Used by "login" and "unilogin", both in the older form.
constexpr const char* kLogin = "没有开启其他平台登录功能";
// Stands behind "is_pay" for pay, IAP, WXPay and unipay. RestoredIAP has no gate in the table, and
// SetUPPay has a key and a text of its own.
constexpr const char* kPay = "没有开启支付功能";
// Used by the album and image address commands under "is_qcode"; "qrcoder" has an empty gate
// because its handler does the test.
constexpr const char* kQRCode = "没有开启扫码功能";
constexpr const char* kTabBar = "没有开启隐藏菜单栏功能";
constexpr const char* kNavBar = "没有开启隐藏标题栏功能";
// Starting and stopping share the key "JSControlGetLocation", so switching the feature off gates
// stopLocation as well as getLocation.
constexpr const char* kLocation = "没有开启定位功能";
// Registering and deleting tags share one key, so the two cannot be switched separately.
constexpr const char* kPushTag = "没有开启注册设备标签功能";
constexpr const char* kFingerprint = "没有开启指纹验证功能";
// One message behind two keys: getNetworkType depends on "JSGetNetworkType", while getNetType and
// the two monitor commands depend on "isNetwork". Seeing this alert does not tell which key is
// off.
constexpr const char* kNetwork = "没有开启获取网络状态功能";
// checkAppInstalled and openApp share this text and key but use different alert forms. openApp
// then has a second test in its handler, with another message.
constexpr const char* kAppInstalled = "没有开启检测和打开APP功能";
// Used by brightness and UnlockScreen; setBrightness hangs on the same key "IsBrightness" but
// words its alert differently.
constexpr const char* kBrightness = "没有开启屏幕亮度功能";
constexpr const char* kContacts = "没有开启通讯录功能";
// Four download commands share it under one key. Two of them, DownloadFile and DownloadFileByPath,
// also run the same handler, so a change to that handler affects both names.
constexpr const char* kDownload = "没有开启下载功能";
// The two SMS commands share the key "isOXSai" with OXlogin, which has its own text, so one switch
// governs all three.
constexpr const char* kSms = "没有开启短信验证登录";
// FaceDetectLogin shows it in the older form, FaceRegister and FaceAccountVerify as an alert
// controller. FaceLiveness has no gate in the table.
constexpr const char* kFace = "没有开启人脸识别功能";

// Gates of another shape ("getBuild", "tabbarColor", "ControlOpenApp",
// "cleanCache", the map commands, "openApp"/"openBrowser"'s second test,
// "qrcoder") are tested inside their handlers.
const std::array<BridgeCommand, 133> kCommands{{
    {"share", F::Share, olderAlert("is_share", kShare), &ShareCommands::share},
    {"login", F::Login, olderAlert("is_login", kLogin), &LoginCommands::login},
    {"pay", F::Payment, alert("is_pay", kPay), &PaymentCommands::pay},
    {"qrcoder", F::QR, {}, &QRCommands::qrcoder},
    {"cleanCache", F::AppWindowCache, {}, &W::cleanCache},
    {"controlBottomTabLayout", F::Chrome, alert("JSControlTabBar", kTabBar),
     &ChromeCommands::controlBottomTabLayout},
    {"controllNavigateLayout", F::Chrome, alert("JSControlNavBar", kNavBar),
     &ChromeCommands::controllNavigateLayout},
    {"controlLeftMenuLayout", F::Chrome, alert("JSControlLeftView", "没有开启JS展示左栏功能"),
     &ChromeCommands::controlLeftMenuLayout},
    {"getDeviceIdentifier", F::Device, alert("JSControlDeviceID", "没有开启获取设备标识符功能"),
     &DeviceCommands::getDeviceIdentifier},
    {"setScreenOrientation", F::Chrome, alert("JSControlOrientation", "没有开启横竖屏切换功能"),
     &ChromeCommands::setScreenOrientation},
    {"copyUrlToClipboard", F::Device, alert("JSControlCopy", "没有开启复制网址功能"),
     &DeviceCommands::copyUrlToClipboard},
    {"awakeOtherWebview", F::AppWindowCache, alert("JSControlOpenUrl", "没有开启浏览器打开地址功能"),
     &W::awakeOtherWebview},
    {"getBuild", F::Device, {}, &DeviceCommands::getBuild},
    {"stopLocation", F::LocationMap, alert("JSControlGetLocation", kLocation),
     &LocationMapCommands::stopLocation},
    {"getLocation", F::LocationMap, alert("JSControlGetLocation", kLocation),
     &LocationMapCommands::getLocation},
    {"systemShare", F::Share, {}, &ShareCommands::systemShare},
    {"registerPushTag", F::PushMotion, alert("JSControlPushTag", kPushTag),
     &PushMotionCommands::registerPushTag},
    {"deletePushTags", F::PushMotion, alert("JSControlPushTag", kPushTag),
     &PushMotionCommands::deletePushTags},
    {"shareImage", F::Share, alert("is_share", kShare), &ShareCommands::shareImage},
    {"ShareImgByPlatfrom", F::Share, alert("is_share", kShare), &ShareCommands::ShareImgByPlatfrom},
    {"shareCutImage", F::Share, alert("is_share", kShare), &ShareCommands::shareCutImage},
    {"ShareCImgByPlatform", F::Share, alert("is_share", kShare), &ShareCommands::ShareCImgByPlatform},
    {"fingerprint", F::Device, alert("is_fingerprint", kFingerprint), &DeviceCommands::fingerprint},
    {"copyText", F::Device, alert("JSCopyText", "没有开启复制文本功能"), &DeviceCommands::copyText},
    {"getNetworkType", F::Device, alert("JSGetNetworkType", kNetwork), &DeviceCommands::getNetworkType},
    {"ctrlNavLeftBtnFun", F::Chrome, {}, &ChromeCommands::ctrlNavLeftBtnFun},
    {"ctrlNavRightBtnFun", F::Chrome, {}, &ChromeCommands::ctrlNavRightBtnFun},
    {"checkAppInstalled", F::AppWindowCache, alert("isCheckAppInstalled", kAppInstalled),
     &W::checkAppInstalled},
    {"openApp", F::AppWindowCache, olderAlert("isCheckAppInstalled", kAppInstalled), &W::openApp},
    {"getWifiSSID", F::Device, silent("is_ssid"), &DeviceCommands::getWifiSSID},
    {"setBrightness", F::Device, alert("IsBrightness", "没有开启设置屏幕亮度功能"),
     &DeviceCommands::setBrightness},
    {"setVolume", F::Device, {}, &DeviceCommands::setVolume},
    {"navMap", F::LocationMap, {}, &LocationMapCommands::navMap},
    {"checkMap", F::LocationMap, {}, &LocationMapCommands::checkMap},
    {"openMap", F::LocationMap, {}, &LocationMapCommands::openMap},
    {"setStatusBarHidden", F::Chrome, {}, &ChromeCommands::setStatusBarHidden},
    {"getContact", F::LocationMap, alert("isContacts", kContacts), &LocationMapCommands::getContact},
    {"getAllContact", F::LocationMap, alert("isContacts", kContacts), &LocationMapCommands::getAllContact},
    {"addContact", F::LocationMap, alert("isContacts", kContacts), &LocationMapCommands::addContact},
    {"getClipboardText", F::Device, {}, &DeviceCommands::getClipboardText},
    {"checkWX", F::AppWindowCache, {}, &W::checkWX},
    {"checkZFB", F::AppWindowCache, {}, &W::checkZFB},
    {"getCacheSize", F::AppWindowCache, {}, &W::getCacheSize},
    {"tabbarColor", F::Chrome, {}, &ChromeCommands::tabbarColor},
    {"tabbarAlpha", F::Chrome, {}, &ChromeCommands::tabbarAlpha},
    {"navbarColor", F::Chrome, {}, &ChromeCommands::navbarColor},
    {"downRefresh", F::Chrome, alert("jsControlRefresh", "没有开启js控制下拉刷新开关"),
     &ChromeCommands::downRefresh},
    {"ShareMultiImage", F::Share, alert("is_share", kShare), &ShareCommands::ShareMultiImage},
    {"getNetType", F::Device, alert("isNetwork", kNetwork), &DeviceCommands::getNetType},
    {"msgRing", F::Device, {}, &DeviceCommands::msgRing},
    {"getVolume", F::Device, {}, &DeviceCommands::getVolume},
    {"getVersion", F::Device, {}, &DeviceCommands::getVersion},
    {"openBrowser", F::AppWindowCache, {}, &W::openBrowser},
    {"ShareImgWithTxt", F::Share, alert("is_share", kShare), &ShareCommands::ShareImgWithTxt},
    {"playVideo", F::AppWindowCache, alert("interceptVideo", "没有开启视频播放功能"), &W::playVideo},
    {"monitorNetWork", F::Device, alert("isNetwork", kNetwork), &DeviceCommands::monitorNetWork},
    {"CloseMonitorNetWork", F::Device, alert("isNetwork", kNetwork), &DeviceCommands::CloseMonitorNetWork},
    {"brightness", F::Device, alert("IsBrightness", kBrightness), &DeviceCommands::brightness},
    {"ChangeTabbar", F::Chrome, silent("is_bottom_menu"), &ChromeCommands::ChangeTabbar},
    {"tabbarForeverHidden", F::Chrome, alert("JSControlTabBar", kTabBar),
     &ChromeCommands::tabbarForeverHidden},
    {"navbarForeverHidden", F::Chrome, alert("JSControlNavBar", kNavBar),
     &ChromeCommands::navbarForeverHidden},
    {"phoneInfo", F::Device, alert("isPhoneInfo", "没有开启获取手机设备信息功能"),
     &DeviceCommands::phoneInfo},
    {"navbarAlpha", F::Chrome, silent("is_nav_menu"), &ChromeCommands::navbarAlpha},
    {"navbarTitle", F::Chrome, {}, &ChromeCommands::navbarTitle},
    {"OpenImages", F::AppWindowCache, {}, &W::OpenImages},
    {"UnlockScreen", F::Device, alert("IsBrightness", kBrightness), &DeviceCommands::UnlockScreen},
    {"AudioPlayBG", F::Device, alert("jsAudioSwitch", "没有开启后台播放音频的功能"),
     &DeviceCommands::AudioPlayBG},
    {"MonitorScreenshot", F::Device, alert("isJsScreenshot", "没有开启截屏监听功能"),
     &DeviceCommands::MonitorScreenshot},
    {"SlideHideTab", F::Chrome, {}, &ChromeCommands::SlideHideTab},
    {"SlideHideNav", F::Chrome, {}, &ChromeCommands::SlideHideNav},
    {"Vibration", F::Device, {}, &DeviceCommands::Vibration},
    {"ControlSlide", F::Chrome, {}, &ChromeCommands::ControlSlide},
    {"GetStepCount", F::PushMotion, alert("isStepCount", "没有开启计步器功能"),
     &PushMotionCommands::GetStepCount},
    {"pushMsg", F::PushMotion, {}, &PushMotionCommands::pushMsg},
    {"CheckBiometrics", F::Device, alert("is_fingerprint", kFingerprint), &DeviceCommands::CheckBiometrics},
    {"OpenMiniProgram", F::Share, alert("jsOpenXCX", "没有开启打开小程序功能"),
     &ShareCommands::OpenMiniProgram},
    {"ShareVideo", F::Share, alert("is_share", kShare), &ShareCommands::ShareVideo},
    {"ShareMusic", F::Share, alert("is_share", kShare), &ShareCommands::ShareMusic},
    {"QRCodeAlbum", F::QR, alert("is_qcode", kQRCode), &QRCommands::QRCodeAlbum},
    {"QRCodeImgUrl", F::QR, alert("is_qcode", kQRCode), &QRCommands::QRCodeImgUrl},
    {"OpenWindow", F::AppWindowCache, alert("apiNewWind", "没有开启新窗口功能"), &W::OpenWindow},
    {"IAP", F::Payment, alert("is_pay", kPay), &PaymentCommands::IAP},
    {"RestoredIAP", F::Payment, {}, &PaymentCommands::RestoredIAP},
    {"WXPay", F::Payment, alert("is_pay", kPay), &PaymentCommands::WXPay},
    {"CloseTopWindow", F::AppWindowCache, {}, &W::CloseTopWindow},
    {"CloseTopWindowRefresh", F::AppWindowCache, {}, &W::CloseTopWindowRefresh},
    {"DownloadFile", F::DownloadFile, alert("isjsDownloadFile", kDownload),
     &DownloadFileCommands::DownloadFile},
    {"DownloadFileByPath", F::DownloadFile, alert("isjsDownloadFile", kDownload),
     &DownloadFileCommands::DownloadFile},
    {"IOSDownloadOtherFile", F::DownloadFile, alert("isjsDownloadFile", kDownload),
     &DownloadFileCommands::IOSDownloadOtherFile},
    {"IOSDownloadShowOtherFile", F::DownloadFile, alert("isjsDownloadFile", kDownload),
     &DownloadFileCommands::IOSDownloadShowOtherFile},
    {"CheckFirstInstall", F::Device, {}, &DeviceCommands::CheckFirstInstall},
    {"UNReplacementResource", F::AppWindowCache, silent("isReadResource"), &W::UNReplacementResource},
    {"ReplacementResource", F::AppWindowCache, silent("isReadResource"), &W::ReplacementResource},
    {"StatusBarTextColor", F::Chrome, {}, &ChromeCommands::StatusBarTextColor},
    {"ControlOpenApp", F::AppWindowCache, {}, &W::ControlOpenApp},
    {"StartGyro", F::PushMotion, {}, &PushMotionCommands::StartGyro},
    {"StopGyro", F::PushMotion, {}, &PushMotionCommands::StopGyro},
    {"StopAccelerate", F::PushMotion, {}, &PushMotionCommands::StopAccelerate},
    {"StartAccelerate", F::PushMotion, {}, &PushMotionCommands::StartAccelerate},
    {"shareApplet", F::Share, alert("is_share", kShare), &ShareCommands::shareApplet},
    {"systemShareTxt", F::Share, {}, &ShareCommands::systemShareTxt},
    {"systemShareImg", F::Share, {}, &ShareCommands::systemShareImg},
    {"systemShareImgs", F::Share, {}, &ShareCommands::systemShareImgs},
    {"jsAIRecognition", F::SpeechRecording, alert("isBaiduAITextios", "没有开启AI文字识别功能"),
     &SpeechRecordingCommands::jsAIRecognition},
    {"OXlogin", F::Login, alert("isOXSai", "没有开启一键登录"), &LoginCommands::OXlogin},
    {"SmsStart", F::Login, alert("isOXSai", kSms), &LoginCommands::SmsStart},
    {"SmsCheck", F::Login, alert("isOXSai", kSms), &LoginCommands::SmsCheck},
    {"openInterstitial", F::Ads, {}, &AdCommands::openInterstitial},
    {"loadFullScreenVideoAd", F::Ads, {}, &AdCommands::loadFullScreenVideoAd},
    {"showFullVoideoAd", F::Ads, {}, &AdCommands::showFullVoideoAd},
    {"loadRewardVideoAd", F::Ads, {}, &AdCommands::loadRewardVideoAd},
    {"showRewardVideoAd", F::Ads, {}, &AdCommands::showRewardVideoAd},
    {"JsSignInWithApple", F::Login, alert("JsSignInWithApple", "没有开启苹果登录功能"),
     &LoginCommands::JsSignInWithApple},
    {"FaceRegister", F::Face, alert("isFaceLiveness", kFace), &FaceCommands::FaceRegister},
    {"FaceDetectLogin", F::Face, olderAlert("isFaceLiveness", kFace), &FaceCommands::FaceDetectLogin},
    {"FaceAccountVerify", F::Face, alert("isFaceLiveness", kFace), &FaceCommands::FaceAccountVerify},
    {"FaceLiveness", F::Face, {}, &FaceCommands::FaceLiveness},
    {"TXLoadInsertScreenAD", F::Ads, {}, &AdCommands::TXLoadInsertScreenAD},
    {"TXShowInsertScreenAD", F::Ads, {}, &AdCommands::TXShowInsertScreenAD},
    {"TXLoadRewardVideoAD", F::Ads, {}, &AdCommands::TXLoadRewardVideoAD},
    {"TXShowRewardVideoAD", F::Ads, {}, &AdCommands::TXShowRewardVideoAD},
    {"SetJsPermission", F::Device, {}, &DeviceCommands::SetJsPermission},
    {"StartRecord", F::SpeechRecording, {}, &SpeechRecordingCommands::StartRecord},
    {"StopRecord", F::SpeechRecording, {}, &SpeechRecordingCommands::StopRecord},
    {"SpeechSynthesis", F::SpeechRecording, alert("isTTSvoice", "没有开启语音识别功能"),
     &SpeechRecordingCommands::SpeechSynthesis},
    {"GetRegistrationID", F::PushMotion, {}, &PushMotionCommands::GetRegistrationID},
    {"SetJPushAlias", F::PushMotion, {}, &PushMotionCommands::SetJPushAlias},
    {"OpenMQChat", F::Chat, alert("isOpenMeiQiaSdk", "没有开启美洽客服功能"), &ChatCommands::OpenMQChat},
    {"SetHuanxin", F::Chat, {}, &ChatCommands::SetHuanxin},
    {"SetUPPay", F::Payment, alert("isOpenUPPay", "没有开启银联支付功能"), &PaymentCommands::SetUPPay},
    {"unipay", F::Payment, alert("is_pay", kPay), &PaymentCommands::unipay, "callback"},
    {"unishare", F::Share, olderAlert("is_share", kShare), &ShareCommands::unishare},
    {"unilogin", F::Login, olderAlert("is_login", kLogin), &LoginCommands::unilogin, "callback"},
}};

}  // namespace

// The switch has no default case, so a compiler that checks enum switches can point out a family
// added without a name. The views refer to literals and stay valid for the whole run.
std::string_view familyName(CommandFamily family) {
  switch (family) {
    case F::Chrome:
      return "chrome";
    case F::Device:
      return "device and system";
    case F::LocationMap:
      return "contacts, location and map";
    case F::AppWindowCache:
      return "app, browser, window and cache";
    case F::PushMotion:
      return "push and motion";
    case F::Share:
      return "share";
    case F::Login:
      return "login";
    case F::Payment:
      return "payment";
    case F::QR:
      return "QR";
    case F::Ads:
      return "advertisement";
    case F::Face:
      return "face";
    case F::SpeechRecording:
      return "speech and recording";
    case F::DownloadFile:
      return "download and file";
    case F::Chat:
      return "chat";
  }
  // Reached only by a value that matches none of the cases, such as an integer cast to the enum.
  return "unknown";
}

// The span looks straight into the constant table, in table order, so it can be kept and nothing
// is copied.
std::span<const BridgeCommand> bridgeCommands() { return kCommands; }

// Compares whole names, case included: "DownloadFile" does not match "DownloadFileByPath". The
// first match wins, so a second entry with the same name would never be reached, and an unknown
// name gives null, which the caller must test. When adding an entry, raise the array's length with
// it: too many entries do not compile, while too great a length leaves default entries at the end
// that this loop visits too.
const BridgeCommand* findBridgeCommand(std::string_view name) {
  for (const auto& command : kCommands)
    if (name == command.name) return &command;
  return nullptr;
}

// Lists the entries whose handler is null. Each entry in the present table names one, so the list
// comes back empty; it fills only when a command is entered without a handler.
std::vector<std::string> notBuiltBridgeCommands() {
  std::vector<std::string> names;
  for (const auto& command : kCommands)
    if (!command.handler) names.emplace_back(command.name);
  return names;
}

// Accepts JSON strings only: {"type":"2"} gives "2", but {"type":2} gives nothing. An empty string
// counts as present, so callers that treat it as missing must test for it themselves.
std::optional<std::string> CommandCall::text(std::string_view key) const {
  const fnd::Value* v = fnd::member(body, key);
  // The null test comes first because a body without the key gives no value to ask for its type.
  if (!v || !v->is_string()) return std::nullopt;
  return v->get<std::string>();
}

// Makes no string test of its own, unlike text(): whatever is under the key goes to
// fnd::textValue, which decides what has a text form. Use it where a page may send something other
// than a string.
std::optional<std::string> CommandCall::textForm(std::string_view key) const {
  return fnd::textValue(fnd::member(body, key));
}

// The key comes from the table entry; "unipay" and "unilogin" name "callback" there, the others
// leave the field at its default. The result is empty when the call has no command, the key is
// missing or its value is not a string.
std::string CommandCall::callbackMethod() const {
  return command ? text(command->callbackKey).value_or("") : std::string();
}

// An absent param and an empty one are kept apart all the way to JSSDKManager. An empty callback
// name does not stop the reply here either.
void CommandCall::reply(const std::optional<std::string>& param) const {
  replyTraced(callbackMethod(), param, std::nullopt);
}

// The page still receives param; traceText travels beside it as a separate argument and does not
// replace it.
void CommandCall::replyAs(const std::optional<std::string>& param, const std::string& traceText) const {
  replyTraced(callbackMethod(), param, traceText);
}

// For a callback name the handler already has, instead of the one under the command's callback
// key. The rest of the way, including the check for a live host, is the same as for reply().
void CommandCall::replyTo(const std::string& callbackName, const std::optional<std::string>& param) const {
  replyTraced(callbackName, param, std::nullopt);
}

void CommandCall::replyTraced(const std::string& callbackName, const std::optional<std::string>& param,
                              const std::optional<std::string>& traceText) const {
  // Replies often come from completions that run long after the command, when the page may be
  // closed. The strong reference taken here keeps the host alive until the reply has been handed
  // over.
  auto owner = lockHost();
  if (!owner) {
    // The command pointer can be null, so the log has a general wording to fall back on. The reply
    // is dropped for good, not kept for later.
    fnd::log(std::string("bridge: reply to ") + (command ? command->name : "a command") +
             " dropped, its web view is gone");
    return;
  }
  // Read at reply time, not when the command came in, so the answer goes to the web view the host
  // has now.
  const auto& view = owner->myWebView();
  // A frame names a document of the web view it posted from only; in any
  // other web view the reply takes the page's own route.
  std::optional<web::FrameInfo> target;
  // Both conditions must hold: the call recorded a frame, and the web view it came from is the
  // host's present one. If that web view has been destroyed, lock() gives null, which does not
  // match a live view, and the target stays empty.
  if (source.frame && source.webView.lock() == view) target = source.frame;
  JSSDKManager::callBackWebView(view, callbackName, param, target, traceText);
}

}  // namespace qvb
