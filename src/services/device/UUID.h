#pragma once
// The device identifier: a UUID made once and kept in the keychain.

#include <string>

namespace qvb {

class UUID {
 public:
  UUID() = delete;

  // The identifier kept under the key "<bundle identifier>dolv"; a new one is
  // made and stored when the item is missing, unreadable or empty. Never
  // empty.
  static std::string getUUID();

  // A new random (version 4) UUID: 36 upper-case hexadecimal digits in groups
  // of 8-4-4-4-12.
  static std::string makeRandom();
};

}  // namespace qvb
