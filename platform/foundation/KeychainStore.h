#pragma once
// The keychain: generic-password items, each named by a service and an
// account, holding bytes. They live in one property-list file readable only by
// the user (mode 0600, in a folder of mode 0700), by default
// <sandbox>/Library/Keychain/keychain.plist. The phone keeps its keychain
// outside the app, so it outlives a reinstall; ours goes with the sandbox.
//
// Items are given and matched by dictionaries, as the system builds them:
//   {"class": "genericPassword", "service": text, "account": text,
//    "accessible": text, "valueData": bytes}
// plus "returnData": true and "matchLimit": "one" when copying.
//
// Every operation reads the file afresh (a file unchanged since this process
// last read or wrote it is known by a stat and not parsed again) and writes
// it back whole and atomically, so a crash never leaves half a store. A file that does not read
// as a store is renamed aside ("keychain.plist.corrupt-<time>") and the store
// starts empty. Thread-safe: operations of every store in the process are
// serialised.

#include <filesystem>
#include <optional>
#include <string>

#include "foundation/Files.h"
#include "foundation/Value.h"

namespace qvb::fnd {

enum class KeychainStatus {
  success,
  itemNotFound,
  duplicateItem,
  badParameter,  // not a dictionary, wrong class or kind of attribute
  ioError,       // the store file could not be read or written
};

// "success", "itemNotFound", ... for logs and test messages.
const char* keychainStatusName(KeychainStatus status);

// The attribute keys of an item dictionary and their values.
namespace keychain {
inline constexpr const char* kClass = "class";
inline constexpr const char* kService = "service";
inline constexpr const char* kAccount = "account";
inline constexpr const char* kAccessible = "accessible";
inline constexpr const char* kValueData = "valueData";
inline constexpr const char* kReturnData = "returnData";
inline constexpr const char* kMatchLimit = "matchLimit";

inline constexpr const char* kClassGenericPassword = "genericPassword";
inline constexpr const char* kAccessibleAfterFirstUnlock = "afterFirstUnlock";
inline constexpr const char* kMatchLimitOne = "one";
}  // namespace keychain

struct KeychainResult {
  KeychainStatus status = KeychainStatus::itemNotFound;
  // The item's bytes, when the query asked for them and one matched.
  std::optional<Bytes> data;
};

class KeychainStore {
 public:
  explicit KeychainStore(std::filesystem::path file);
  // The store of a sandbox: <root>/Library/Keychain/keychain.plist.
  static std::filesystem::path defaultFile(const Sandbox& sandbox);

  const std::filesystem::path& file() const { return file_; }

  // Adds the item. "service" and "account" default to "", "valueData" to no
  // bytes; an item with the same service and account gives duplicateItem.
  KeychainStatus add(const Value& attributes);
  // The first item matching every "service", "account" and "accessible" the
  // query gives (an absent one matches all); its bytes when "returnData" is
  // true. Only "matchLimit" "one" (or none) is supported.
  KeychainResult copyMatching(const Value& query);
  // Deletes every matching item; itemNotFound when none matched.
  KeychainStatus remove(const Value& query);

 private:
  std::filesystem::path file_;
};

}  // namespace qvb::fnd
