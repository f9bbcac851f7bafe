#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "foundation/Crypto.h"

namespace fnd = qvb::fnd;

namespace {

std::string unhex(std::string_view hex) {
  std::string out;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
    out += static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16));
  return out;
}

}  // namespace

TEST(Base64, DecodesPaddedTextAndSkipsWhiteSpaceAnywhere) {
  struct Case {
    const char* text;
    const char* expected;
  };
  const Case cases[] = {
      {"", ""},
      {" \r\n\t", ""},
      {"YQ==", "a"},
      {"YWI=", "ab"},
      {"YWJj", "abc"},
      {"YW Jj\nZA\r\n==\n", "abcd"},
      {"\tY\vW\fJ j Z G U =", "abcde"},
      {"+/8=", "\xfb\xff"},
      // Padding may be left off or cut short.
      {"YQ", "a"},
      {"YWI", "ab"},
      {"YQ=", "a"},
      // Bits left over below the last byte are ignored, as encoders leave them.
      {"YR==", "a"},
      {"YWJ=", "ab"},
      {"YR", "a"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(fnd::base64Decode(c.text), std::string(c.expected)) << '"' << c.text << '"';
}

TEST(Base64, RefusesCharactersOutsideTheAlphabet) {
  const char* bad[] = {
      "YW*j",          // a character outside the alphabet
      "YW-j",          // URL-safe alphabet is not this one
      "YWJj\xc3\xa9",  // non-ASCII
      "=YWI",          // "=" anywhere but at the end
      "YQ=j",          // a character after padding
      "YQ==YQ==",      // data after the padded end
      "YQ===",         // more padding than a group has room for
      "YWJj=",         // padding after a whole group
      "Y===",          // one character holds no byte, padded or not
      "Y",
      "YWJjZ",
  };
  for (const char* text : bad) EXPECT_EQ(fnd::base64Decode(text), std::nullopt) << '"' << text << '"';
  EXPECT_EQ(fnd::base64Decode(std::string_view("YWJj\0", 5)), std::nullopt)
      << "a NUL byte is not white space";
}

TEST(Base64, EncodeRoundTripsEveryByte) {
  std::string all;
  for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
  for (std::size_t n : {0u, 1u, 2u, 3u, 4u, 255u, 256u}) {
    std::string bytes = all.substr(0, n);
    std::string text = fnd::base64Encode(bytes);
    EXPECT_EQ(text.size() % 4, 0u);
    EXPECT_EQ(fnd::base64Decode(text), bytes) << n;
  }
  EXPECT_EQ(fnd::base64Encode("abcd"), "YWJjZA==");
}

// NIST SP 800-38A, F.2.1 (CBC-AES128), followed by one block of padding.
TEST(Aes128Cbc, MatchesTheKnownAnswerAndRoundTrips) {
  const std::string key = unhex("2b7e151628aed2a6abf7158809cf4f3c");
  const std::string iv = unhex("000102030405060708090a0b0c0d0e0f");
  const std::string plain = unhex(
      "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51"
      "30c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710");
  const std::string expected = unhex(
      "7649abac8119b246cee98e9b12e9197d5086cb9b507219ee95db113a917678b2"
      "73bed6b8e3c1743b7116e69e222295163ff1caa1681fac09120eca307586e1a7");
  auto cipher = fnd::aes128CbcEncrypt(plain, key, iv);
  ASSERT_TRUE(cipher);
  ASSERT_EQ(cipher->size(), 80u);
  EXPECT_EQ(cipher->substr(0, 64), expected);
  EXPECT_EQ(fnd::aes128CbcDecrypt(*cipher, key, iv), plain);

  for (const std::string& text : {std::string(), std::string("x"), std::string(15, 'a'), std::string(16, 'b'),
                                  std::string(1000, 'c')}) {
    auto c = fnd::aes128CbcEncrypt(text, key, iv);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->size(), (text.size() / 16 + 1) * 16);
    EXPECT_EQ(fnd::aes128CbcDecrypt(*c, key, iv), text);
  }
}

TEST(Aes128Cbc, FailsOnWrongKeyBadLengthAndBadSizes) {
  const std::string key = "0123456789abcdef", iv = "fedcba9876543210";
  auto cipher = fnd::aes128CbcEncrypt("some configuration text", key, iv);
  ASSERT_TRUE(cipher);
  // The padding check is all that stands between a wrong key and garbage;
  // with this key it fails, as it does 255 times in 256.
  EXPECT_EQ(fnd::aes128CbcDecrypt(*cipher, "0123456789abcdeX", iv), std::nullopt);
  EXPECT_EQ(fnd::aes128CbcDecrypt(cipher->substr(0, cipher->size() - 1), key, iv), std::nullopt);
  EXPECT_EQ(fnd::aes128CbcDecrypt("", key, iv), std::nullopt);

  for (const std::string& bad :
       {std::string(), std::string(15, 'k'), std::string(17, 'k'), std::string(32, 'k')}) {
    EXPECT_EQ(fnd::aes128CbcEncrypt("x", bad, iv), std::nullopt) << bad.size();
    EXPECT_EQ(fnd::aes128CbcEncrypt("x", key, bad), std::nullopt) << bad.size();
    EXPECT_EQ(fnd::aes128CbcDecrypt(*cipher, bad, iv), std::nullopt) << bad.size();
    EXPECT_EQ(fnd::aes128CbcDecrypt(*cipher, key, bad), std::nullopt) << bad.size();
  }
}

TEST(Md5, KnownDigests) {
  EXPECT_EQ(fnd::md5Hex(""), "d41d8cd98f00b204e9800998ecf8427e");
  EXPECT_EQ(fnd::md5Hex("abc"), "900150983cd24fb0d6963f7d28e17f72");
  EXPECT_EQ(fnd::md5Hex(std::string_view("a\0b", 3)), "70350f6027bce3713f6b76473084309b");
}
