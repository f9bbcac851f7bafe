// Fuzzes the configuration decoder: base64 text, AES-128-CBC, UTF-8, property
// list, the "Tabbar" rule, then the reading rules and the key checks on every
// value. An input starting with 'P' is a plaintext instead: it is enciphered
// with the build's pair first, so the property-list reader is reached.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/ConfigKeys.h"
#include "core/GetPlist.h"
#include "core/Settings.h"
#include "foundation/Crypto.h"
#include "foundation/Value.h"

namespace {

const qvb::Settings kSettings;

void readEverything(const qvb::fnd::Value& dic) {
  for (auto it = dic.begin(); it != dic.end(); ++it) {
    const qvb::fnd::Value* v = &it.value();
    (void)qvb::fnd::boolValue(v);
    (void)qvb::fnd::integerValue(v);
    (void)qvb::fnd::floatValue(v);
    (void)qvb::fnd::textValue(v);
    if (const qvb::ConfigKey* key = qvb::ConfigKeys::find(it.key()))
      (void)qvb::ConfigKeys::problem(key->kind, *v);
    for (auto kind : {qvb::ConfigKind::Integer, qvb::ConfigKind::Float, qvb::ConfigKind::TextList,
                      qvb::ConfigKind::DictionaryList})
      (void)qvb::ConfigKeys::problem(kind, *v);
    (void)qvb::fnd::toJson(*v);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  std::string text;
  if (!input.empty() && input.front() == 'P') {
    auto cipher = qvb::fnd::aes128CbcEncrypt(input.substr(1), kSettings.configKey, kSettings.configIV);
    if (!cipher) __builtin_trap();  // enciphering any bytes with a valid pair cannot fail
    text = qvb::fnd::base64Encode(*cipher);
  } else {
    text = std::string(input);
  }
  qvb::ConfigDecode decoded = qvb::GetPlist::decode(text, kSettings.configKey, kSettings.configIV);
  if (decoded.dictionary) {
    if (!decoded.dictionary->is_object()) __builtin_trap();
    const qvb::fnd::Value* tabbar = qvb::fnd::member(*decoded.dictionary, "Tabbar");
    bool tabs = tabbar && tabbar->is_array() && !tabbar->empty();
    // The rule: no tabs, no bottom menu.
    if (!tabs && qvb::fnd::boolValue(qvb::fnd::member(*decoded.dictionary, "is_bottom_menu")))
      __builtin_trap();
    readEverything(*decoded.dictionary);
  } else if (decoded.error == qvb::ConfigError::None) {
    __builtin_trap();
  }
  return 0;
}
