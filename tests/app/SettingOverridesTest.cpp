// --setting NAME=VALUE: each CMake cache name reaches its member of
// Settings, and a value CMake would refuse is refused here too.

#include <gtest/gtest.h>

#include <string>

#include "app/SettingOverrides.h"

namespace qvb::app {
namespace {

TEST(SettingOverrides, EachNameSetsItsSetting) {
  // Pointers to members let one loop check every setting. They all point to strings, so even the
  // timeout is kept as the text "0.2" and not as a number.
  const std::pair<const char*, std::string Settings::*> cases[] = {
      {"QVB_BUILDER_HOST=http://127.0.0.1:9/?a=b", &Settings::builderHost},
      {"QVB_REACHABILITY_HOST=127.0.0.1", &Settings::reachabilityHost},
      {"QVB_LOGO_HOST=", &Settings::logoHost},
      {"QVB_FACE_CLOUD_HOST=http://127.0.0.1:9", &Settings::faceCloudHost},
      {"QVB_CONFIG_KEY=0123456789abcDEF", &Settings::configKey},
      {"QVB_CONFIG_IV=abcdefghijklmnop", &Settings::configIV},
      {"QVB_DES_IV=Ab3dEf7h", &Settings::desIV},
      {"QVB_TRUSTED_CA=/tmp/ca.pem", &Settings::trustedCa},
      {"QVB_SIGN_IN_HOST=http://127.0.0.1:9", &Settings::signInHost},
      {"QVB_QQ_WEB_CHAT_HOST=chat.127.0.0.1.example", &Settings::qqWebChatHost},
      {"QVB_WECHAT_API_HOST=http://127.0.0.1:9", &Settings::weChatApiHost},
      {"QVB_QQ_API_HOST=http://127.0.0.1:9", &Settings::qqApiHost},
      {"QVB_WEIBO_API_HOST=http://127.0.0.1:9", &Settings::weiboApiHost},
      {"QVB_ONE_KEY_GATEWAY_HOST=http://127.0.0.1:9", &Settings::oneKeyGatewayHost},
      {"QVB_AUTH_HOST=http://127.0.0.1:9", &Settings::authHost},
      {"QVB_RECEIPT_HOST=http://127.0.0.1:9", &Settings::receiptHost},
      {"QVB_RECEIPT_SANDBOX_HOST=http://127.0.0.1:9", &Settings::receiptSandboxHost},
      {"QVB_APP_STORE_HOST=http://127.0.0.1:9", &Settings::appStoreHost},
      {"QVB_MDNS_TIMEOUT=0.2", &Settings::mdnsTimeout},
      {"QVB_SYSFS_ROOT=/tmp/sys", &Settings::sysfsRoot},
      {"QVB_PROC_ROOT=/tmp/proc", &Settings::procRoot},
      {"QVB_TENCENT_LOCATION_KEY=AB12C-DE34F-GH56I-JK78L-MN90O-PQRST", &Settings::tencentLocationKey},
  };
  // Ties the table to the app's own list: a setting added there without a row here fails at this
  // line. It compares the counts, not the names.
  ASSERT_EQ(settingEntries().size(), std::size(cases));
  for (const auto& [assignment, member] : cases) {
    // A fresh object for each row, so a value left by an earlier row cannot make a later one pass.
    Settings settings;
    EXPECT_EQ(applySetting(assignment, settings), std::nullopt) << assignment;
    std::string text = assignment;
    EXPECT_EQ(settings.*member, text.substr(text.find('=') + 1)) << assignment;
  }
}

// Whole messages are compared, so adding, renaming or reordering settings also changes the list
// expected for an unknown name. That row shows that names are case-sensitive: qvb_logo_host is
// refused although QVB_LOGO_HOST exists. The value rows break one rule at a time: 15 characters
// instead of 16, then 16 with an underscore, then a capital in a lower-case value. The wording is
// the same for a wrong length and a wrong character; only the count given tells them apart.
TEST(SettingOverrides, UnknownNamesAndValuesCMakeWouldRefuseAreFaults) {
  const std::pair<const char*, const char*> cases[] = {
      {"QVB_REACHABILITY_HOST", "--setting needs NAME=VALUE, not \"QVB_REACHABILITY_HOST\""},
      {"qvb_logo_host=x",
       "unknown setting \"qvb_logo_host\" (the settings are QVB_BUILDER_HOST, QVB_REACHABILITY_HOST, "
       "QVB_LOGO_HOST, QVB_FACE_CLOUD_HOST, QVB_TRUSTED_CA, QVB_SIGN_IN_HOST, QVB_QQ_WEB_CHAT_HOST, "
       "QVB_WECHAT_API_HOST, QVB_QQ_API_HOST, QVB_WEIBO_API_HOST, QVB_ONE_KEY_GATEWAY_HOST, QVB_AUTH_HOST, "
       "QVB_RECEIPT_HOST, QVB_RECEIPT_SANDBOX_HOST, QVB_APP_STORE_HOST, QVB_CONFIG_KEY, QVB_CONFIG_IV, "
       "QVB_DES_IV, "
       "QVB_MDNS_TIMEOUT, QVB_SYSFS_ROOT, QVB_PROC_ROOT, "
       "QVB_TENCENT_LOCATION_KEY)"},
      {"QVB_CONFIG_KEY=0123456789abcDE",
       "QVB_CONFIG_KEY must be exactly 16 ASCII letters and digits (the 15 characters given are not)"},
      {"QVB_CONFIG_KEY=0123456789abcDE_",
       "QVB_CONFIG_KEY must be exactly 16 ASCII letters and digits (the 16 characters given are not)"},
      {"QVB_CONFIG_IV=abcdefghijklmnoP",
       "QVB_CONFIG_IV must be exactly 16 lower-case ASCII letters (the 16 characters given are not)"},
      {"QVB_DES_IV=Ab3dEf7",
       "QVB_DES_IV must be exactly 8 ASCII letters and digits (the 7 characters given are not)"},
  };
  for (const auto& [assignment, fault] : cases) {
    Settings settings;
    // An untouched object holds the defaults, against which the checks below show that a refused
    // key or DES value was not stored.
    const Settings before;
    EXPECT_EQ(applySetting(assignment, settings), std::optional<std::string>(fault)) << assignment;
    EXPECT_EQ(settings.configKey, before.configKey);
    EXPECT_EQ(settings.desIV, before.desIV);
  }
}

}  // namespace
}  // namespace qvb::app
