/*
 * Checks compiling, searching and capturing, with results given as text and as half-open byte
 * ranges into the caller's UTF-8 subject. A bad pattern gives an empty result and, if asked for, a
 * message, so each test compiles first and then matches. The last test shares one compiled
 * expression between threads.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "foundation/Regex.h"

using qvb::fnd::Regex;
using qvb::fnd::RegexError;

TEST(Regex, SearchesAnywhereWithIcuSyntax) {
  auto re = Regex::compile("a.c/li*st");
  ASSERT_TRUE(re);
  EXPECT_TRUE(re->search("http://abc/lst?x=1"));
  EXPECT_TRUE(re->search("xxa-c/liiist"));
  EXPECT_FALSE(re->search("http://ABC/list"));
  EXPECT_FALSE(re->search(""));

  auto ci = Regex::compile("a.c/li*st", true);
  ASSERT_TRUE(ci);
  EXPECT_TRUE(ci->search("http://ABC/LIST"));
}

TEST(Regex, InvalidPatternIsAValue) {
  // Among these, `(?<=a*)b` fails because a lookbehind needs a bounded length.
  for (const char* pattern : {"(", "a**", "[z-a]", "(?<=a*)b", "*abc", "\\"}) {
    RegexError error;
    EXPECT_FALSE(Regex::compile(pattern, false, &error)) << pattern;
    EXPECT_FALSE(error.message.empty()) << pattern;
  }
  EXPECT_FALSE(Regex::compile("\xFF"));
  EXPECT_TRUE(Regex::compile(""));
}

TEST(Regex, BoundedLookbehindAndLookahead) {
  // `.*.` asks for at least one character, so an empty segment, as in the last check, does not
  // match. The prefix is 18 bytes long, which puts "77" at 18 to 20.
  auto re = Regex::compile("(?<=http://a.com/list/).*.(?=/detail)");
  ASSERT_TRUE(re);
  auto m = re->firstMatch("http://a.com/list/77/detail");
  ASSERT_TRUE(m);
  EXPECT_EQ(m->whole.text, "77");
  EXPECT_EQ(m->whole.begin, 18u);
  EXPECT_EQ(m->whole.end, 20u);
  EXPECT_FALSE(re->search("http://a.com/list//detail"));
}

TEST(Regex, OffsetsAreUtf8Bytes) {
  auto re = Regex::compile("(?<=分类/).+");
  ASSERT_TRUE(re);
  const std::string text = "http://a.com/分类/商品😀x";
  auto m = re->firstMatch(text);
  ASSERT_TRUE(m);
  EXPECT_EQ(m->whole.text, "商品😀x");
  // Byte 20 here, though only 16 UTF-16 units come before it.
  EXPECT_EQ(m->whole.begin, text.find("商"));
  EXPECT_EQ(m->whole.end, text.size());

  // One "." takes a whole supplementary character.
  auto dot = Regex::compile("^.x$");
  EXPECT_TRUE(dot->search("😀x"));
}

TEST(Regex, IllFormedSubjectMapsBackToItsBytes) {
  auto re = Regex::compile("b.c");
  const std::string text =
      "a\xFF"
      "b\xFE"
      "cd";
  auto m = re->firstMatch(text);
  ASSERT_TRUE(m);
  EXPECT_EQ(m->whole.text,
            "b\xFE"
            "c");
  // The stray FF before the match counts as the single byte it is, not as the three of a U+FFFD.
  EXPECT_EQ(m->whole.begin, 2u);
}

TEST(Regex, GroupsAndAllMatches) {
  auto re = Regex::compile("(\\d+)(x)?");
  auto all = re->matches("a12x b3 c");
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].whole.text, "12x");
  ASSERT_EQ(all[0].groups.size(), 2u);
  EXPECT_EQ(all[0].groups[0]->text, "12");
  EXPECT_EQ(all[0].groups[1]->text, "x");
  EXPECT_EQ(all[1].whole.text, "3");
  // A group that took no part is empty, which differs from one that matched empty text, and it
  // keeps its place in the list.
  EXPECT_FALSE(all[1].groups[1].has_value());

  // Empty matches advance instead of looping.
  EXPECT_EQ(Regex::compile("x*")->matches("ab").size(), 3u);
}

TEST(Regex, OneCompiledExpressionAcrossThreads) {
  auto re = Regex::compile("id=(\\d+)", true);
  ASSERT_TRUE(re);
  std::vector<std::thread> threads;
  std::atomic<int> good{0};
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < 200; ++i) {
        // Each number is unique across the threads, so match state leaking from one thread to
        // another would show as a wrong capture. Four threads of 200 make the 800 expected.
        std::string text = "http://a.com/?ID=" + std::to_string(t * 1000 + i);
        auto m = re->firstMatch(text);
        if (m && m->groups[0]->text == std::to_string(t * 1000 + i)) ++good;
      }
    });
  for (auto& th : threads) th.join();
  EXPECT_EQ(good.load(), 800);
}
