/*
 * Turns a NAME=VALUE text into a change of one Settings member. A single table ties each name to a
 * member pointer, the wording of its rule, the check that enforces it and whether the value is
 * secret; applySetting splits the text, looks the name up there and stores the value only after
 * the check passes. A new setting thus needs one table row, and a new check only if the existing
 * ones don't fit.
 */
#include "app/SettingOverrides.h"

#include <algorithm>

namespace qvb::app {

namespace {

bool anything(std::string_view) { return true; }

// Length and character test are template arguments, so each use, such as exactly<16, lowerLetter>,
// is a plain function that fits the table's accepts pointer.
template <std::size_t N, bool (*Allowed)(char)>
bool exactly(std::string_view value) {
  return value.size() == N && std::all_of(value.begin(), value.end(), Allowed);
}

// ASCII only, whatever the locale.
bool letterOrDigit(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}
bool lowerLetter(char c) { return c >= 'a' && c <= 'z'; }

bool locationKey(std::string_view value) {
  // Six groups of five characters and five hyphens make 35.
  if (value.size() != 35) return false;
  for (std::size_t i = 0; i < value.size(); ++i) {
    char c = value[i];
    // Each group and its hyphen span six places, so hyphens belong at indexes 5, 11, 17, 23 and
    // 29.
    bool ok = i % 6 == 5 ? c == '-' : ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'));
    if (!ok) return false;
  }
  return true;
}

}  // namespace

const std::vector<SettingEntry>& settingEntries() {
  // Built on the first call and kept for the whole run, so references to the table and its entries
  // stay valid.
  static const std::vector<SettingEntry> entries = {
      {"QVB_BUILDER_HOST", &Settings::builderHost, "", anything, false},
      {"QVB_REACHABILITY_HOST", &Settings::reachabilityHost, "", anything, false},
      {"QVB_LOGO_HOST", &Settings::logoHost, "", anything, false},
      {"QVB_FACE_CLOUD_HOST", &Settings::faceCloudHost, "", anything, false},
      {"QVB_TRUSTED_CA", &Settings::trustedCa, "", anything, false},
      {"QVB_SIGN_IN_HOST", &Settings::signInHost, "", anything, false},
      {"QVB_QQ_WEB_CHAT_HOST", &Settings::qqWebChatHost, "", anything, false},
      {"QVB_WECHAT_API_HOST", &Settings::weChatApiHost, "", anything, false},
      {"QVB_QQ_API_HOST", &Settings::qqApiHost, "", anything, false},
      {"QVB_WEIBO_API_HOST", &Settings::weiboApiHost, "", anything, false},
      {"QVB_ONE_KEY_GATEWAY_HOST", &Settings::oneKeyGatewayHost, "", anything, false},
      {"QVB_AUTH_HOST", &Settings::authHost, "", anything, false},
      {"QVB_RECEIPT_HOST", &Settings::receiptHost, "", anything, false},
      {"QVB_RECEIPT_SANDBOX_HOST", &Settings::receiptSandboxHost, "", anything, false},
      {"QVB_APP_STORE_HOST", &Settings::appStoreHost, "", anything, false},
      {"QVB_CONFIG_KEY", &Settings::configKey, "exactly 16 ASCII letters and digits",
       exactly<16, letterOrDigit>, true},
      {"QVB_CONFIG_IV", &Settings::configIV, "exactly 16 lower-case ASCII letters", exactly<16, lowerLetter>,
       true},
      {"QVB_DES_IV", &Settings::desIV, "exactly 8 ASCII letters and digits", exactly<8, letterOrDigit>, true},
      {"QVB_MDNS_TIMEOUT", &Settings::mdnsTimeout, "", anything, false},
      {"QVB_SYSFS_ROOT", &Settings::sysfsRoot, "", anything, false},
      {"QVB_PROC_ROOT", &Settings::procRoot, "", anything, false},
      {"QVB_TENCENT_LOCATION_KEY", &Settings::tencentLocationKey,
       "six groups of five upper-case letters and digits joined by hyphens", locationKey, true},
  };
  return entries;
}

std::optional<std::string> applySetting(std::string_view assignment, Settings& settings) {
  // Splits at the first "=", so a value may itself contain one: "A=b=c" gives the value "b=c".
  // "A=" gives an empty value, which anything accepts and the fixed-length checks refuse.
  auto eq = assignment.find('=');
  if (eq == std::string_view::npos)
    return "--setting needs NAME=VALUE, not \"" + std::string(assignment) + "\"";
  std::string_view name = assignment.substr(0, eq), value = assignment.substr(eq + 1);
  const auto& entries = settingEntries();
  auto entry =
      std::find_if(entries.begin(), entries.end(), [&](const SettingEntry& e) { return e.name == name; });
  if (entry == entries.end()) {
    std::string known;
    for (const auto& e : entries) known += (known.empty() ? "" : ", ") + std::string(e.name);
    return "unknown setting \"" + std::string(name) + "\" (the settings are " + known + ")";
  }
  // For a secret the message gives the length alone, enough to spot a cut-off value without
  // printing it. Returning here leaves the settings untouched.
  if (!entry->accepts(value))
    return std::string(name) + " must be " + std::string(entry->rule) +
           (entry->secret ? " (the " + std::to_string(value.size()) + " characters given are not)"
                          : " (got \"" + std::string(value) + "\")");
  // Overwrites what was there, so when a name is given twice the later assignment wins.
  settings.*(entry->member) = std::string(value);
  return std::nullopt;
}

}  // namespace qvb::app
