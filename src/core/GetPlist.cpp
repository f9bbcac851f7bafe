/*
 * Loads the enciphered configuration on first demand and answers key look-ups from it. A look-up
 * takes the published store if there is one; otherwise it reads the bundle file, decodes it and
 * stores the dictionary while holding the loader's mutex. A load that fails at some step gives
 * nullptr and stores nothing. Deciphering a single text for a caller uses the same IV but keeps no
 * state.
 */
#include "core/GetPlist.h"

#include <mutex>

#include "core/AppContext.h"
#include "core/ConfigStore.h"
#include "foundation/Crypto.h"
#include "foundation/Files.h"
#include "foundation/Plist.h"
#include "foundation/Text.h"

namespace qvb {

const fnd::Value* GetPlist::getObjectFormKey(std::string_view key) {
  const ConfigStore::Stored* store = ConfigStore::currentStored();
  if (!store) {
    if (!getDicWithPlist()) return nullptr;
    // getDicWithPlist returns the dictionary alone, so the store is fetched again to reach its
    // index.
    store = ConfigStore::currentStored();
    if (!store) return nullptr;
  }
  return store->index.find(key);
}

const fnd::Value* GetPlist::getDicWithPlist() {
  if (const auto* store = ConfigStore::currentStored()) return &store->dic;
  if (!AppContext::currentOrNull()) return nullptr;
  ConfigStore& config = ConfigStore::current();
  // One loader at a time; a failed load leaves nothing behind, so the next
  // look-up tries again from the start.
  std::lock_guard lock(config.loadMutex());
  // Another thread may have finished the load while this one waited for the mutex.
  if (const auto* dic = config.dic()) return dic;
  // No step from here on may look up a configuration key: that would lock the same non-recursive
  // mutex again on this thread.
  AppContext& ctx = config.context();
  auto path = ctx.bundle().pathForResource("Setting", "txt");
  if (!path) return nullptr;
  auto text = fnd::readFile(*path);
  if (!text) return nullptr;
  ConfigDecode decoded = decode(*text, ctx.settings().configKey, ctx.settings().configIV);
  if (!decoded.dictionary) return nullptr;
  return config.store(std::move(*decoded.dictionary));
}

std::optional<std::string> GetPlist::decryptWithText(std::string_view text) {
  auto* ctx = AppContext::currentOrNull();
  if (!ctx) return std::nullopt;
  return encrypt(text, 1, ctx->settings().configKey);
}

std::optional<std::string> GetPlist::encrypt(std::string_view text, int direction, std::string_view key) {
  if (direction != 1) return std::nullopt;
  auto* ctx = AppContext::currentOrNull();
  if (!ctx) return std::nullopt;
  auto cipher = fnd::base64Decode(text);
  if (!cipher) return std::nullopt;
  auto plain = fnd::aes128CbcDecrypt(*cipher, key, ctx->settings().configIV);
  if (!plain || !fnd::isValidUtf8(*plain)) return std::nullopt;
  return plain;
}

ConfigDecode GetPlist::decode(std::string_view text, std::string_view key, std::string_view iv) {
  ConfigDecode out;
  auto cipher = fnd::base64Decode(text);
  if (!cipher) {
    out.error = ConfigError::NotBase64;
    return out;
  }
  auto plain = fnd::aes128CbcDecrypt(*cipher, key, iv);
  if (!plain) {
    out.error = ConfigError::NotDeciphered;
    return out;
  }
  // A wrong key can by chance leave padding that looks valid, so garbage may get this far and be
  // reported as NotUtf8 or NotPlist instead of NotDeciphered.
  if (!fnd::isValidUtf8(*plain)) {
    out.error = ConfigError::NotUtf8;
    return out;
  }
  auto parsed = fnd::plistParse(*plain);
  if (!parsed) {
    out.error = ConfigError::NotPlist;
    return out;
  }
  if (!parsed->is_object()) {
    out.error = ConfigError::NotDictionary;
    return out;
  }
  // Runs before the dictionary is handed out, so the app and the tools that share this decoder see
  // the same adjusted "is_bottom_menu".
  applyTabbarRule(*parsed);
  out.dictionary = std::move(parsed);
  return out;
}

void GetPlist::applyTabbarRule(fnd::Value& dic) {
  if (!dic.is_object()) return;
  const fnd::Value* tabbar = fnd::member(dic, "Tabbar");
  if (!tabbar || !tabbar->is_array() || tabbar->empty()) dic["is_bottom_menu"] = false;
}

std::string_view GetPlist::errorText(ConfigError error) {
  switch (error) {
    case ConfigError::None:
      return "decoded";
    case ConfigError::NotBase64:
      return "not base64 text (a character outside the alphabet, or a bad length or padding)";
    case ConfigError::NotDeciphered:
      return "does not decipher with this key and IV";
    case ConfigError::NotUtf8:
      return "the deciphered text is not UTF-8";
    case ConfigError::NotPlist:
      return "the deciphered text is not a property list";
    case ConfigError::NotDictionary:
      return "the property list's root is not a dictionary";
  }
  return "unknown error";
}

}  // namespace qvb
