#include <gtest/gtest.h>

#include "shell/StringCategories.h"

using qvb::getRegExpressResult;
using qvb::jiequRegExpressResult;

TEST(LinkPatterns, MatchTest) {
  struct Case {
    const char* link;
    const char* pattern;
    bool matches;
  };
  const Case cases[] = {
      // Literal: exact and case-sensitive; "." and "?" are plain characters.
      {"http://a.com/x?id=1", "http://a.com/x?id=1", true},
      {"http://a.com/X?id=1", "http://a.com/x?id=1", false},
      {"http://a.com/x?id=12", "http://a.com/x?id=1", false},
      // With "*": a case-insensitive search anywhere in the link.
      {"https://m.A.COM/Item/9?from=app", "a.com/item/*", true},
      {"http://a.com/ite", "a.com/item*", true},   // "m*" allows no "m"
      {"http://aXcom/item", "a.com/item*", true},  // "." is any character
      {"http://a.com/iteeem", "http://a.com/ite*m", true},
      {"http://b.com/item", "a.com/item*", false},
      {"http://a.com/list?page=2", "list?page=*", false},  // "?" makes the "t" optional: no "?" literal
      {"http://a.com/lispage=2", "list?page=*", true},
      // Invalid expression, empty link, empty pattern.
      {"http://a.com/(x", "a.com/(*", false},
      {"", "a.com*", false},
      {"", "", false},
      {"http://a.com", "", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(getRegExpressResult(c.link, c.pattern), c.matches) << c.link << " ~ " << c.pattern;
}

TEST(LinkPatterns, ParameterExtraction) {
  struct Case {
    const char* link;
    const char* pattern;
    const char* param;
  };
  const Case cases[] = {
      // A trailing "*": the link from where "*" stands, whatever the link holds.
      {"http://a.com/list/42", "http://a.com/list/*", "42"},
      {"http://b.org/xxxx/42", "http://a.com/list/*", "42"},
      {"http://a.com/list/", "http://a.com/list/*", ""},
      {"http://a.com", "http://a.com/list/*", ""},
      {"abc", "*", "abc"},
      // Between the last two fixed pieces, at least one character, as long as possible.
      {"http://a.com/goods/7/detail", "http://a.com/goods/*/detail", "7"},
      {"http://a.com/goods/7/x/detail", "http://a.com/goods/*/detail", "7/x"},
      {"http://a.com/goods//detail", "http://a.com/goods/*/detail", ""},
      {"http://a.com/GOODS/7/detail", "http://a.com/goods/*/detail", ""},  // case-sensitive
      // Two "*": only the text between the second and the third piece.
      {"http://a.com/shop/3/goods/8/info", "http://a.com/shop/*/goods/*/info", "8"},
      {"http://a.com/shop/3/goods/8/info", "http://a.com/*/goods/*/info", "8"},
      // Pieces are regular expressions as they stand: "p?" is an optional "p", never a "?".
      {"http://a.com/list.php?id=5&page=2", "http://a.com/list.php?id=*&page=2", ""},
      {"http://a.com/listXphid=5&page=2", "http://a.com/list.php?id=*&page=2", "5"},
      // No "*": the empty look-ahead can give nothing.
      {"http://a.com/x", "http://a.com/x", ""},
      // Invalid expression, empty texts.
      {"http://a.com/(7)", "http://a.com/(*)", ""},
      {"", "http://a.com/*", ""},
      {"http://a.com/1", "", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(jiequRegExpressResult(c.link, c.pattern), c.param) << c.link << " ~ " << c.pattern;
}

TEST(LinkPatterns, PositionsCountCharactersNotBytes) {
  // "分类" is two characters (six bytes): the parameter starts after them.
  EXPECT_EQ(jiequRegExpressResult("http://a.com/分类/商品", "http://a.com/分类/*"), "商品");
  EXPECT_EQ(jiequRegExpressResult("http://a.com/ab/商品", "http://a.com/分类/*"), "商品");
  EXPECT_EQ(jiequRegExpressResult("http://a.com/分类/商品/详情", "http://a.com/分类/*/详情"), "商品");
  EXPECT_TRUE(getRegExpressResult("http://a.com/分类/商品", "分类/商*"));
}

TEST(TextCoding, UrlEncodedString) {
  EXPECT_EQ(qvb::URLEncodedString(" /?="), "%20%2F%3F%3D");
  EXPECT_EQ(qvb::URLEncodedString("é"), "%C3%A9");
  EXPECT_EQ(qvb::URLEncodedString("aZ09-_.~"), "aZ09-_.~");
  EXPECT_EQ(qvb::URLEncodedString("http://a.com/?x=1&y=中"), "http%3A%2F%2Fa.com%2F%3Fx%3D1%26y%3D%E4%B8%AD");
}

TEST(TextCoding, UrlDecodedString) {
  EXPECT_EQ(qvb::URLDecodedString("http%3A%2F%2Fa.com%2F%3Fx%3D%E4%B8%AD"), "http://a.com/?x=中");
  EXPECT_EQ(qvb::URLDecodedString("a+b"), "a+b");
  EXPECT_EQ(qvb::URLDecodedString("%E4%B8"), std::nullopt);
  EXPECT_EQ(qvb::URLDecodedString("%C0%AF"), std::nullopt);  // overlong "/"
}

TEST(TextCoding, Md5String) {
  EXPECT_EQ(qvb::md5String(""), "d41d8cd98f00b204e9800998ecf8427e");
  EXPECT_EQ(qvb::md5String("中文"), "a7bac2239fcdcb3a067903d8077c4a07");
}
