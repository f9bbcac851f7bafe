#pragma once
// The only reader of the enciphered configuration: the bundle resource
// "Setting.txt", base64 text of an AES-128-CBC ciphertext of a property list
// whose root is a dictionary. Deciphered once per process; the dictionary is
// held by the application delegate and never changes after.

#include <optional>
#include <string>
#include <string_view>

#include "foundation/Value.h"

namespace qvb {

// Where decoding a configuration text stopped.
enum class ConfigError {
  None,
  NotBase64,      // a character outside the alphabet, or a bad length or padding
  NotDeciphered,  // wrong key or IV, or not a ciphertext (length, padding)
  NotUtf8,        // the plaintext is not UTF-8
  NotPlist,       // the plaintext is not a property list
  NotDictionary,  // the property list's root is not a dictionary
};

struct ConfigDecode {
  std::optional<fnd::Value> dictionary;
  ConfigError error = ConfigError::None;
};

class GetPlist {
 public:
  // The value stored under `key` (matched exactly, blanks included), or
  // nullptr for a missing key, a null value or no configuration. Loads the
  // configuration on first use and retries the load while it fails. Once
  // loaded, the answer points into the stored dictionary: the same address
  // for the whole process, and no allocation. Any thread.
  static const fnd::Value* getObjectFormKey(std::string_view key);
  // The whole configuration, or nullptr when it does not load.
  static const fnd::Value* getDicWithPlist();
  // Deciphers base64 text with the configuration's key and IV.
  static std::optional<std::string> decryptWithText(std::string_view text);
  // Direction 1 deciphers base64 `text` with `key` and the configuration's
  // IV; the system uses no other direction, so any other answers nullopt.
  static std::optional<std::string> encrypt(std::string_view text, int direction, std::string_view key);

  // The pure decoder shared by the app, qvb-bundle and the fuzz target:
  // base64, AES-128-CBC, UTF-8, property list with a dictionary root, then the
  // "Tabbar" rule. Writes nothing anywhere.
  static ConfigDecode decode(std::string_view text, std::string_view key, std::string_view iv);
  // When "Tabbar" is missing, not a list or an empty list, "is_bottom_menu"
  // becomes false whatever the file says.
  static void applyTabbarRule(fnd::Value& dic);
  // A sentence for a tool or a test; never holds any part of the text.
  static std::string_view errorText(ConfigError error);
};

}  // namespace qvb
