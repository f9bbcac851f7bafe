/*
 * Runs single DES in CBC mode through OpenSSL's EVP calls, with one routine, run, for both
 * directions. Its cipher comes from desCbc, which sets up the provider on first use and shares it
 * with every later call. The key, IV and input lengths are checked before OpenSSL sees them, and a
 * failure at any step gives nullopt with no partial output.
 */
#include "foundation/DesCipher.h"

#include <openssl/evp.h>
#include <openssl/provider.h>

#include <climits>
#include <memory>

#include "foundation/Log.h"

namespace qvb::fnd {

namespace {

constexpr size_t kBlock = 8;

// DES-CBC fetched from a private library context holding the legacy and
// default providers. Made once and never freed: OpenSSL tears itself down at
// exit, and freeing after that would touch freed state.
struct DesProvider {
  OSSL_LIB_CTX* libctx = nullptr;
  EVP_CIPHER* cipher = nullptr;

  DesProvider() {
    libctx = OSSL_LIB_CTX_new();
    if (!libctx) return;
    if (!OSSL_PROVIDER_load(libctx, "legacy") || !OSSL_PROVIDER_load(libctx, "default")) {
      log("des: the legacy cipher provider is not available");
      return;
    }
    cipher = EVP_CIPHER_fetch(libctx, "DES-CBC", nullptr);
    if (!cipher) log("des: DES-CBC is not available");
  }
};

const EVP_CIPHER* desCbc() {
  // The first caller builds it while other threads wait. A failed set-up is kept as well: the
  // cipher stays null and later calls do not try again.
  static DesProvider* provider = new DesProvider();
  return provider->cipher;
}

struct CtxFree {
  void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};

std::optional<std::string> run(bool encrypt, std::string_view in, std::string_view key, std::string_view iv) {
  if (key.size() != kBlock || iv.size() != kBlock) return std::nullopt;
  const EVP_CIPHER* cipher = desCbc();
  if (!cipher) return std::nullopt;
  // EVP takes lengths as int; the spare block keeps the padded length within that range too.
  if (in.size() > static_cast<size_t>(INT_MAX) - kBlock) return std::nullopt;
  if (!encrypt && (in.empty() || in.size() % kBlock != 0)) return std::nullopt;
  std::unique_ptr<EVP_CIPHER_CTX, CtxFree> ctx(EVP_CIPHER_CTX_new());
  if (!ctx) return std::nullopt;
  const auto* k = reinterpret_cast<const unsigned char*>(key.data());
  const auto* v = reinterpret_cast<const unsigned char*>(iv.data());
  if (EVP_CipherInit_ex2(ctx.get(), cipher, k, v, encrypt ? 1 : 0, nullptr) != 1) return std::nullopt;
  // Padding adds 1 to 8 bytes, so one extra block is enough: 5 bytes become 8, and 8 become 16.
  std::string out(in.size() + kBlock, '\0');
  auto* o = reinterpret_cast<unsigned char*>(out.data());
  int n = 0, tail = 0;
  if (EVP_CipherUpdate(ctx.get(), o, &n, reinterpret_cast<const unsigned char*>(in.data()),
                       static_cast<int>(in.size())) != 1)
    return std::nullopt;
  // The last block is written behind the n bytes already out. When decrypting, this is where bad
  // padding shows, as with most wrong keys.
  if (EVP_CipherFinal_ex(ctx.get(), o + n, &tail) != 1) return std::nullopt;
  out.resize(static_cast<size_t>(n + tail));
  return out;
}

}  // namespace

bool desAvailable() { return desCbc() != nullptr; }

std::optional<std::string> desCbcEncrypt(std::string_view plain, std::string_view key, std::string_view iv) {
  return run(true, plain, key, iv);
}

std::optional<std::string> desCbcDecrypt(std::string_view cipher, std::string_view key, std::string_view iv) {
  return run(false, cipher, key, iv);
}

}  // namespace qvb::fnd
