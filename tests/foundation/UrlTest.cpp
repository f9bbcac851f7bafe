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

  for (const char* text : {"file:///", "file:///#f"}) {
    auto root = Url::parse(text);
    ASSERT_TRUE(root) << text;
    EXPECT_EQ(root->host(), "");
    EXPECT_EQ(root->absoluteString(), text);
  }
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

TEST(Url, BackslashBeforeTheHostIsRefused) {
  // An engine reads "\\" as "/" here and would load another host than the
  // one libcurl names.
  for (const char* text : {"https://evil.example\\@good.example/", "https:/evil.example\\@good.example/",
                           "http://u:p\\@good.example/", "http://good.example\\x/", "https://a\\b.example/"})
    EXPECT_FALSE(Url::parse(text)) << text;
  auto inPath = Url::parse("https://good.example/a\\b");
  ASSERT_TRUE(inPath);
  EXPECT_EQ(inPath->host(), "good.example");
}

TEST(Url, SchemeOfAnyText) {
  struct Case {
    const char* text;
    const char* scheme;
  };
  for (const Case& c : {Case{"WeiXin://", "weixin"}, Case{"itms-apps://x", "itms-apps"}, Case{"tel:1", "tel"},
                        Case{"a+b.c-d:x y", "a+b.c-d"}, Case{"no scheme", ""}, Case{"1http://a", ""},
                        Case{"://a", ""}, Case{"/p:x", ""}, Case{"a?b:c", ""}, Case{"", ""}})
    EXPECT_EQ(Url::schemeOf(c.text), c.scheme) << c.text;
}

// The split of texts that are not URLs yet: nothing checked or decoded, and
// the parts put back together give the text again.
TEST(UrlParts, SplitsByTheGenericSyntax) {
  using Opt = std::optional<std::string_view>;
  struct Case {
    const char* text;
    std::string_view scheme;
    Opt userInfo;
    std::string_view host;
    Opt port;
    std::string_view path;
    Opt query, fragment;
    bool authority = true;
  };
  const Case cases[] = {
      {"http://bücher.example:8080/路 径?q=中 文#段",
       "http",
       {},
       "bücher.example",
       "8080",
       "/路 径",
       "q=中 文",
       "段"},
      {"https://u:p@w@a.example/", "https", "u:p@w", "a.example", {}, "/", {}, {}},
      {"http://[::1]:80/x", "http", {}, "[::1]", "80", "/x", {}, {}},
      {"http://[::1]/x", "http", {}, "[::1]", {}, "/x", {}, {}},
      {"http://a.example:/", "http", {}, "a.example", "", "/", {}, {}},
      {"https://a.example?#", "https", {}, "a.example", {}, "", "", ""},
      {"https://a.example/#f#g?h", "https", {}, "a.example", {}, "/", {}, "f#g?h"},
      {"mailto:a b@c?x", "mailto", {}, "", {}, "a b@c", "x", {}, false},
      {"/local/a b?x", "", {}, "", {}, "/local/a b", "x", {}, false},
      {"中文:x", "", {}, "", {}, "中文:x", {}, {}, false},
      {"//host/p", "", {}, "host", {}, "/p", {}, {}},
      {"", "", {}, "", {}, "", {}, {}, false},
  };
  for (const Case& c : cases) {
    auto parts = fnd::UrlParts::split(c.text);
    EXPECT_EQ(parts.scheme, c.scheme) << c.text;
    EXPECT_EQ(parts.authority.has_value(), c.authority) << c.text;
    EXPECT_EQ(parts.userInfo, c.userInfo) << c.text;
    EXPECT_EQ(parts.host, c.host) << c.text;
    EXPECT_EQ(parts.port, c.port) << c.text;
    EXPECT_EQ(parts.path, c.path) << c.text;
    EXPECT_EQ(parts.query, c.query) << c.text;
    EXPECT_EQ(parts.fragment, c.fragment) << c.text;
    std::string whole = c.scheme.empty() ? "" : std::string(parts.scheme) + ":";
    if (parts.authority) whole += "//" + std::string(*parts.authority);
    whole += parts.path;
    if (parts.query) whole += "?" + std::string(*parts.query);
    if (parts.fragment) whole += "#" + std::string(*parts.fragment);
    EXPECT_EQ(whole, c.text);
  }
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
