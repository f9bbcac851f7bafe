#pragma once
// Base64, AES-128-CBC with PKCS7 padding, and MD5, on OpenSSL.

#include <optional>
#include <string>
#include <string_view>

namespace qvb::fnd {

// Standard alphabet with "=" padding. White space anywhere is skipped; any
// other character outside the alphabet, or a bad length or padding, fails.
std::optional<std::string> base64Decode(std::string_view text);
std::string base64Encode(std::string_view bytes);

// AES-128-CBC with PKCS7 padding. Key and IV are exactly 16 bytes; anything
// else fails. Decryption fails on a bad length or padding.
std::optional<std::string> aes128CbcEncrypt(std::string_view plain, std::string_view key,
                                            std::string_view iv);
std::optional<std::string> aes128CbcDecrypt(std::string_view cipher, std::string_view key,
                                            std::string_view iv);

// MD5 of the bytes as 32 lower-case hexadecimal digits.
std::string md5Hex(std::string_view bytes);

}  // namespace qvb::fnd
