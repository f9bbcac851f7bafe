/*
 * Holds the fixed table of configuration keys with the kind of value each one takes, and judges
 * whether a given value suits a kind. A caller takes the whole table or looks up one name, then
 * passes the entry's kind and the value to the check, which answers with nothing or with a short
 * reason. The check works on the type of the value, and looks into a text only where a number is
 * expected. The table is constant and the name index is built once on first use, so no order of
 * calls is needed.
 */
#include "core/ConfigKeys.h"

#include <string>
#include <unordered_map>

#include "foundation/Text.h"

namespace qvb {

namespace {

// The order does not matter to find, but all() hands the table out as it stands here. Names are
// compared byte for byte: the blanks in "longclick browser_ open" and the capitals in
// "iPhoneXColor" are part of the key. The prefix of a name does not tell its kind: "is_adve" is a
// Switch, while "is_swipe" is an Integer and "isuniversalLink" a Text.
constexpr ConfigKey kKeys[] = {
    {"adveType", ConfigKind::CodeText},
    {"api_adve", ConfigKind::Text},
    {"AppleID", ConfigKind::Text},
    {"baidu_face_api_key", ConfigKind::Text},
    {"baidu_face_secret_key", ConfigKind::Text},
    {"BAIDU_STAT_KEY_ios", ConfigKind::Text},
    {"bottom_menu_height", ConfigKind::Integer},
    {"browserOpenPrivacy", ConfigKind::Switch},
    {"CheckAppURL", ConfigKind::Text},
    {"CheckVersionURL", ConfigKind::Text},
    {"controlHidenNavBar", ConfigKind::Integer},
    {"controlHidenTabBar", ConfigKind::Integer},
    {"controlStatusBarStyle", ConfigKind::CodeText},
    {"copyrightTitle", ConfigKind::Text},
    {"copyrightUrl", ConfigKind::Text},
    {"csjad_app_id", ConfigKind::Text},
    {"enterType", ConfigKind::CodeText},
    {"everyPrivacyStatement", ConfigKind::Switch},
    {"floatMenuList", ConfigKind::DictionaryList},
    {"Guide_images", ConfigKind::TextList},
    {"hb_mark", ConfigKind::Text},
    {"HiddeLunchImgProsess", ConfigKind::Float},
    {"HomePage", ConfigKind::Integer},
    {"inid", ConfigKind::Text},
    {"is_adve", ConfigKind::Switch},
    {"is_bottom_menu", ConfigKind::Switch},
    {"is_copyrightBtn", ConfigKind::Switch},
    {"is_everytime_show_guide", ConfigKind::Switch},
    {"is_guid_images", ConfigKind::Integer},
    {"is_left_menu", ConfigKind::Integer},
    {"is_nav_menu", ConfigKind::Switch},
    {"is_push_message", ConfigKind::Integer},
    {"is_swipe", ConfigKind::Integer},
    {"isAudioSwitch", ConfigKind::Switch},
    {"isFaceLiveness", ConfigKind::Switch},
    {"isFloatMenu", ConfigKind::Integer},
    {"isGifADV", ConfigKind::Switch},
    {"isOpenCsjAd", ConfigKind::Switch},
    {"isOpenMeiQiaSdk", ConfigKind::Switch},
    {"isOpenPrivacyStatement", ConfigKind::Switch},
    {"isOpenTxAd", ConfigKind::Switch},
    {"isProduction", ConfigKind::Integer},
    {"isPushToAudio", ConfigKind::Switch},
    {"isReadResource", ConfigKind::Switch},
    {"isRemoveLaunchImg", ConfigKind::Switch},
    {"isShowSkip", ConfigKind::Switch},
    {"isTodayOpenNumber", ConfigKind::Switch},
    {"isTTSvoice", ConfigKind::Switch},
    {"isuniversalLink", ConfigKind::Text},
    {"JpushAppkey", ConfigKind::Text},
    {"jumpCanRedeploy", ConfigKind::Text},
    {"LauchStartGif", ConfigKind::Text},
    {"MainUrl", ConfigKind::Text},
    {"meiqia_app_key", ConfigKind::Text},
    {"nativeLinkageMatchUrl", ConfigKind::Text},
    {"nativeListMatchUrl", ConfigKind::Text},
    {"nativeMainMatchUrl", ConfigKind::Text},
    {"nativeMemberMatchUrl", ConfigKind::Text},
    {"navBackgroundImageiOS", ConfigKind::Text},
    {"navBackgroundType", ConfigKind::CodeText},
    {"NavBarAlpha", ConfigKind::Float},
    {"NavBarBgColor", ConfigKind::ColourText},
    {"NavBarTitleColor", ConfigKind::ColourText},
    {"privacy_statement_clause_left", ConfigKind::Text},
    {"privacy_statement_clause_right", ConfigKind::Text},
    {"privacy_statement_clause_url_left", ConfigKind::Text},
    {"privacy_statement_clause_url_right", ConfigKind::Text},
    {"privacy_statement_clauseText_color", ConfigKind::ColourText},
    {"privacy_statement_content", ConfigKind::Text},
    {"privacy_statement_refuse_text", ConfigKind::Text},
    {"privacy_statement_refuseText_color", ConfigKind::ColourText},
    {"privacy_statement_sure_text", ConfigKind::Text},
    {"privacy_statement_sureBt_bg_color", ConfigKind::ColourText},
    {"privacy_statement_sureText_color", ConfigKind::ColourText},
    {"privacy_statement_title", ConfigKind::Text},
    {"selectOpenAdlink", ConfigKind::CodeText},
    {"Slidertype", ConfigKind::Integer},
    {"splashAnimator", ConfigKind::CodeText},
    {"startPageTime", ConfigKind::Integer},
    {"StatusBarColor", ConfigKind::ColourText},
    {"tabBackgroundImage", ConfigKind::Text},
    {"tabBackgroundType", ConfigKind::CodeText},
    {"Tabbar", ConfigKind::DictionaryList},
    {"tabbar_font", ConfigKind::Integer},
    {"tabbar_text_defaultcolor", ConfigKind::ColourText},
    {"tabbar_text_selectedcolor", ConfigKind::ColourText},
    {"TabbarAlpha", ConfigKind::Float},
    {"TabbarBgColor", ConfigKind::ColourText},
    {"TabBarLineColor", ConfigKind::ColourText},
    {"todayOpenNumber", ConfigKind::Integer},
    {"tx_tts_app_id", ConfigKind::Integer},
    {"tx_tts_project_id", ConfigKind::Integer},
    {"tx_tts_secret_id", ConfigKind::Text},
    {"tx_tts_secret_key", ConfigKind::Text},
    {"tx_ylh_app_id", ConfigKind::Text},
    {"UM_APPKEY_ios", ConfigKind::Text},
    {"update_version_cancel_ios", ConfigKind::Text},
    {"update_version_message_ios", ConfigKind::Text},
    {"update_version_sure_ios", ConfigKind::Text},
    {"WebAppCodeVersion", ConfigKind::CodeText},
    {"aapa", ConfigKind::Text},
    {"alert_cancel_ios", ConfigKind::Text},
    {"alert_sure_ios", ConfigKind::Text},
    {"BackBtn", ConfigKind::Text},
    {"BrowserType", ConfigKind::CodeText},
    {"cameraappname", ConfigKind::Text},
    {"cameramessage", ConfigKind::Text},
    {"cameramessageyeah", ConfigKind::Text},
    {"CustomUA", ConfigKind::Text},
    {"dataFail_cancel_ios", ConfigKind::Text},
    {"dataFail_message_ios", ConfigKind::Text},
    {"dataFail_sure_ios", ConfigKind::Text},
    {"HiddeHUDProgress", ConfigKind::Float},
    {"interceptVideo", ConfigKind::Switch},
    {"iphonexBottom", ConfigKind::Switch},
    {"iPhoneXColor", ConfigKind::ColourText},
    {"is_clear_cache", ConfigKind::Switch},
    {"is_hud", ConfigKind::Switch},
    {"is_qcode", ConfigKind::Switch},
    {"is_Refresh", ConfigKind::Switch},
    {"isCloseNewWindowRefresh", ConfigKind::Integer},
    {"isNavTitle", ConfigKind::Switch},
    {"isNetorNot", ConfigKind::Switch},
    {"isNoNetworkToReplace", ConfigKind::Switch},
    {"isOpenOtherApp", ConfigKind::Switch},
    {"isOXSai", ConfigKind::Switch},
    {"JSControlOpenUrl", ConfigKind::Switch},
    {"LeftBtn", ConfigKind::Text},
    {"LeftNavBarFunList", ConfigKind::Dictionary},
    {"LoadType", ConfigKind::CodeText},
    {"longclick browser_ open", ConfigKind::Text},
    {"longclick copy_ url", ConfigKind::Text},
    {"longclick save_ image", ConfigKind::Text},
    {"longclick_ cance", ConfigKind::Text},
    {"longclick_ copy_ imageurl", ConfigKind::Text},
    {"longclick_ grcode", ConfigKind::Text},
    {"longClickCopyImageUrl", ConfigKind::Switch},
    {"longClickCopyUrl", ConfigKind::Switch},
    {"longClickSaveImage", ConfigKind::Switch},
    {"NavBarLeftBtnFunction", ConfigKind::CodeText},
    {"NavBarLineColor", ConfigKind::ColourText},
    {"NavBarRightBtnFunction", ConfigKind::CodeText},
    {"NavBarTitleFont", ConfigKind::Integer},
    {"open_new_window", ConfigKind::Switch},
    {"OXapp_id", ConfigKind::Text},
    {"OXapp_secret", ConfigKind::Text},
    {"playMusicauto", ConfigKind::Switch},
    {"ProgressColor", ConfigKind::ColourText},
    {"progressTimer1", ConfigKind::Integer},
    {"progressTimer2", ConfigKind::Integer},
    {"progressValue", ConfigKind::Float},
    {"qrCallbackType", ConfigKind::CodeText},
    {"RightBtn", ConfigKind::Text},
    {"RightNavBarFunList", ConfigKind::Dictionary},
    {"ShieldLongPress", ConfigKind::Switch},
    {"SlideHideNavLayout", ConfigKind::Switch},
    {"SlideHideTabLayout", ConfigKind::Switch},
    {"target_prefix_url_jump_to_Schemes", ConfigKind::TextList},
    {"TimeoutAlert", ConfigKind::Switch},
    {"TrackColor", ConfigKind::ColourText},
    {"userAgentType", ConfigKind::CodeText},
    {"xxpw", ConfigKind::Text},
    {"apiNewWind", ConfigKind::Switch},
    {"buildVersion", ConfigKind::Text},
    {"is_fingerprint", ConfigKind::Switch},
    {"is_login", ConfigKind::Switch},
    {"is_pay", ConfigKind::Switch},
    {"is_share", ConfigKind::Switch},
    {"is_ssid", ConfigKind::Switch},
    {"isBaiduAITextios", ConfigKind::Switch},
    {"IsBrightness", ConfigKind::Switch},
    {"isCheckAppInstalled", ConfigKind::Switch},
    {"isContacts", ConfigKind::Switch},
    {"isjsDownloadFile", ConfigKind::Switch},
    {"isJsScreenshot", ConfigKind::Switch},
    {"isNetwork", ConfigKind::Switch},
    {"isOpenUPPay", ConfigKind::Switch},
    {"isPhoneInfo", ConfigKind::Switch},
    {"isStepCount", ConfigKind::Switch},
    {"jsAudioSwitch", ConfigKind::Switch},
    {"jsCallNativeNav", ConfigKind::Switch},
    {"JSControlCleanCache", ConfigKind::Switch},
    {"JSControlCopy", ConfigKind::Switch},
    {"JSControlDeviceID", ConfigKind::Switch},
    {"JSControlGetLocation", ConfigKind::Switch},
    {"JSControlLeftView", ConfigKind::Switch},
    {"JSControlNavBar", ConfigKind::Switch},
    {"JSControlOrientation", ConfigKind::Switch},
    {"JSControlPushTag", ConfigKind::Switch},
    {"jsControlRefresh", ConfigKind::Switch},
    {"JSControlTabBar", ConfigKind::Switch},
    {"JSCopyText", ConfigKind::Switch},
    {"JSGetNetworkType", ConfigKind::Switch},
    {"jsOpenXCX", ConfigKind::Switch},
    {"JsSignInWithApple", ConfigKind::Switch},
    {"loactionService_ios", ConfigKind::CodeText},
    {"qrcode_sure_ios", ConfigKind::Text},
    {"SinaRedirectURL", ConfigKind::Text},
    {"baidu_face_group_id", ConfigKind::Text},
    {"OXappMasterSecret", ConfigKind::Text},
    {"qrcode_text_album", ConfigKind::Text},
    {"qrcode_text_hint", ConfigKind::Text},
    {"qrcode_text_title", ConfigKind::Text},
    {"startlocationmessage", ConfigKind::Text},
    {"startlocationnoo", ConfigKind::Text},
    {"startlocationtext", ConfigKind::Text},
    {"startlocationyeah", ConfigKind::Text},
    {"WXAppSecret", ConfigKind::Text},
    {"isNativeMainNav", ConfigKind::Switch},
    {"nativeMainApiUrl", ConfigKind::Text},
    {"nativeMainNavColor", ConfigKind::ColourText},
    {"nativeMainNavLeftFuntion", ConfigKind::CodeText},
    {"nativeMainNavLeftImg", ConfigKind::Text},
    {"nativeMainNavRightFuntion", ConfigKind::CodeText},
    {"nativeMainNavRightImg", ConfigKind::Text},
    {"nativeMainNavTitleColor", ConfigKind::ColourText},
    {"nativeMainNavTitleName", ConfigKind::Text},
    {"is_left_menu_top_image", ConfigKind::Switch},
    {"is_left_menu_top_image_circle", ConfigKind::Switch},
    {"is_leftAdve", ConfigKind::Switch},
    {"isNativeLinkageNav", ConfigKind::Switch},
    {"isNativeListNav", ConfigKind::Switch},
    {"isNativeMemberNav", ConfigKind::Switch},
    {"LeftAppNameColor", ConfigKind::ColourText},
    {"LeftBGImage", ConfigKind::Text},
    {"leftMenu", ConfigKind::DictionaryList},
    {"leftMenuTextColor", ConfigKind::ColourText},
    {"nativeLinkageApiParam", ConfigKind::Text},
    {"nativeLinkageApiUrl", ConfigKind::Text},
    {"nativeLinkageNavColor", ConfigKind::ColourText},
    {"nativeLinkageNavLeftFuntion", ConfigKind::CodeText},
    {"nativeLinkageNavLeftImg", ConfigKind::Text},
    {"nativeLinkageNavRightFuntion", ConfigKind::CodeText},
    {"nativeLinkageNavRightImg", ConfigKind::Text},
    {"nativeLinkageNavTitleColor", ConfigKind::ColourText},
    {"nativeLinkageNavTitleName", ConfigKind::Text},
    {"nativeListApiParam", ConfigKind::Text},
    {"nativeListApiUrl", ConfigKind::Text},
    {"nativeListNavColor", ConfigKind::ColourText},
    {"nativeListNavLeftFuntion", ConfigKind::CodeText},
    {"nativeListNavLeftImg", ConfigKind::Text},
    {"nativeListNavRightFuntion", ConfigKind::CodeText},
    {"nativeListNavRightImg", ConfigKind::Text},
    {"nativeListNavTitleColor", ConfigKind::ColourText},
    {"nativeListNavTitleName", ConfigKind::Text},
    {"nativeMemberApiUrl", ConfigKind::Text},
    {"nativeMemberNavColor", ConfigKind::ColourText},
    {"nativeMemberNavLeftFuntion", ConfigKind::CodeText},
    {"nativeMemberNavLeftImg", ConfigKind::Text},
    {"nativeMemberNavRightFuntion", ConfigKind::CodeText},
    {"nativeMemberNavRightImg", ConfigKind::Text},
    {"nativeMemberNavTitleColor", ConfigKind::ColourText},
    {"nativeMemberNavTitleName", ConfigKind::Text},
    {"nativeMemberViewType", ConfigKind::CodeText},
    {"nativeUserLoginUrl", ConfigKind::Text},
    {"nativeUserQuitUrl", ConfigKind::Text},
    {"refreshType", ConfigKind::CodeText},
};

// True when the text starts, after blanks and a sign, with a digit (or, for a
// float, a point followed by a digit): the reading rules then take a number
// from it rather than a silent 0.
bool hasLeadingNumber(std::string_view t, bool allowPoint) {
  // Works through blanks, one sign, then the first character of the number, and stops there, so
  // what follows does not matter: "  -12px" passes. The cast to unsigned char keeps bytes above
  // 127 from reaching the blank test as negative values where char is signed.
  size_t i = 0;
  while (i < t.size() && fnd::isAsciiSpace(static_cast<unsigned char>(t[i]))) ++i;
  // At most one sign is skipped and no blanks after it, so "+-5" and "- 5" both fail at the digit
  // tests.
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
  if (i < t.size() && t[i] >= '0' && t[i] <= '9') return true;
  // The bound is on i + 1 because two characters are read. With allowPoint, "-.5" passes, while
  // "." alone and ".x" fail; without it, ".5" fails too.
  return allowPoint && i + 1 < t.size() && t[i] == '.' && t[i + 1] >= '0' && t[i + 1] <= '9';
}

// Names a value's type in words that fit after "holds" or "is" in the messages of problem. The
// last line is what remains for a null: problem returns early for a null value itself, but a null
// inside a list still gets here.
std::string typeName(const fnd::Value& v) {
  if (v.is_object()) return "a dictionary";
  if (v.is_array()) return "an array";
  if (v.is_string()) return "a text";
  if (v.is_boolean()) return "a boolean";
  if (v.is_number()) return "a number";
  if (v.is_binary()) return "data";
  return "null";
}

// Prepares a text for a message: shortened when it is over 40 bytes, then written as a JSON
// string, whose quotes mark where it begins and ends and whose escapes keep a line break from
// splitting the message.
std::string quoted(const std::string& text) {
  std::string shown = text.size() > 40 ? text.substr(0, 40) + "..." : text;
  return fnd::toJson(fnd::Value(shown));
}

bool isScalar(const fnd::Value& v) { return v.is_string() || v.is_number() || v.is_boolean(); }

}  // namespace

// The span points at the constant table itself, so it and the names in it stay valid for the whole
// run and nothing is copied.
std::span<const ConfigKey> ConfigKeys::all() { return kKeys; }

// Looks the name up in a hash index over the table instead of walking it. The returned pointer
// leads into the table, so the caller must not free it and may keep it.
const ConfigKey* ConfigKeys::find(std::string_view name) {
  // Initialised by the first call only, and the language makes other threads wait until that is
  // done; afterwards the map is only read, so concurrent look-ups need no lock.
  static const auto* index = [] {
    // Never deleted, so the map is still usable by code that runs while static objects are being
    // destroyed at exit.
    auto* m = new std::unordered_map<std::string_view, const ConfigKey*>();
    // The map's keys are views and its values addresses, both into kKeys, so the loop has to go by
    // reference: the address of a loop copy would dangle. emplace leaves an existing entry alone,
    // so the first of two equal names would win.
    for (const auto& k : kKeys) m->emplace(k.name, &k);
    return m;
  }();
  auto it = index->find(name);
  return it == index->end() ? nullptr : it->second;
}

// The views refer to string literals, so the caller can keep them. There is no default label,
// which lets a compiler that checks enum switches report a new kind left out here.
std::string_view ConfigKeys::kindName(ConfigKind kind) {
  switch (kind) {
    case ConfigKind::Switch:
      return "switch";
    case ConfigKind::Integer:
      return "integer";
    case ConfigKind::Float:
      return "float";
    case ConfigKind::Text:
      return "text";
    case ConfigKind::CodeText:
      return "code text";
    case ConfigKind::ColourText:
      return "colour text";
    case ConfigKind::List:
      return "list";
    case ConfigKind::TextList:
      return "list of texts";
    case ConfigKind::DictionaryList:
      return "list of dictionaries";
    case ConfigKind::Dictionary:
      return "dictionary";
    case ConfigKind::Any:
      return "any";
  }
  return "any";
}

// Answers with the end of a sentence, such as "holds an array", without the key, so the caller
// must say which key is meant. Only the Integer and Float cases quote the value; the others name
// its type. A new kind needs a case here as well as in kindName.
std::optional<std::string> ConfigKeys::problem(ConfigKind kind, const fnd::Value& v) {
  // This must stay ahead of the switch: apart from Any, no case below accepts a null, so a key set
  // to null would otherwise be reported.
  if (v.is_null() || kind == ConfigKind::Any) return std::nullopt;
  const std::string got = typeName(v);
  switch (kind) {
    case ConfigKind::Switch:
    case ConfigKind::Text:
    case ConfigKind::CodeText:
      // A boolean passes for all three kinds, and the content of a text is not looked at: a Switch
      // holding "maybe" has no problem here.
      if (isScalar(v)) return std::nullopt;
      return "holds " + got;
    case ConfigKind::Integer:
    case ConfigKind::Float: {
      if (!isScalar(v)) return "holds " + got;
      // Numbers and booleans pass as they are; only a text needs a look at its characters. The
      // test also has to precede get_ref, which needs the value to be a string.
      if (!v.is_string()) return std::nullopt;
      const auto& t = v.get_ref<const std::string&>();
      // An empty text is the usual "not set" and reads as 0 on purpose.
      if (t.empty() || hasLeadingNumber(t, kind == ConfigKind::Float)) return std::nullopt;
      // The text ".5" passes for Float but not for Integer, where the point is no digit, and
      // gives: holds the text ".5", which has no leading digits and reads as 0. A text of blanks
      // alone also ends here, since it is not empty.
      return "holds the text " + quoted(t) + ", which has no leading digits and reads as 0";
    }
    case ConfigKind::ColourText:
      // Even a whole number is refused, so a colour has to be stored as a text. The digits are not
      // checked; colorFromConfigText turns any text into some colour, black for one without
      // digits.
      if (v.is_string()) return std::nullopt;
      return "holds " + got + ", not a text";
    case ConfigKind::List:
      if (v.is_array()) return std::nullopt;
      return "holds " + got + ", not an array";
    case ConfigKind::TextList:
    case ConfigKind::DictionaryList: {
      if (!v.is_array()) return "holds " + got + ", not an array";
      bool wantText = kind == ConfigKind::TextList;
      // Stops at the first entry of the wrong type, counted from 0: a TextList of "a", 5 and null
      // gives "entry 1 is a number, not a text" and says nothing about the null. An empty array
      // has no entry to fail and passes.
      for (size_t i = 0; i < v.size(); ++i) {
        const auto& e = v[i];
        if (wantText ? !e.is_string() : !e.is_object())
          return "entry " + std::to_string(i) + " is " + typeName(e) + ", not " +
                 (wantText ? "a text" : "a dictionary");
      }
      return std::nullopt;
    }
    case ConfigKind::Dictionary:
      if (v.is_object()) return std::nullopt;
      return "holds " + got + ", not a dictionary";
    // Already answered at the top; listed so that the switch names every kind.
    case ConfigKind::Any:
      break;
  }
  return std::nullopt;
}

}  // namespace qvb
