/*
 * Converts between bytes and base64, encrypts and decrypts with AES-128 in CBC mode, and makes MD5
 * digests as hex text, using OpenSSL for the cipher and the digest. Both cipher directions share
 * one helper that checks sizes before calling the library. Failures come back as nullopt, or as an
 * empty string from the digest. No state is kept between calls.
 */
#include "foundation/Crypto.h"

#include <openssl/evp.h>

#include <cstdint>
#include <memory>

#include "foundation/Text.h"

namespace qvb::fnd {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The 6-bit value of an alphabet character, -1 for anything else.
int sextet(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

// Lets a unique_ptr own the context, so that each early return of aes128Cbc() releases it.
struct CipherCtxFree {
  void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};

std::optional<std::string> aes128Cbc(bool encrypt, std::string_view in, std::string_view key,
                                     std::string_view iv) {
  if (key.size() != 16 || iv.size() != 16) return std::nullopt;
  // CBC ciphertext with padding is a whole number of 16-byte blocks and holds at least one, since
  // even an empty plaintext is padded to a full block.
  if (!encrypt && (in.empty() || in.size() % 16 != 0)) return std::nullopt;
  // OpenSSL takes and returns lengths as int; the margin leaves room for the padding block.
  if (in.size() > static_cast<std::size_t>(INT32_MAX) - 32) return std::nullopt;
  std::unique_ptr<EVP_CIPHER_CTX, CipherCtxFree> ctx(EVP_CIPHER_CTX_new());
  if (!ctx) return std::nullopt;
  const auto* k = reinterpret_cast<const unsigned char*>(key.data());
  const auto* v = reinterpret_cast<const unsigned char*>(iv.data());
  if (EVP_CipherInit_ex(ctx.get(), EVP_aes_128_cbc(), nullptr, k, v, encrypt ? 1 : 0) != 1)
    return std::nullopt;
  // Padding adds 1 to 16 bytes, so 16 bytes of plaintext become 32 of ciphertext. The resize at
  // the end cuts the buffer to what was really written.
  std::string out(in.size() + 16, '\0');
  auto* o = reinterpret_cast<unsigned char*>(out.data());
  int n = 0;
  if (EVP_CipherUpdate(ctx.get(), o, &n, reinterpret_cast<const unsigned char*>(in.data()),
                       static_cast<int>(in.size())) != 1)
    return std::nullopt;
  int tail = 0;
  // Decryption fails here on a bad padding, which is what a wrong key
  // almost always produces.
  if (EVP_CipherFinal_ex(ctx.get(), o + n, &tail) != 1) return std::nullopt;
  out.resize(static_cast<std::size_t>(n) + static_cast<std::size_t>(tail));
  return out;
}

}  // namespace

// Ignores ASCII whitespace, so wrapped text decodes too, and accepts a last group without its "="
// signs: "TQ" and "TQ==" both give "M".
std::optional<std::string> base64Decode(std::string_view text) {
  std::string out;
  out.reserve(text.size() / 4 * 3);
  std::uint32_t bits = 0;  // the sextets of the current group of four
  int filled = 0;          // characters of the current group
  int padding = 0;         // "=" after the last group
  for (unsigned char c : text) {
    if (isAsciiSpace(c)) continue;
    if (c == '=') {
      // Padding takes the third and fourth, or only the fourth, place of
      // the last group.
      if (filled < 2 || filled + padding >= 4) return std::nullopt;
      ++padding;
      continue;
    }
    int v = sextet(c);
    // Once a "=" has been seen, no further data character may follow.
    if (v < 0 || padding > 0) return std::nullopt;
    bits = (bits << 6) | static_cast<std::uint32_t>(v);
    if (++filled < 4) continue;
    // "TWFu" has the sextets 19, 22, 5 and 46, which join to 0x4D616E, or "Man". The cast to char
    // keeps the low eight bits, so the shifts need no mask.
    out.push_back(static_cast<char>(bits >> 16));
    out.push_back(static_cast<char>(bits >> 8));
    out.push_back(static_cast<char>(bits));
    bits = 0;
    filled = 0;
  }
  // A short last group gives the bytes it holds whole; the bits below them
  // are ignored.
  if (filled == 1) return std::nullopt;
  // Two characters hold 12 bits, of which the upper 8 are the byte; three hold 18, giving two
  // bytes with 2 bits left over.
  if (filled == 2) out.push_back(static_cast<char>(bits >> 4));
  if (filled == 3) {
    out.push_back(static_cast<char>(bits >> 10));
    out.push_back(static_cast<char>(bits >> 2));
  }
  return out;
}

std::string base64EncodeLines(std::string_view bytes) {
  std::string flat = base64Encode(bytes);
  std::string out;
  out.reserve(flat.size() + flat.size() / 32);
  // A flat text of 100 characters becomes a line of 64, CR LF and a line of 36. The break goes
  // before each later line, so none ends the text.
  for (std::size_t at = 0; at < flat.size(); at += 64) {
    if (at > 0) out += "\r\n";
    out.append(flat, at, 64);
  }
  return out;
}

std::string base64Encode(std::string_view bytes) {
  std::string out;
  // Every started group of three bytes takes four characters: 4 bytes need (4 + 2) / 3 * 4 = 8.
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  auto at = [&](std::size_t k) { return static_cast<unsigned char>(bytes[k]); };
  for (; i + 3 <= bytes.size(); i += 3) {
    std::uint32_t v = (at(i) << 16) | (at(i + 1) << 8) | at(i + 2);
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
    out += kAlphabet[v & 63];
  }
  std::size_t rest = bytes.size() - i;
  if (rest == 1) {
    // The one byte sits at the top of the 24-bit group, so its 8 bits fill the first character and
    // two bits of the second, with zeros below.
    std::uint32_t v = at(i) << 16;
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += "==";
  } else if (rest == 2) {
    std::uint32_t v = (at(i) << 16) | (at(i + 1) << 8);
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
    out += '=';
  }
  return out;
}

std::optional<std::string> aes128CbcEncrypt(std::string_view plain, std::string_view key,
                                            std::string_view iv) {
  return aes128Cbc(true, plain, key, iv);
}

std::optional<std::string> aes128CbcDecrypt(std::string_view cipher, std::string_view key,
                                            std::string_view iv) {
  return aes128Cbc(false, cipher, key, iv);
}

std::string md5Hex(std::string_view bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  // An empty result means the digest could not be computed; empty input still has a digest of 32
  // hex characters.
  if (EVP_Digest(bytes.data(), bytes.size(), digest, &len, EVP_md5(), nullptr) != 1) return {};
  std::string out;
  out.reserve(std::size_t{len} * 2);
  for (unsigned int i = 0; i < len; ++i) {
    out += hexDigitLower(digest[i] >> 4);
    out += hexDigitLower(digest[i]);
  }
  return out;
}

}  // namespace qvb::fnd
