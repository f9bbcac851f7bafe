#pragma once
// Keychain items of the system, named by one key text that is both the
// item's service and its account, and the first-launch flag. Class methods
// only; the keychain and the user defaults are those of the current context.
// Called on the main thread.

#include <optional>
#include <string>

#include "foundation/Value.h"

namespace qvb {

class KeyChainStore {
 public:
  KeyChainStore() = delete;

  // The generic-password query of the key's item: class, service, account and
  // accessibility after first unlock.
  static fnd::Value getKeychainQuery(const std::string& key);
  // Replaces the key's item with an archive of `data`. Errors are only logged;
  // false tells a caller who cares that nothing was stored.
  static bool save(const std::string& key, const fnd::Value& data);
  // The unarchived object of the key's item; nullopt when there is none, the
  // keychain fails or the item is not an archive.
  static std::optional<fnd::Value> load(const std::string& key);

  // Advances the first-launch flag, the user default "firstOpen": absent
  // becomes "1", "1" becomes "0", "0" stays. Called once at every launch.
  static void saveFirstLoad();
  // "firstOpen": nullopt before the first launch stored it, "1" during the
  // first launch, "0" after.
  static std::optional<std::string> getFirstLoad();
};

}  // namespace qvb
