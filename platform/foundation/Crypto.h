#pragma once
// Base64, AES-128-CBC with PKCS7 padding, and MD5, on OpenSSL.

#include <optional>
#include <string>
#include <string_view>

namespace qvb::fnd {

// Standard alphabet with "=" padding. White space anywhere is skipped; any
// other character outside the alphabet fails, and so does a "=" anywhere but
// at the end or a last group of one character, which holds no byte. Padding
// may be left off, and bits left over below the last byte are ignored, as
// common encoders leave them.
std::optional<std::string> base64Decode(std::string_view text);
std::string base64Encode(std::string_view bytes);
// The same in lines of 64 characters, each but the last followed by CR LF.
std::string base64EncodeLines(std::string_view bytes);

// AES-128-CBC with PKCS7 padding. Key and IV are exactly 16 bytes; anything
// else fails. Decryption fails on a bad length or padding.
std::optional<std::string> aes128CbcEncrypt(std::string_view plain, std::string_view key,
                                            std::string_view iv);
std::optional<std::string> aes128CbcDecrypt(std::string_view cipher, std::string_view key,
                                            std::string_view iv);

// MD5 of the bytes as 32 lower-case hexadecimal digits.
std::string md5Hex(std::string_view bytes);

}  // namespace qvb::fnd
