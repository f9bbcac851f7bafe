#include <gtest/gtest.h>

#include "foundation/Url.h"

namespace fnd = qvb::fnd;
using fnd::TextEncoding;
using fnd::Url;
using fnd::UrlCharacterSet;

TEST(Url, ParsesEveryPart) {
  auto url = Url::parse("HTTPS://user@Shop.example.com:8443/a/b.html?x=1&y=%E4%B8%AD#top");
  ASSERT_TRUE(url);
  EXPECT_EQ(url->scheme(), "https");
  EXPECT_EQ(url->user(), "user");
  EXPECT_EQ(url->host(), "Shop.example.com");
  EXPECT_EQ(url->port(), 8443);
  EXPECT_EQ(url->path(), "/a/b.html");
  EXPECT_EQ(url->query(), "x=1&y=%E4%B8%AD");
  EXPECT_EQ(url->fragment(), "top");
  EXPECT_FALSE(url->isOpaque());
  EXPECT_EQ(url->absoluteString(), "https://user@Shop.example.com:8443/a/b.html?x=1&y=%E4%B8%AD#top");
}

TEST(Url, AbsentPartsAreEmpty) {
  auto url = Url::parse("http://a.com");
  ASSERT_TRUE(url);
  EXPECT_EQ(url->port(), std::nullopt);
  EXPECT_EQ(url->path(), "/");
  EXPECT_EQ(url->query(), "");
  EXPECT_EQ(url->fragment(), "");
  EXPECT_EQ(url->user(), "");
}

TEST(Url, AppSchemesAndOpaqueUrls) {
  auto app = Url::parse("itms-apps://itunes.example.com/app/id123?mt=8");
  ASSERT_TRUE(app);
  EXPECT_EQ(app->scheme(), "itms-apps");
  EXPECT_EQ(app->host(), "itunes.example.com");
  EXPECT_EQ(app->query(), "mt=8");

  auto tel = Url::parse("tel:10086");
  ASSERT_TRUE(tel);
  EXPECT_TRUE(tel->isOpaque());
  EXPECT_EQ(tel->scheme(), "tel");
  EXPECT_EQ(tel->path(), "10086");
  EXPECT_EQ(tel->host(), "");

  auto mail = Url::parse("MAILTO:a@b.com?subject=hi");
  ASSERT_TRUE(mail);
  EXPECT_EQ(mail->scheme(), "mailto");
  EXPECT_EQ(mail->path(), "a@b.com");
  EXPECT_EQ(mail->query(), "subject=hi");
}

TEST(Url, RejectsWhatIsNotAnAbsoluteUrl) {
  for (const char* text : {"", "a.com/x", "/path", "http://", "http://a.com/with space", "1http://a.com",
                           "http://a.com/\n", "://a.com"})
    EXPECT_FALSE(Url::parse(text)) << text;
  EXPECT_FALSE(Url::parse(std::string_view("http://a.com/\0x", 15)));
}

TEST(Url, ResolvesReferences) {
  auto base = Url::parse("http://a.com/b/c/d.html?q=1#f");
  ASSERT_TRUE(base);
  struct Case {
    const char* reference;
    const char* expected;
  };
  const Case cases[] = {
      {"e.html", "http://a.com/b/c/e.html"},   {"../e.html", "http://a.com/b/e.html"},
      {"/root?x=2", "http://a.com/root?x=2"},  {"?z=3", "http://a.com/b/c/d.html?z=3"},
      {"#g", "http://a.com/b/c/d.html?q=1#g"}, {"//other.org/p", "http://other.org/p"},
      {"https://x.org/y", "https://x.org/y"},  {"tel:123", "tel:123"},
  };
  for (const auto& c : cases) {
    auto resolved = base->resolve(c.reference);
    ASSERT_TRUE(resolved) << c.reference;
    EXPECT_EQ(resolved->absoluteString(), c.expected) << c.reference;
  }
  EXPECT_FALSE(base->resolve("a b"));
  EXPECT_FALSE(Url::parse("tel:1")->resolve("x"));
}

TEST(PercentCoding, EncodesUtf8BytesOutsideTheSet) {
  auto set = UrlCharacterSet::unreserved();
  EXPECT_EQ(fnd::percentEncode("a b/?=é-_.~Z9", set), "a%20b%2F%3F%3D%C3%A9-_.~Z9");
  EXPECT_EQ(fnd::percentEncode("://", set), "%3A%2F%2F");
  EXPECT_EQ(fnd::percentEncode("a/b", UrlCharacterSet::alphanumericsAnd("/")), "a/b");
  EXPECT_EQ(fnd::percentEncode("", set), "");
}

TEST(PercentCoding, EncodesGb18030) {
  auto set = UrlCharacterSet::unreserved();
  // 中 is D6 D0 in GB 18030; 😀 takes four bytes.
  EXPECT_EQ(fnd::percentEncode("中a", set, TextEncoding::Gb18030), "%D6%D0a");
  EXPECT_EQ(fnd::percentEncode("😀", set, TextEncoding::Gb18030), "%949%FC6");
  EXPECT_EQ(fnd::percentEncode("😀", UrlCharacterSet(), TextEncoding::Gb18030), "%94%39%FC%36");
}

TEST(PercentCoding, DecodesOrRefuses) {
  struct Case {
    const char* text;
    TextEncoding encoding;
    std::optional<std::string> expected;
  };
  const Case cases[] = {
      {"a%20b%2Fc", TextEncoding::Utf8, "a b/c"},
      {"%C3%A9t%c3%a9", TextEncoding::Utf8, "été"},
      {"中%E4%B8%AD", TextEncoding::Utf8, "中中"},
      {"", TextEncoding::Utf8, ""},
      {"%C3", TextEncoding::Utf8, std::nullopt},        // cut sequence
      {"%FF%FE", TextEncoding::Utf8, std::nullopt},     // never UTF-8
      {"%ED%A0%80", TextEncoding::Utf8, std::nullopt},  // a surrogate
      {"100%", TextEncoding::Utf8, std::nullopt},
      {"%4", TextEncoding::Utf8, std::nullopt},
      {"%zz", TextEncoding::Utf8, std::nullopt},
      {"%D6%D0%CE%C4", TextEncoding::Gb18030, "中文"},
      {"%81@x", TextEncoding::Gb18030, "丂x"},  // a plain trail byte, as browsers leave it
      {"中%D6%D0", TextEncoding::Gb18030, "中中"},
      {"%94%39%FC%36", TextEncoding::Gb18030, "😀"},
      {"%D6", TextEncoding::Gb18030, std::nullopt},
      {"%FF%FF", TextEncoding::Gb18030, std::nullopt},
      {"%E4%B8%AD", TextEncoding::Gb18030, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(fnd::percentDecode(c.text, c.encoding), c.expected) << c.text;
  EXPECT_EQ(fnd::percentDecode("\xC3", TextEncoding::Utf8), std::nullopt);
}

TEST(PercentCoding, RoundTrips) {
  const std::string text = "https://a.com/路径?q=值&x=1 2#frag😀";
  for (auto encoding : {TextEncoding::Utf8, TextEncoding::Gb18030}) {
    auto encoded = fnd::percentEncode(text, UrlCharacterSet::unreserved(), encoding);
    EXPECT_EQ(fnd::percentDecode(encoded, encoding), text);
  }
}
