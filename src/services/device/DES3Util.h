#pragma once
// A DES text cipher: DES-CBC with PKCS7 padding, base64 without line breaks.
// The key is the first 8 bytes of the key text; the initialisation vector is
// the setting `desIV` of the current context.

#include <optional>
#include <string>
#include <string_view>

namespace qvb {

class DES3Util {
 public:
  DES3Util() = delete;

  // The cipher works in a 1024-byte buffer: a ciphertext longer than that
  // fails, both ways.
  static constexpr size_t kBufferSize = 1024;

  // Base64 of the ciphertext of the text's bytes; nullopt when the key text
  // has fewer than 8 bytes, the ciphertext exceeds the buffer or the cipher
  // is not available.
  static std::optional<std::string> encryptUseDES(std::string_view text, std::string_view key);
  // The text of the decrypted bytes; nullopt for bad base64, a bad
  // ciphertext, a short key, an over-long ciphertext or bytes that are not
  // UTF-8.
  static std::optional<std::string> decryptUseDES(std::string_view text, std::string_view key);
};

}  // namespace qvb
