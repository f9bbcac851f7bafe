// The one rule for outside addresses and the one way an address is logged.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "foundation/AddressRules.h"
#include "foundation/Log.h"
#include "support/LogCapture.h"

namespace qvb {
namespace {

TEST(AddressRules, WhatMayLoadInTheApp) {
  struct Case {
    const char* text;
    bool loads;
  };
  const Case cases[] = {
      {"https://shop.example/a?x=1#f", true},
      {"http://127.0.0.1:8765/p.html", true},
      {"tel:10086", true},  // what the caller does with it is its own rule
      {"weixin://dl/business", true},
      {"file:///etc/passwd", false},
      {"FILE:///etc/passwd", false},
      {"data:text/html,<script>alert(1)</script>", false},
      {"javascript:alert(1)", false},
      {"JavaScript:alert(1)", false},
      {"about:blank", false},
      {"blob:https://shop.example/1-2", false},
      {"https://shop.example/a\nb", false},
      {"https://shop.example/a b", false},
      {"https://shop.example/\xe2\x80\xa8", false},  // line separator
      {"https://shop.example/\xe2\x80\x8b", false},  // zero-width space
      {"https://shop.example/\xc2\x85", false},      // C1 next line
      {"https://shop.example/\xff", false},          // not UTF-8
      {"/relative/page.html", false},
      {"shop.example", false},
      {"http://", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    test::LogCapture log(test::LogCapture::Log);
    std::optional<std::string> got = fnd::loadableAddress(c.text, "who");
    EXPECT_EQ(got.has_value(), c.loads);
    EXPECT_EQ(fnd::addressRefusal(c.text).has_value(), !c.loads);
    // A refusal is one line naming who asked; a loading address none.
    EXPECT_EQ(log.count("who: refused the address"), c.loads ? 0 : 1);
    EXPECT_EQ(log.lines().size(), c.loads ? 0u : 1u);
  }
  test::LogCapture log(test::LogCapture::Log);
  EXPECT_FALSE(fnd::loadableAddress("", "who"));
  EXPECT_TRUE(log.lines().empty()) << "an empty address is nothing to refuse";
}

TEST(AddressRules, TheLogFormKeepsSchemeHostAndPathOnly) {
  const std::pair<const char*, const char*> cases[] = {
      {"https://user:pw@shop.example:8443/deep.html?token=s3cret#frag",
       "https://shop.example:8443/deep.html"},
      {"http://127.0.0.1/a?b", "http://127.0.0.1/a"},
      {"qvbdemo://url=http://h.example/p?token=s3cret", "qvbdemo://url=http://h.example/p"},
      {"javascript:alert(document.cookie)", "javascript:"},
      {"tel:10086", "tel:"},
      {"/p/q?x=1", "/p/q"},
      {"not a url?token=s3cret", "not a url"},
  };
  for (const auto& [text, shown] : cases) {
    EXPECT_EQ(fnd::addressForLog(text), shown) << text;
  }
}

TEST(AddressRules, ALogLineWithALineBreakStaysOneLine) {
  test::LogCapture log(test::LogCapture::Log);
  fnd::log(std::string("opened ") + fnd::addressForLog("https://a.example/x\r\nforged: line"));
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_EQ(log.lines()[0], "opened https://a.example/x\\r\\nforged: line");
}

// A payload keeps its shape and its texts; only its addresses lose what
// the log form leaves out, at any depth.
TEST(AddressRules, APayloadsAddressesTakeTheLogForm) {
  const fnd::Value payload = {{"url", "https://a.example/p?token=s3cret"},
                              {"list", {"qvb://url=http://b.example/q?t=1", "tel:10086", 7}},
                              {"aps", {{"alert", "Sale: now?"}, {"link", "javascript:steal(1)"}}},
                              {"path", "/p?token=s3cret"}};
  const fnd::Value shown = {{"url", "https://a.example/p"},
                            {"list", {"qvb://url=http://b.example/q", "tel:", 7}},
                            {"aps", {{"alert", "Sale: now?"}, {"link", "javascript:"}}},
                            {"path", "/p?token=s3cret"}};
  EXPECT_EQ(fnd::valueForLog(payload), shown);
}

}  // namespace
}  // namespace qvb
