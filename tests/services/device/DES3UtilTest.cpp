/*
 * Checks DES3Util, which turns text into base64 of DES-CBC and back, and the fnd cipher functions
 * beneath it. The fixture puts an 8-byte IV into the context's settings, and DES3Util picks it up
 * from there on each call. Tests that need ciphertext DES3Util would not produce itself build it
 * with fnd::desCbcEncrypt under the same key and IV. Failures are expected as an empty optional,
 * not as an exception or an empty string.
 */
#include <gtest/gtest.h>

#include "foundation/Crypto.h"
#include "foundation/DesCipher.h"
#include "services/device/DES3Util.h"
#include "support/TestContext.h"

using namespace qvb;
using namespace qvb::test;

namespace {

class DES : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp keeps the test body from running, so a machine without DES reports
    // this one cause.
    ASSERT_TRUE(fnd::desAvailable()) << "OpenSSL's legacy provider is not installed";
    t.ctx().settings().desIV = "abcdefgh";
  }
  TestContext t;
};

}  // namespace

// Reference values from another DES-CBC implementation with the same key, IV
// and PKCS7 padding.
TEST_F(DES, MatchesDesCbcWithTheConfiguredIV) {
  EXPECT_EQ(DES3Util::encryptUseDES("hello", "12345678"), "ejEcumGIUj4=");
  // Five characters of three UTF-8 bytes make 15 bytes, padded to 16, hence 24 base64 characters.
  EXPECT_EQ(DES3Util::encryptUseDES("你好，世界", "12345678"), "jYWrxA1RqWWCHFtD2uUVcg==");
  // Only the first 8 bytes of the key text count.
  EXPECT_EQ(DES3Util::encryptUseDES("hello", "12345678 and more"), "ejEcumGIUj4=");
  EXPECT_EQ(DES3Util::decryptUseDES("ejEcumGIUj4=", "12345678"), "hello");

  t.ctx().settings().desIV = "ABCDEFGH";
  EXPECT_NE(DES3Util::encryptUseDES("hello", "12345678"), "ejEcumGIUj4=");
}

TEST_F(DES, RoundTripsUpToTheBufferSize) {
  // 1023 bytes pad to 1024 and just fit; "exactly8" gains a whole block of padding and becomes 16
  // bytes.
  const std::string texts[] = {"", "a", "exactly8", "你好，世界 \n\t\"'\\", std::string(1023, 'x')};
  for (const std::string& text : texts) {
    SCOPED_TRACE(text.size());
    auto cipher = DES3Util::encryptUseDES(text, "k3y!k3y!");
    ASSERT_TRUE(cipher);
    EXPECT_EQ(cipher->find('\n'), std::string::npos);
    EXPECT_EQ(DES3Util::decryptUseDES(*cipher, "k3y!k3y!"), text);
  }
}

// The cipher's buffer holds 1024 bytes: 1024 bytes of text pad to 1032.
TEST_F(DES, ResultsBeyondTheBufferAreNil) {
  EXPECT_EQ(DES3Util::encryptUseDES(std::string(1024, 'x'), "12345678"), std::nullopt);
  auto longCipher = fnd::desCbcEncrypt(std::string(1024, 'x'), "12345678", "abcdefgh");
  ASSERT_TRUE(longCipher);
  EXPECT_EQ(DES3Util::decryptUseDES(fnd::base64Encode(*longCipher), "12345678"), std::nullopt);
}

TEST_F(DES, BadInputGivesNil) {
  // The key and IV match the fixture's, so this ciphertext decrypts with good padding and only the
  // UTF-8 check can reject it.
  auto cipherOf = [](std::string_view plain) {
    return fnd::base64Encode(fnd::desCbcEncrypt(plain, "12345678", "abcdefgh").value());
  };
  struct Case {
    const char* name;
    std::string text;
    std::string key;
  };
  const Case cases[] = {
      {"not base64", "ejEc*mGIUj4=", "12345678"},
      {"empty", "", "12345678"},
      {"not whole blocks", fnd::base64Encode("1234567"), "12345678"},
      {"wrong key, bad padding", "ejEcumGIUj4=", "87654321"},
      {"not UTF-8", cipherOf("\xff\xfe\xfd"), "12345678"},
      {"short key", "ejEcumGIUj4=", "1234567"},
  };
  for (const Case& c : cases) EXPECT_EQ(DES3Util::decryptUseDES(c.text, c.key), std::nullopt) << c.name;
  EXPECT_EQ(DES3Util::encryptUseDES("hello", "1234567"), std::nullopt);
}

TEST(DesCipher, TakesOnlyEightByteKeysAndIVs) {
  ASSERT_TRUE(fnd::desAvailable()) << "OpenSSL's legacy provider is not installed";
  EXPECT_TRUE(fnd::desCbcEncrypt("x", "12345678", "abcdefgh"));
  EXPECT_FALSE(fnd::desCbcEncrypt("x", "1234567", "abcdefgh"));
  EXPECT_FALSE(fnd::desCbcEncrypt("x", "12345678", "abcdefghi"));
  // PKCS7 output has at least one block, so empty ciphertext is an error, not empty text.
  EXPECT_FALSE(fnd::desCbcDecrypt("", "12345678", "abcdefgh"));
}
