#pragma once
// Single DES in CBC mode with PKCS7 padding, on OpenSSL. OpenSSL 3 keeps
// single DES in its legacy provider; it is loaded into a library context of
// our own, so the rest of the process keeps the default algorithms only.
// Every call fails cleanly (nullopt) when the provider cannot be loaded.

#include <optional>
#include <string>
#include <string_view>

namespace qvb::fnd {

// True when the legacy provider could be loaded and DES-CBC fetched.
bool desAvailable();

// Key and IV are exactly 8 bytes; anything else fails. Decryption fails on a
// length that is not a whole number of blocks, or on bad padding.
std::optional<std::string> desCbcEncrypt(std::string_view plain, std::string_view key, std::string_view iv);
std::optional<std::string> desCbcDecrypt(std::string_view cipher, std::string_view key, std::string_view iv);

}  // namespace qvb::fnd
