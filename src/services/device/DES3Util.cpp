/*
 * Runs text through two mirrored paths, cipher then base64 one way and base64 then cipher the
 * other, where a failing step gives nullopt. Both read the vector from the current settings, so
 * decryption needs the same desIV that encryption used.
 */
#include "services/device/DES3Util.h"

#include "core/AppContext.h"
#include "foundation/Crypto.h"
#include "foundation/DesCipher.h"
#include "foundation/Text.h"

namespace qvb {

namespace {

constexpr size_t kKeySize = 8;

}  // namespace

std::optional<std::string> DES3Util::encryptUseDES(std::string_view text, std::string_view key) {
  // A key text shorter than 8 bytes has no key to take; refuse it rather
  // than pad it with anything.
  if (key.size() < kKeySize) return std::nullopt;
  std::optional<std::string> cipher =
      fnd::desCbcEncrypt(text, key.substr(0, kKeySize), AppContext::current().settings().desIV);
  // The padding adds 1 to 8 bytes, so a text of 1023 bytes gives 1024 and passes, while one of
  // 1024 bytes grows to 1032 and is refused.
  if (!cipher || cipher->size() > kBufferSize) return std::nullopt;
  return fnd::base64Encode(*cipher);
}

std::optional<std::string> DES3Util::decryptUseDES(std::string_view text, std::string_view key) {
  if (key.size() < kKeySize) return std::nullopt;
  std::optional<std::string> cipher = fnd::base64Decode(text);
  // The limit applies to the decoded bytes; 1024 of them take 1368 characters of base64.
  if (!cipher || cipher->size() > kBufferSize) return std::nullopt;
  std::optional<std::string> plain =
      fnd::desCbcDecrypt(*cipher, key.substr(0, kKeySize), AppContext::current().settings().desIV);
  // A wrong key can leave valid padding by chance, so the bytes must also be UTF-8 before they are
  // returned as text.
  if (!plain || !fnd::isValidUtf8(*plain)) return std::nullopt;
  return plain;
}

}  // namespace qvb
